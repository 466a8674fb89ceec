#include "transfer/OdbcSource.h"

#include <exception>

#include "core/Text.h"
#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "odbcdataset/OEDataSet.h"
#include "transfer/Identifier.h"

namespace selvane {

TDataSet& OpenOdbcSource(TwwOEDataSet& dataSet, THdbc& connection, const std::string& tableName) {
  dataSet.Close();
  dataSet.SetHdbc(&connection);
  // Forward, one record at a time: no record cache, nothing kept for editing.
  dataSet.SetCached(false);
  dataSet.SetEditable(false);
  // A scrollable cursor makes drivers keep every row they have read.
  dataSet.SetUniDirectional(true);
  // The name comes from the source's catalog: quoted here, it reaches "SELECT * FROM " as one
  // identifier whatever it holds (the data set writes a name with a double quote unchanged).
  dataSet.SetTableName(QuoteIdentifier(tableName, dkSqlServer));
  dataSet.Open();
  return dataSet;
}

void CloseOdbcSource(TwwOEDataSet& dataSet) {
  try {
    dataSet.Close();
  } catch (const std::exception&) {
  }
}

void ReadSqliteRowByRow(THdbc& connection) {
  if (!connection.Connected() || !SameText(connection.InfoString(SQL_DBMS_NAME), "SQLite")) return;
  if (!ConnectStringValue(connection.ConnectString(), "StepAPI").empty()) return;
  connection.Disconnect();
  connection.Attributes().Add("StepAPI=1");
  try {
    connection.Connect();
  } catch (const std::exception&) {
    // Never worse than before: connected as it was a moment ago.
    connection.Attributes().Delete(connection.Attributes().Count() - 1);
    connection.Connect();
  }
}

}  // namespace selvane
