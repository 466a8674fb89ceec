#pragma once

// Opening and closing the tables of a desktop end.

#include <string>

namespace selvane {

class TDataSet;
class TDatabase;
class TTable;

// Closes `table`, points it at `tableName` of `database` and opens it. A table only read
// streams its rows instead of holding them.
void OpenDesktopTable(TTable& table, TDatabase& database, const std::string& tableName,
                      bool readOnly);
// Closes `dataSet`, keeping quiet about failures (the table is done with either way).
void CloseQuietly(TDataSet& dataSet);

}  // namespace selvane
