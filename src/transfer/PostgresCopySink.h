#pragma once

// Records bound for a PostgreSQL destination, sent through the server's COPY protocol on a
// connection of their own (libpq), which loads many times faster than INSERT statements.
//
//   TPostgresCopySink sink(dbc, "ARTIKLI", dkSqlServer);   // dbc: the run's ODBC connection
//   CopyRecords(source, sink, counters, context);           // Write ... Flush
//   sink.Commit();                                          // with the run's own commit
//   dbc.Commit();
//
// The second connection reaches the ODBC connection's own server, port, database, user and
// password (ServerLogin); the password goes to libpq only. It fails to be made, with the
// server's reason, when that server cannot be reached so (the caller then sends by INSERTs).
//
// Records are gathered in batches (TBufferedRecordSink); each batch is one COPY inside the
// sink's transaction, behind a savepoint. The server takes a COPY whole or not at all, so a
// batch it refuses is rolled back to its savepoint and sent again by the batch of INSERTs
// over the ODBC connection (TOdbcBatchInsert), which finds and tells each refused record
// while the others arrive. Before that the sink commits what COPY brought so far, and after
// it the ODBC connection commits what the INSERTs brought: each connection would otherwise
// wait for the other's open rows (a key refused for a row of an earlier batch), and this
// program waits for both. So what arrived stays arrived either way, as the run promises.
//
// A batch whose values have no exact COPY text (PostgresCopyText.h) goes by INSERTs from the
// start. A lost connection (the server gone) raises; what the sink's transaction held is then
// not there, and the run's commit, failing too, says so.

#include <memory>
#include <string>
#include <vector>

#include "transfer/BufferedRecordSink.h"
#include "transfer/DatabaseKind.h"

namespace selvane {

class THdbc;

class TPostgresCopySink : public TBufferedRecordSink {
 public:
  // Connects, and reads the destination table's columns and their types; raises
  // EDatabaseError when either fails.
  TPostgresCopySink(THdbc& dbc, const std::string& tableName, TDatabaseKind kind);
  ~TPostgresCopySink() override;

  const std::vector<std::string>& Columns() const override;
  // Makes permanent what arrived by COPY (what the INSERTs brought is the ODBC connection's
  // to commit). Raises when the server does not commit.
  void Commit();

 protected:
  void SendBatch(std::vector<TRecordValues>& batch) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvane
