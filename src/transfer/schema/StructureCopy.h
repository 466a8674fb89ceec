#pragma once

// Creating a table at the destination from the columns of the source table: the CREATE
// TABLE text (ordinary columns in field order, then the large objects in field order),
// dropping an existing table on request, and running the text.
//
// Every table and column name goes through QuoteIdentifier for the destination's dialect. A
// failed DROP is never reported (the table usually did not exist); a failed CREATE on a
// desktop destination is reported only by the result, on an ODBC destination also by one
// error-log line: " <-Tabela-> " + table + " <-Napaka-> '" + the ODBC message + "'".

#include <optional>
#include <string>

#include "transfer/common/DatabaseKind.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/schema/TableKeys.h"

namespace selvane {

class TDataSet;
class TDatabase;
class TErrorLog;
class THdbc;
class THstmt;
class TQuery;

// The statement for an open data set's fields, with the key, the required columns and the
// counter of `keys` where given. Fails with EDatabaseError on a name that cannot be quoted.
std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                            const TDialect& dest, const TKeyPlan* keys = nullptr);
// The same in the fixed dialect of a kind (Microsoft SQL Server's for dkSqlServer).
std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                            TDatabaseKind destKind);

// Runs one statement on a desktop destination through `query`; the failure's message is
// returned, nothing when it succeeded.
std::optional<std::string> ExecuteDesktopDdl(TQuery& query, TDatabase& dest,
                                             const std::string& sql);
// Runs one statement on an ODBC destination through `statement`; the failure's message is
// returned, nothing when it succeeded.
std::optional<std::string> ExecuteOdbcDdl(THstmt& statement, THdbc& dest, const std::string& sql);

// "DROP TABLE " with the quoted name.
std::string DropTableText(const std::string& tableName, const TDialect& dest);
std::string DropTableText(const std::string& tableName, TDatabaseKind destKind);

// The error-log line of a CREATE TABLE an ODBC destination refused.
std::string DdlErrorLine(const std::string& tableName, const std::string& message);

}  // namespace selvane
