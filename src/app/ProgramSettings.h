#pragma once

// The window's settings that come from the environment. The libraries below read none: they
// are handed these values.

#include <string>
#include <vector>

#include "desktop/AliasStore.h"

namespace selvane {

// The password InterBase databases are opened with (InterBasePasswordSetting of the variable
// SELVANE_INTERBASE_PASSWORD).
std::string InterBasePassword();

// Where the desktop engine looks for its aliases (SELVANE_ALIASES, XDG_CONFIG_HOME, HOME).
TAliasLocations AliasLocations();

// The files the driver manager reads data sources from: the user's (ODBCINI, else
// ~/.odbc.ini) and the system's (odbc.ini in ODBCSYSINI, else in /etc).
std::vector<std::string> DataSourceFiles();

// Where the SQL company table is copied to (CompanyCopyPath of SELVANE_COMPANY_COPY and HOME).
std::string CompanyCopyTarget();

}  // namespace selvane
