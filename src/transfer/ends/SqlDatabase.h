#pragma once

// Creating a database on a SQL Server, for the database creation dialog and once per company
// of a company transfer, in the dialect of the server the connection reaches (Microsoft SQL
// Server, PostgreSQL, MariaDB/MySQL; the standard statement for any other). A failure is never
// shown on its own: it becomes one line of the error log naming the server and the database, and
// the caller reports the false result.
//
// The database name and data path come from an edit or from company settings, so they are
// checked before anything reaches the server: a database name must be a plain identifier (it
// also names the data and log files), and a quote in the path is doubled so that it cannot
// end the file name literal.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "transfer/dialects/Dialect.h"

namespace selvane {

class THdbc;
class THstmt;
class TErrorLog;

// The objects and login a creation works through. The connection is given the server as its
// only attribute and no database; the user and password are the creation dialog's.
struct TSqlDatabaseCreation {
  THdbc& Hdbc;
  THstmt& Hstmt;  // on Hdbc
  TErrorLog& ErrorLog;
  std::string UserName;
  std::string Password;
  // Told true before the server is asked and false once it answered (the hourglass).
  std::function<void(bool busy)> ShowBusy;
};

// "CREATE DATABASE D", and with a path P the data and log file clauses naming P + D + "_Data.MDF"
// and P + D + "_Log.LDF" (P gets a final backslash when it has none); a size other than 0 goes
// into the data file clause as ", SIZE=" with its sign. Raises EDatabaseError when `database` is
// not a plain identifier.
std::string CreateDatabaseStatement(const std::string& database, const std::string& path,
                                    std::int32_t size);
// The statement in a dialect's own words. The file path and size are Microsoft SQL Server's;
// the others place their files themselves, and a path or size given raises EDatabaseError
// rather than being dropped unseen:
//   PostgreSQL  "CREATE DATABASE "D" ENCODING 'UTF8' TEMPLATE template0"
//   MariaDB     "CREATE DATABASE `D` CHARACTER SET utf8mb4"
//   others      "CREATE DATABASE D" quoted as the driver quotes names
// so that every letter of the copied text has a place. The name is quoted so that the server
// keeps its letter case: a company's connection asks for FIRMA1, not firma1. SQLite keeps each
// database in a file of its own, which its data source names: EDatabaseError. Raises EDatabaseError
// when `database` is not a plain identifier.
std::string CreateDatabaseStatement(const TDialect& dialect, const std::string& database,
                                    const std::string& path, std::int32_t size);

// The size typed into the creation dialog: empty is 0; otherwise a whole number in decimal with
// an optional sign, and nothing else. nullopt when the text is no such number.
std::optional<std::int32_t> ParseDatabaseSize(const std::string& text);

// The error-log line of a failed creation.
std::string CreateDatabaseFailureLine(const std::string& server, const std::string& database,
                                      const std::string& failure);

// Connects to `server`, runs CreateDatabaseStatement and disconnects. True when the database
// was created; false, after appending the failure line, otherwise (also when the server has a
// database of that name already).
bool CreateSqlDatabase(TSqlDatabaseCreation& with, const std::string& server,
                       const std::string& database, const std::string& path, std::int32_t size);

enum class TDatabaseCreation { Created, AlreadyThere, Failed };
// As CreateSqlDatabase, for a database this program may have made before (a company run that
// ended before it could say so): the server's refusal because the database is there already
// (PostgreSQL 42P04, MariaDB 1007, SQL Server 1801) is AlreadyThere, and not logged.
TDatabaseCreation CreateOrFindSqlDatabase(TSqlDatabaseCreation& with, const std::string& server,
                                          const std::string& database, const std::string& path,
                                          std::int32_t size);

}  // namespace selvane
