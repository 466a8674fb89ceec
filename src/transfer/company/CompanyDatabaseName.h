#pragma once

// The SQL Server database name a company transfer gives a company, taken from the company's
// desktop database setting (its "Database" line, such as PATH=C:\DATA\FIRMA1 or
// PATH=/srv/data/FIRMA1): the last directory of the path. A directory named KAVRIN, or one
// whose name was already given in this run, is not enough on its own and takes its parent
// directory's name in front of it, so FIRMA1\KAVRIN gives FIRMA1KAVRIN and a second
// FIRMA gives, from B\FIRMA, BFIRMA.
//
// - A setting beginning with "PATH" (letter case counts) is read to its end; any other, such
//   as "SERVER NAME=C:\DATA\FIRMA2.GDB", without its last four characters, the extension.
// - Backslash and slash both separate directories, so Windows and Linux paths give the same
//   names.
// - The name found is added to `usedNames` (compared without regard to letter case). When no
//   separator ends the search, the result is every character scanned except separators and
//   nothing is added; a setting of four characters or fewer not beginning with "PATH" gives
//   the empty name.
//
// The result is outside input, like any name read from a file: whoever puts it into a
// statement or a connection string quotes it there.

#include <string>

#include "core/StringList.h"

namespace selvane {

std::string DeriveDatabaseName(const std::string& setting, TStringList& usedNames);

}  // namespace selvane
