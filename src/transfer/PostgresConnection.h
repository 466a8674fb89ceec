#pragma once

// A connection of PostgreSQL's own client library (libpq) beside an ODBC connection to the
// same server, for what the driver cannot do fast (COPY), and the transaction that work goes
// in. It owns its handle; results are owned by TPgResult, freed however the code that holds
// them ends.

#include <memory>
#include <string>

// libpq's handles (PGconn, PGresult); its header stays inside this library.
struct pg_conn;
struct pg_result;

namespace selvane {

struct TServerLogin;

struct TPgConnFree {
  void operator()(pg_conn* conn) const;
};
struct TPgResultFree {
  void operator()(pg_result* result) const;
};
using TPgResult = std::unique_ptr<pg_result, TPgResultFree>;

class TPostgresConnection {
 public:
  // Connects to the server `login` names, in UTF-8; raises EDatabaseError with libpq's
  // reason (which never holds the password).
  explicit TPostgresConnection(const TServerLogin& login);

  pg_conn* Get() const { return conn_.get(); }
  // libpq's last message without its trailing line break.
  std::string Message() const;
  // Runs one statement that returns no rows; raises EDatabaseError with the server's message.
  void Exec(const std::string& sql);

  // The transaction: begun by the first piece of work that asks, ended by Commit. What it
  // holds when the connection goes without a commit, the server rolls back.
  void Begin();
  // Raises EDatabaseError when the server does not commit; nothing to do without a
  // transaction.
  void Commit();
  // Ends a transaction left open (its work is given up), keeping quiet about failures.
  void Rollback() noexcept;

 private:
  std::unique_ptr<pg_conn, TPgConnFree> conn_;
  bool inTransaction_ = false;
};

}  // namespace selvane
