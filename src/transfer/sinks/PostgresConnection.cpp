/*
 * Wraps one libpq connection. The constructor connects from keyword/value arrays. Every failure
 * goes through Fail, which picks the exception by the connection's status and words it with
 * Message. Begin, Commit and Rollback keep an inTransaction_ flag, so each is a no-op when there
 * is nothing to do.
 */
#include "transfer/sinks/PostgresConnection.h"

#include <libpq-fe.h>

#include <array>

#include "core/ConnectionLost.h"
#include "core/Exception.h"
#include "odbc/ServerLogin.h"

namespace selvane {

void TPgConnFree::operator()(pg_conn* conn) const { PQfinish(conn); }
void TPgResultFree::operator()(pg_result* result) const { PQclear(result); }

TPostgresConnection::TPostgresConnection(const TServerLogin& login) {
  // Empty values are left to libpq's defaults, as the driver leaves them.
  const std::array<const char*, 8> keys{
      "host", "port", "dbname", "user", "password", "client_encoding", "application_name", nullptr};
  const std::array<const char*, 8> values{login.Host.c_str(),
                                          login.Port.c_str(),
                                          login.Database.c_str(),
                                          login.User.c_str(),
                                          login.Password.c_str(),
                                          "UTF8",
                                          "selvane",
                                          nullptr};
  // The final 0 keeps libpq from reading dbname as a connection string; both arrays end in
  // nullptr, as PQconnectdbParams needs.
  conn_.reset(PQconnectdbParams(keys.data(), values.data(), 0));
  if (!conn_) throw EDatabaseError("PostgreSQL: out of memory");
  if (PQstatus(conn_.get()) != CONNECTION_OK) throw EDatabaseError("PostgreSQL: " + Message());
}

std::string TPostgresConnection::Message() const {
  // libpq spreads a lost connection over lines ("FATAL: ...\nserver closed the connection
  // unexpectedly\n\tThis probably means ...").
  std::string message;
  bool gap = false;
  // Every run of whitespace becomes one space, and none is kept at either end: "FATAL: x\n\tserver
  // closed\n" becomes "FATAL: x server closed".
  for (const char c : std::string(PQerrorMessage(conn_.get()))) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      gap = !message.empty();
      continue;
    }
    if (gap) message += ' ';
    gap = false;
    message += c;
  }
  return message;
}

void TPostgresConnection::Fail() const {
  if (PQstatus(conn_.get()) != CONNECTION_OK) throw EConnectionLost(Message());
  throw EDatabaseError(Message());
}

void TPostgresConnection::Exec(const std::string& sql) {
  TPgResult result(PQexec(conn_.get(), sql.c_str()));
  // A null result counts as a fatal error, so Fail reports it.
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail();
}

void TPostgresConnection::Begin() {
  if (inTransaction_) return;
  Exec("BEGIN");
  inTransaction_ = true;
}

void TPostgresConnection::Commit() {
  if (!inTransaction_) return;
  // The flag is cleared before COMMIT runs, so a failed commit leaves no transaction marked open;
  // commits_ grows only when Exec returns.
  inTransaction_ = false;
  Exec("COMMIT");
  ++commits_;
}

void TPostgresConnection::Rollback() noexcept {
  if (!inTransaction_) return;
  inTransaction_ = false;
  TPgResult result(PQexec(conn_.get(), "ROLLBACK"));
}

}  // namespace selvane
