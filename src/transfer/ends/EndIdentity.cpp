/*
 * Builds an open end's identity as a list of proof strings plus a readable description, and treats
 * two ends as one database when any of their proof strings match exactly. Files and folders give
 * device-and-inode and canonical-path proofs. ODBC ends add a data-source proof, file proofs for
 * SQLite, or a server proof built from server, port and database. ServerIdentity asks the server
 * itself through the dialect's identity query.
 */
#include "transfer/ends/EndIdentity.h"

#include <sys/stat.h>

#include <exception>
#include <filesystem>

#include "desktop/Database.h"
#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "odbc/Stmt.h"
#include "transfer/dialects/Dialect.h"

namespace selvane {
namespace {

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

TDialectKind KindOf(THdbc& connection) { return DialectKindOfDbms(connection.DbmsName()); }

}  // namespace

bool SameDatabase(const TEndIdentity& a, const TEndIdentity& b) {
  // One shared proof is enough; an identity with no proofs matches nothing.
  for (const std::string& proof : a.Proofs)
    for (const std::string& other : b.Proofs)
      if (proof == other) return true;
  return false;
}

std::vector<std::string> FileProofs(const std::string& path) {
  std::vector<std::string> proofs;
  if (path.empty()) return proofs;
  struct stat status {};
  // Each proof is added on its own, so a path that stat finds but canonical cannot resolve still
  // yields the inode proof, and the other way round.
  if (::stat(path.c_str(), &status) == 0)
    proofs.push_back("inode:" + std::to_string(status.st_dev) + ":" +
                     std::to_string(status.st_ino));
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (!ec) proofs.push_back("path:" + real.string());
  return proofs;
}

TEndIdentity DesktopIdentity(const TDatabase& database) {
  TEndIdentity identity;
  identity.Description =
      database.IsSQLBased() ? database.DatabaseFile() : database.Directory().string();
  identity.Proofs = FileProofs(identity.Description);
  return identity;
}

TEndIdentity OdbcIdentity(THdbc& connection) {
  TEndIdentity identity;
  // A data source named alone is one database whatever the driver says of it.
  if (!connection.UsesDriverConnect() && !connection.DataSource().empty()) {
    identity.Proofs.push_back("dsn:" + connection.DataSource());
    identity.Description = connection.DataSource();
  }
  const std::string database = connection.DatabaseName();
  if (KindOf(connection) == TDialectKind::Sqlite) {
    for (std::string& proof : FileProofs(database)) identity.Proofs.push_back(std::move(proof));
    if (!database.empty()) identity.Description = database;
    return identity;
  }
  const std::string server = connection.ServerName();
  // Without both a server name and a database name no server proof is made, leaving only the
  // data-source proof, if there is one.
  if (server.empty() || database.empty()) return identity;
  std::string port;
  try {
    port = ServerLogin(connection).Port;
  } catch (const std::exception&) {
  }
  // Host names are not case-sensitive; database names may be.
  identity.Proofs.push_back("server:" + connection.DbmsName() + "|" + AsciiLower(server) + "|" +
                            port + "|" + database);
  identity.Description = server + (port.empty() ? "" : ":" + port) + "/" + database;
  return identity;
}

std::string ServerIdentity(THdbc& connection) {
  try {
    const TDialectKind kind = KindOf(connection);
    const std::string& query = FixedDialect(kind).IdentityQuery;
    if (query.empty()) return {};
    THstmt statement;
    statement.SetHdbc(&connection);
    statement.SetSQL(query);
    statement.Execute();
    if (!statement.FetchNext()) return {};
    std::string answer = statement.ColString(1);
    statement.Close();
    if (answer.empty()) return {};
    // A file names itself best by its inode.
    if (kind == TDialectKind::Sqlite) {
      const std::vector<std::string> proofs = FileProofs(answer);
      // An SQLite answer is a file path. It is replaced by its first proof, the inode one when
      // stat succeeds, and stays as text when no proof is found.
      if (!proofs.empty()) answer = proofs.front();
    }
    return std::string(DialectKindName(kind)) + "|" + answer;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace selvane
