#pragma once

// The password an end connects with. It is handed to the engine or the driver and nowhere
// else: no message here or in the caller quotes it, a failure names only where it was looked
// for.
//
// From the setting (no option given): InterBase reads SELVANE_INTERBASE_PASSWORD as the window
// does (InterBasePasswordSetting); SQL Server reads SELVANE_SQLSERVER_PASSWORD and, when that is
// not set, gives none, so that a data source or driver that keeps its own login decides; Paradox
// has none. From a variable: its value, which must be set. From a file: its first line without
// the line break; a file that cannot be read, or is empty, is refused.

#include <string>

#include "Arguments.h"

namespace selvane::cli {

// Raises EUsage when the variable is not set or the file cannot be read.
std::string ResolvePassword(const TEndArgument& end, const std::string& option);

}  // namespace selvane::cli
