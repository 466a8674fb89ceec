#include "transfer/ends/OdbcSource.h"

#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "odbc/Catalog.h"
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

// SQLite's driver ends a text at its first zero byte, while SQLite keeps every byte of it: the
// query gives text columns as their bytes, read as the text they are.
std::string WholeTextColumn(const std::string& quoted) {
  return "CAST(" + quoted + " AS BLOB) AS " + quoted;
}

// PostgreSQL's driver writes 'infinity' as "0000-00-00" and a day before Christ as the same day
// after him even in its character form: the query gives dates as the server's own text, which
// the statement reads as dates and refuses where no destination holds them.
std::string DateTextColumn(const std::string& quoted) {
  return "CAST(" + quoted + " AS text) AS " + quoted;
}

bool IsDoubleColumn(SQLSMALLINT sqlType) {
  return sqlType == SQL_DOUBLE || sqlType == SQL_FLOAT || sqlType == SQL_REAL;
}

bool IsTextColumn(SQLSMALLINT sqlType) {
  return sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR ||
         sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR;
}

bool IsDateColumn(SQLSMALLINT sqlType) {
  return sqlType == SQL_TYPE_DATE || sqlType == SQL_TYPE_TIMESTAMP;
}

// Which columns of which database the query gives in another form, and how they are read:
// as `readAs` (0: as the type and size the driver described), with text as bytes.
struct TWholeColumn {
  TDialectKind dbms;
  bool (*takes)(SQLSMALLINT sqlType);
  std::string (*expression)(const std::string& quoted);
  SQLSMALLINT readAs;
  bool bytes;
};
constexpr TWholeColumn kWholeColumns[] = {
    {TDialectKind::Sqlite, IsDoubleColumn, FullDoubleColumn, SQL_DOUBLE, false},
    {TDialectKind::Sqlite, IsTextColumn, WholeTextColumn, 0, true},
    {TDialectKind::PostgreSql, IsDateColumn, DateTextColumn, 0, false},
};

// The schemas holding a table or view spelled exactly `name` (one empty schema where the
// database has none).
std::vector<std::string> SchemasHolding(THdbc& connection, const std::string& name) {
  TOECatalog catalog;
  catalog.SetHdbc(&connection);
  catalog.SetTableType({TTableType::ttTable, TTableType::ttView});
  // Every schema: without one PostgreSQL's driver lists only those of the search path.
  catalog.SetTableOwner("%");
  // The name is a pattern to the catalog ("_" any one character): only exact names count.
  catalog.SetTableName(name);
  std::vector<std::string> schemas;
  for (const auto& table : catalog.Tables())
    if (table->Name == name) schemas.push_back(table->Owner);
  catalog.ReleaseStatement();
  return schemas;
}

// Reopens a table whose result has columns the database's driver would not hand out whole
// (above) with those columns carried whole; any other table stays as it was opened.
void ReadValuesWhole(TwwOEDataSet& dataSet, THdbc& connection, const TIdentifierRules& rules,
                     const std::string& reference) {
  const TDialectKind dbms = DialectKindOfDbms(connection.DbmsName());
  THstmt& statement = dataSet.hStmt().Statement();
  std::map<std::string, TColumnReadAs> readAs;
  std::string columns;
  for (int col = 1; col <= statement.NumCols(); ++col) {
    const std::string& name = statement.ColNames().Strings(col - 1);
    const std::string quoted = QuoteAsSpelled(name, rules);
    const SQLSMALLINT sqlType = statement.ColSqlType(col);
    std::string column = quoted;
    for (const TWholeColumn& whole : kWholeColumns) {
      if (whole.dbms != dbms || !whole.takes(sqlType)) continue;
      readAs[name] = whole.readAs != 0
                         ? TColumnReadAs{whole.readAs, 0, whole.bytes}
                         : TColumnReadAs{sqlType, statement.ColSize(col), whole.bytes};
      column = whole.expression(quoted);
      break;
    }
    columns += (columns.empty() ? "" : ", ") + column;
  }
  if (readAs.empty()) return;
  dataSet.Close();
  statement.SetColumnsReadAs(std::move(readAs));
  dataSet.SetSQL("SELECT " + columns + " FROM " + reference);
  dataSet.Open();
}

}  // namespace

std::string SourceTableReference(THdbc& connection, const std::string& tableName) {
  const TIdentifierRules rules = IdentifierRulesOfConnection(connection);
  for (const std::string& spelled : {tableName, LowerCase(tableName), UpperCase(tableName)}) {
    const std::vector<std::string> schemas = SchemasHolding(connection, spelled);
    if (schemas.empty()) continue;
    const std::string quoted = QuoteAsSpelled(spelled, rules);
    if (schemas.size() > 1 || schemas.front().empty()) return quoted;
    return QuoteAsSpelled(schemas.front(), rules) + "." + quoted;
  }
  // Not in the catalog (a driver that lists nothing): as given, for the server to answer.
  return QuoteAsSpelled(tableName, rules);
}

TDataSet& OpenOdbcSource(TwwOEDataSet& dataSet, THdbc& connection, const std::string& tableName) {
  return OpenOdbcTable(dataSet, connection, SourceTableReference(connection, tableName));
}

TDataSet& OpenOdbcTable(TwwOEDataSet& dataSet, THdbc& connection, const std::string& reference) {
  dataSet.Close();
  dataSet.SetHdbc(&connection);
  // Forward, one record at a time: no record cache, nothing kept for editing.
  dataSet.SetCached(false);
  dataSet.SetEditable(false);
  // A scrollable cursor makes drivers keep every row they have read.
  dataSet.SetUniDirectional(true);
  // Every character of a value is data, trailing blanks too; only the blanks a CHAR column
  // pads with belong to its type.
  dataSet.hStmt().SetStringTrimming(TStringTrimming::stTrimPadding);
  dataSet.hStmt().Statement().SetColumnsReadAs({});
  // PostgreSQL's dates as its text of them: its driver's date form turns 'infinity' into
  // today and a day before Christ into one after.
  dataSet.hStmt().Statement().SetDatesAsText(DialectKindOfDbms(connection.DbmsName()) ==
                                             TDialectKind::PostgreSql);
  // Quoted already, the reference goes into the statement as it is.
  dataSet.SetSQL("SELECT * FROM " + reference);
  dataSet.Open();
  ReadValuesWhole(dataSet, connection, IdentifierRulesOfConnection(connection), reference);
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
