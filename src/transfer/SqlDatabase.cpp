#include "transfer/SqlDatabase.h"

#include <charconv>
#include <exception>

#include "core/Exception.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "transfer/ErrorLog.h"
#include "transfer/Identifier.h"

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

bool CreateSqlDatabase(TSqlDatabaseCreation& with, const std::string& server,
                       const std::string& database, const std::string& path, std::int32_t size) {
  Busy(with, true);
  bool connected = false;
  try {
    // Built first, so that a name refused never reaches the server.
    const std::string statement = CreateDatabaseStatement(database, path, size);
    with.Hdbc.Disconnect();
    with.Hdbc.Attributes().Clear();
    with.Hdbc.Attributes().Add("SERVER=" + server);
    with.Hdbc.SetUserName(with.UserName);
    with.Hdbc.SetPassword(with.Password);
    with.Hdbc.Connect();
    connected = true;
    with.Hstmt.SetSQL(statement);
    with.Hstmt.Execute();
  } catch (const std::exception& e) {
    Busy(with, false);
    with.ErrorLog.Append(CreateDatabaseFailureLine(server, database, e.what()));
    if (connected) {
      try {
        with.Hdbc.Disconnect();
      } catch (const std::exception&) {
        // The creation already failed and is logged; a connection that will not close
        // cleanly is closed again by the next creation's Disconnect.
      }
    }
    return false;
  }
  Busy(with, false);
  with.Hdbc.Disconnect();
  return true;
}

}  // namespace selvane
