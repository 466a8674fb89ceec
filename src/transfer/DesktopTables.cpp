/*
 * Reopens a desktop table on a given database and table, and closes data sets while ignoring
 * standard exceptions.
 */
#include "transfer/DesktopTables.h"

#include <exception>

#include "desktop/Database.h"
#include "desktop/Table.h"

namespace selvane {

void OpenDesktopTable(TTable& table, TDatabase& database, const std::string& tableName,
                      bool readOnly) {
  // Closed first, so the new settings apply at the Open below.
  table.Close();
  table.SetReadOnly(readOnly);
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
