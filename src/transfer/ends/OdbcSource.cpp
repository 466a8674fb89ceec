#include "transfer/ends/OdbcSource.h"

#include <exception>
#include <map>
#include <utility>

#include "core/Text.h"
#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "odbc/Stmt.h"
#include "odbcdataset/DataSetHstmt.h"
#include "odbcdataset/OEDataSet.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/dialects/Identifier.h"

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

// SQLite's driver hands out a REAL as SQLite's text of it with 15 digits, while a double needs
// 17 to come back as itself. The query therefore gives such columns as SQLite's own text with
// 18 digits (its long-double printing is off in the 17th digit for some very large or small
// values), read back as doubles by the driver's strtod; a value that is not a REAL (NULL, or
// what SQLite's loose typing let into the column) is passed as it is, as before.
std::string FullDoubleColumn(const std::string& quoted) {
  return "CASE WHEN typeof(" + quoted + ")='real' THEN printf('%!.18g'," + quoted + ") ELSE " +
         quoted + " END AS " + quoted;
}

bool IsDoubleColumn(SQLSMALLINT sqlType) {
  return sqlType == SQL_DOUBLE || sqlType == SQL_FLOAT || sqlType == SQL_REAL;
}

// Reopens an SQLite table whose result has floating-point columns with those columns carried
// whole (above); any other source stays as it was opened.
void CarryDoublesWhole(TwwOEDataSet& dataSet, THdbc& connection, const TIdentifierRules& rules,
                       const std::string& quotedTable) {
  if (DialectKindOfDbms(connection.DbmsName()) != TDialectKind::Sqlite) return;
  THstmt& statement = dataSet.hStmt().Statement();
  std::map<std::string, SQLSMALLINT> readAs;
  std::string columns;
  for (int col = 1; col <= statement.NumCols(); ++col) {
    const std::string& name = statement.ColNames().Strings(col - 1);
    const std::string quoted = QuoteIdentifier(name, rules);
    if (!columns.empty()) columns += ", ";
    if (IsDoubleColumn(statement.ColSqlType(col))) {
      readAs[name] = SQL_DOUBLE;
      columns += FullDoubleColumn(quoted);
    } else {
      columns += quoted;
    }
  }
  if (readAs.empty()) return;
  dataSet.Close();
  statement.SetColumnsReadAs(std::move(readAs));
  dataSet.SetSQL("SELECT " + columns + " FROM " + quotedTable);
  dataSet.Open();
}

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
  // identifier whatever it holds (the data set writes a quoted name unchanged).
  dataSet.hStmt().Statement().SetColumnsReadAs({});
  const TIdentifierRules rules = IdentifierRulesOfConnection(connection);
  const std::string quotedTable = QuoteIdentifier(tableName, rules);
  dataSet.SetTableName(quotedTable);
  dataSet.Open();
  CarryDoublesWhole(dataSet, connection, rules, quotedTable);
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
