#include "transfer/ends/SqlDatabase.h"

#include <charconv>
#include <exception>

#include "core/Exception.h"
#include "odbc/Dbc.h"
#include "odbc/OCLError.h"
#include "odbc/Stmt.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/dialects/Identifier.h"

namespace selvane {
namespace {

// A literal of the statement: a quote inside it is doubled, so it stays inside.
std::string Literal(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

void Busy(const TSqlDatabaseCreation& with, bool busy) {
  if (with.ShowBusy) with.ShowBusy(busy);
}

// The name as written into the statement: quoted where the server would otherwise change its
// letter case (PostgreSQL folds an unquoted name to lower case), so that the database is made
// under the very name a connection then asks for. It is a plain identifier, so no quote can be
// inside it. SQL Server's name also makes up its file names and stays as it is.
std::string DatabaseNameInStatement(const TDialect& dialect, const std::string& database) {
  if (dialect.Kind == TDialectKind::MsSql) return database;
  return dialect.Identifiers.Quote + database + dialect.Identifiers.Quote;
}

// How servers refuse to create a database that is there already.
struct TAlreadyThere {
  const char* SqlState;
  SQLINTEGER NativeError;  // 0: any
};
constexpr TAlreadyThere kAlreadyThere[] = {
    {"42P04", 0},     // PostgreSQL: duplicate_database
    {"HY000", 1007},  // MariaDB/MySQL: ER_DB_CREATE_EXISTS
    {"42000", 1801},  // Microsoft SQL Server
};

bool AlreadyThere(const std::exception& failure) {
  const auto* odbc = dynamic_cast<const EODBC*>(&failure);
  if (odbc == nullptr) return false;
  for (const TErrorRec& error : odbc->Errors())
    for (const TAlreadyThere& known : kAlreadyThere)
      if (error.SqlState == known.SqlState &&
          (known.NativeError == 0 || error.NativeError == known.NativeError))
        return true;
  return false;
}

}  // namespace

std::string CreateDatabaseStatement(const std::string& database, const std::string& path,
                                    std::int32_t size) {
  // The name also makes up the logical and file names, where quoting would not carry over.
  if (!IsPlainIdentifier(database, dkSqlServer))
    throw EDatabaseError(Format("Invalid database name '%s'", {database}));
  std::string text = "CREATE DATABASE " + database;
  if (path.empty()) return text;
  const std::string directory = path.back() == '\\' ? path : path + '\\';
  text += " ON ( NAME = " + database +
          "_Data, FILENAME = " + Literal(directory + database + "_Data.MDF");
  if (size != 0) text += ", SIZE=" + std::to_string(size) + " ";
  text += ")";
  text += " LOG ON ( NAME = " + database +
          "_Log, FILENAME = " + Literal(directory + database + "_Log.LDF") + ")";
  return text;
}

std::string CreateDatabaseStatement(const TDialect& dialect, const std::string& database,
                                    const std::string& path, std::int32_t size) {
  if (!IsPlainIdentifier(database, dialect.Identifiers))
    throw EDatabaseError(Format("Invalid database name '%s'", {database}));
  if (dialect.Kind == TDialectKind::MsSql) return CreateDatabaseStatement(database, path, size);
  // A path asked for and not used would be a silent change of what the operator chose.
  if (!path.empty() || size != 0)
    throw EDatabaseError(
        Format("%s places the files of a database itself: no data path or size", {dialect.Name}));
  switch (dialect.Kind) {
    case TDialectKind::PostgreSql:
      return "CREATE DATABASE " + DatabaseNameInStatement(dialect, database) +
             " ENCODING 'UTF8' TEMPLATE template0";
    case TDialectKind::MariaDb:
      return "CREATE DATABASE " + DatabaseNameInStatement(dialect, database) +
             " CHARACTER SET utf8mb4";
    case TDialectKind::Sqlite:
      throw EDatabaseError(
          "SQLite keeps each database in a file of its own: a data source names the file");
    default:
      return "CREATE DATABASE " + DatabaseNameInStatement(dialect, database);
  }
}

std::optional<std::int32_t> ParseDatabaseSize(const std::string& text) {
  if (text.empty()) return 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  std::int32_t size = 0;
  const auto [end, error] = std::from_chars(first, last, size);
  if (error != std::errc() || end != last) return std::nullopt;
  return size;
}

std::string CreateDatabaseFailureLine(const std::string& server, const std::string& database,
                                      const std::string& failure) {
  return " <-Kreiranje SQL DB->  <-Server-> " + server + " <-Database-> " + database +
         " <-Napaka-> " + failure;
}

namespace {

// With `thereWillDo` a database of the name that is there already is no failure to log.
TDatabaseCreation Create(TSqlDatabaseCreation& with, const std::string& server,
                         const std::string& database, const std::string& path, std::int32_t size,
                         bool thereWillDo) {
  Busy(with, true);
  bool connected = false;
  try {
    // Checked first, so that a name refused never reaches the server.
    CreateDatabaseStatement(database, path, size);
    with.Hdbc.Disconnect();
    with.Hdbc.Attributes().Clear();
    with.Hdbc.Attributes().Add("SERVER=" + server);
    with.Hdbc.SetUserName(with.UserName);
    with.Hdbc.SetPassword(with.Password);
    with.Hdbc.Connect();
    connected = true;
    with.Hstmt.SetSQL(
        CreateDatabaseStatement(DialectOfConnection(with.Hdbc), database, path, size));
    with.Hstmt.Execute();
  } catch (const std::exception& e) {
    Busy(with, false);
    const bool there = connected && AlreadyThere(e);
    if (!there || !thereWillDo)
      with.ErrorLog.Append(CreateDatabaseFailureLine(server, database, e.what()));
    if (connected) {
      try {
        with.Hdbc.Disconnect();
      } catch (const std::exception&) {
        // The creation already failed and is logged; a connection that will not close
        // cleanly is closed again by the next creation's Disconnect.
      }
    }
    return there ? TDatabaseCreation::AlreadyThere : TDatabaseCreation::Failed;
  }
  Busy(with, false);
  with.Hdbc.Disconnect();
  return TDatabaseCreation::Created;
}

}  // namespace

TDatabaseCreation CreateOrFindSqlDatabase(TSqlDatabaseCreation& with, const std::string& server,
                                          const std::string& database, const std::string& path,
                                          std::int32_t size) {
  return Create(with, server, database, path, size, true);
}

bool CreateSqlDatabase(TSqlDatabaseCreation& with, const std::string& server,
                       const std::string& database, const std::string& path, std::int32_t size) {
  return Create(with, server, database, path, size, false) == TDatabaseCreation::Created;
}

}  // namespace selvane
