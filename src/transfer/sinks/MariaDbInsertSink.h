#pragma once

// Records bound for a MariaDB (or MySQL) destination, sent as INSERTs of many rows whose
// values are literals in the statement text, each statement as large as the server's packet
// limit allows (max_allowed_packet, asked once per table) and no larger than 4 MB, so that
// the server parses one statement for thousands of rows and this program holds little.
//
//   TMariaDbInsertSink sink(dbc, "ARTIKLI", FixedDialect(TDialectKind::MariaDb));
//   CopyRecords(source, sink, counters, context);  // Write ... Flush
//   dbc.Commit();                                  // the run's commit
//
// Records are gathered in batches (TBufferedRecordSink) and each batch goes as one or more
// statements inside the ODBC connection's transaction. The server takes a statement whole or
// not at all and keeps what earlier statements brought, so the records of a statement it
// refuses are sent again by the batch of INSERTs with parameters (TOdbcBatchInsert), which
// finds and tells each refused record while the others arrive. A record with a value that has
// no exact literal (MariaDbLiteral.h), or one too large for a statement of its own, goes by
// parameters too, in its place among the others. A lost connection raises.

#include <memory>
#include <string>
#include <vector>

#include "transfer/dialects/Dialect.h"
#include "transfer/sinks/BufferedRecordSink.h"

namespace selvane {

class THdbc;

class TMariaDbInsertSink : public TBufferedRecordSink {
 public:
  // Reads the destination table's columns and the server's packet limit and quoting rule;
  // raises when the table cannot be read.
  TMariaDbInsertSink(THdbc& dbc, const std::string& tableName, const TDialect& dialect);
  ~TMariaDbInsertSink() override;

  const std::vector<std::string>& Columns() const override;
  // The most bytes one statement's text takes.
  std::size_t StatementBytes() const;

 protected:
  void SendBatch(std::vector<TRecordValues>& batch) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvane
