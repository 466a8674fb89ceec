#pragma once

// Owning handles of libpq: a connection and a result, each freed by its own call however the
// code that holds it ends.

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace selvane {

struct TPgConnFree {
  void operator()(PGconn* conn) const { PQfinish(conn); }
};
struct TPgResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using TPgConn = std::unique_ptr<PGconn, TPgConnFree>;
using TPgResult = std::unique_ptr<PGresult, TPgResultFree>;

struct TServerLogin;

// Connects to the server `login` names, in UTF-8; raises EDatabaseError with libpq's reason.
TPgConn ConnectPostgres(const TServerLogin& login);

// Runs one statement that returns no rows; raises EDatabaseError with the server's message.
void ExecPostgres(PGconn* conn, const std::string& sql);

// The server's message without its trailing line break.
std::string PostgresMessage(PGconn* conn);

}  // namespace selvane
