/*
 * Opens a libpq connection from a server login and runs statements on it. Every failure becomes an
 * EDatabaseError carrying libpq's message, trimmed of trailing newlines and spaces.
 */
#include "transfer/PostgresConnection.h"

#include <array>

#include "core/Exception.h"
#include "odbc/ServerLogin.h"

namespace selvane {

std::string PostgresMessage(PGconn* conn) {
  std::string message = PQerrorMessage(conn);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

TPgConn ConnectPostgres(const TServerLogin& login) {
  // Empty values are left to libpq's defaults, as the driver leaves them.
  const std::array<const char*, 8> keys{
      "host", "port", "dbname", "user", "password", "client_encoding", "application_name", nullptr};
  // Both arrays end in nullptr, as PQconnectdbParams requires; the c_str pointers stay valid
  // because login outlives the call.
  const std::array<const char*, 8> values{login.Host.c_str(),
                                          login.Port.c_str(),
                                          login.Database.c_str(),
                                          login.User.c_str(),
                                          login.Password.c_str(),
                                          "UTF8",
                                          "selvane",
                                          nullptr};
  // Passing 0 for expand_dbname keeps dbname a plain name, never parsed as a connection string.
  TPgConn conn(PQconnectdbParams(keys.data(), values.data(), 0));
  // A null connection here means libpq could not allocate one; any other failure is read from the
  // status below.
  if (!conn) throw EDatabaseError("PostgreSQL: out of memory");
  if (PQstatus(conn.get()) != CONNECTION_OK)
    throw EDatabaseError("PostgreSQL: " + PostgresMessage(conn.get()));
  return conn;
}

void ExecPostgres(PGconn* conn, const std::string& sql) {
  TPgResult result(PQexec(conn, sql.c_str()));
  // A null result counts as a fatal error; both commands and queries returning rows succeed.
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw EDatabaseError(PostgresMessage(conn));
}

}  // namespace selvane
