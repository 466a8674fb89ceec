#include "transfer/OdbcSource.h"

#include <exception>

#include "core/Text.h"
#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "odbcdataset/OEDataSet.h"
#include "transfer/Identifier.h"

namespace selvane {

namespace {

// The connection setting with which each driver hands out a forward result a batch of rows at
// a time instead of reading it whole first, by the DBMS name the driver reports.
struct TRowByRowSetting {
  const char* dbms;
  const char* key;
  const char* value;
  const char* more;  // a further attribute line it needs, or ""
};
constexpr TRowByRowSetting kRowByRowSettings[] = {
    {"SQLite", "StepAPI", "1", ""},
    // A cursor on the server, fetched 1000 rows at a time.
    {"PostgreSQL", "UseDeclareFetch", "1", "Fetch=1000"},
};

}  // namespace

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

void ReadRowByRow(THdbc& connection) {
  if (!connection.Connected()) return;
  const std::string dbms = connection.InfoString(SQL_DBMS_NAME);
  for (const auto& [name, key, value, more] : kRowByRowSettings) {
    if (!SameText(dbms, name)) continue;
    if (!ConnectStringValue(connection.ConnectString(), key).empty()) return;
    const TStringList before = connection.Attributes();
    connection.Disconnect();
    connection.Attributes().Add(std::string(key) + "=" + value);
    if (*more != '\0') connection.Attributes().Add(more);
    try {
      connection.Connect();
    } catch (const std::exception&) {
      // Never worse than before: connected as it was a moment ago.
      connection.SetAttributes(before);
      connection.Connect();
    }
    return;
  }
}

}  // namespace selvane
