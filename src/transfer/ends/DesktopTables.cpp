#include "transfer/ends/DesktopTables.h"

#include <exception>

#include "desktop/Database.h"
#include "desktop/Table.h"

namespace selvane {

void OpenDesktopTable(TTable& table, TDatabase& database, const std::string& tableName,
                      bool readOnly) {
  table.Close();
  table.SetReadOnly(readOnly);
  // A copy reads its source forward and only appends to its destination: an InterBase table
  // keeps a few rows in memory instead of all it read or wrote.
  table.SetForwardOnly(true);
  table.SetDatabaseName(database.DatabaseName());
  table.SetTableName(tableName);
  table.Open();
}

void CloseQuietly(TDataSet& dataSet) {
  try {
    dataSet.Close();
  } catch (const std::exception&) {
  }
}

}  // namespace selvane
