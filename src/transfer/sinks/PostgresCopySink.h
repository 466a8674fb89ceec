#pragma once

// Records bound for a PostgreSQL destination, sent through the server's COPY protocol on a
// connection of their own (libpq), which loads many times faster than INSERT statements.
//
//   TPostgresConnection pg(ServerLogin(dbc));             // dbc: the run's ODBC connection
//   TPostgresCopySink sink(pg, dbc, "ARTIKLI", FixedDialect(TDialectKind::PostgreSql));
//   CopyRecords(source, sink, counters, context);         // Write ... Flush
//   pg.Commit();                                          // with the run's own commit
//   dbc.Commit();
//
// The libpq connection reaches the ODBC connection's own server, port, database, user and
// password (ServerLogin); the password goes to libpq only. One serves every table of a run.
//
// Records are gathered in batches (TBufferedRecordSink); each batch is one COPY inside the
// libpq connection's transaction, behind a savepoint, and each record goes into it as it is
// written, so that the server reads it while the next is read here (the batch is held as
// well, for the fallback). The server takes a COPY whole or not at all,
// so a batch it refuses is rolled back to its savepoint and sent again by the batch of INSERTs over
// the ODBC connection (TOdbcBatchInsert), which finds and tells each refused record while the
// others arrive. Before that the sink commits what COPY brought so far, and after it the ODBC
// connection commits what the INSERTs brought: each connection would otherwise wait for the other's
// open rows (a key refused for a row of an earlier batch), and this program waits for both. So what
// arrived stays arrived either way, as the run promises.
//
// A batch whose values have no exact COPY text (PostgresCopyText.h) goes by INSERTs from the
// start. A record whose text holds a NUL, which PostgreSQL's text cannot hold, is refused
// with its line before it joins a batch (an INSERT would store it cut there).
//
// The libpq session first takes the ODBC session's settings and must reach the same table
// (PostgresSessionMatch.h); otherwise the table goes by INSERTs. The rows each COPY stored are
// compared with the batch: a table that discards rows (a trigger returning nothing) has the
// batch sent again by INSERTs one record at a time, each discarded one refused with its line;
// a table with rules on INSERT, which COPY would pass by, goes that way from the start. A lost
// connection (the server gone) raises EConnectionLost; what its transaction held is then not there,
// and the run's commit, failing too, counts only CommittedArrivals(): the records this sink's own
// commits made permanent before.

#include <memory>
#include <string>
#include <vector>

#include "transfer/dialects/Dialect.h"
#include "transfer/sinks/BufferedRecordSink.h"

namespace selvane {

class THdbc;
class TPostgresConnection;

class TPostgresCopySink : public TBufferedRecordSink {
 public:
  // Reads the destination table's columns and their types through `pg`; raises
  // EDatabaseError when the table cannot be read. `pg` and `dbc` reach the same database and
  // outlive the sink; what arrived by COPY is `pg`'s to commit, what the INSERTs brought
  // `dbc`'s.
  TPostgresCopySink(TPostgresConnection& pg, THdbc& dbc, const std::string& tableName,
                    const TDialect& dialect);
  ~TPostgresCopySink() override;

  const std::vector<std::string>& Columns() const override;
  std::int32_t CommittedArrivals() const override;

 protected:
  bool Held(const TRecordValues& record) override;
  void SendBatch(std::vector<TRecordValues>& batch) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvane
