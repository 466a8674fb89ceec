#pragma once

// A connection of PostgreSQL's own client library (libpq) beside an ODBC connection to the
// same server, for what the driver cannot do fast (COPY), and the transaction that work goes
// in. It owns its handle; results are owned by TPgResult, freed however the code that holds
// them ends.

#include <cstdint>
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
  // libpq's last message on one line (its line breaks become spaces), for one error-log line.
  std::string Message() const;
  // Raises the failure of the last call with Message(): EConnectionLost when the connection
  // is gone (the server stopped or ended the session), EDatabaseError otherwise.
  [[noreturn]] void Fail() const;
  // Runs one statement that returns no rows; raises as Fail does.
  void Exec(const std::string& sql);

  // The transaction: begun by the first piece of work that asks, ended by Commit. What it
  // holds when the connection goes without a commit, the server rolls back.
  void Begin();
  // Raises as Fail does when the server does not commit; nothing to do without a
  // transaction.
  void Commit();
  // Ends a transaction left open (its work is given up), keeping quiet about failures.
  void Rollback() noexcept;
  // Transactions the server committed so far.
  std::uint64_t Commits() const { return commits_; }

 private:
  std::unique_ptr<pg_conn, TPgConnFree> conn_;
  bool inTransaction_ = false;
  std::uint64_t commits_ = 0;
};

}  // namespace selvane
