#pragma once

// Records bound for an ODBC destination, sent in batches: one INSERT of many rows, prepared
// once per table and executed for every full batch inside the run's transaction. A batch the
// destination refuses is sent again one record at a time, so that each refused record is
// told on its own and the others still arrive. Nothing is kept once it has been sent, so a
// table of any size needs memory for one batch only.
//
// Values go as parameters, never as text in the statement. Strings and decimals go as
// character data, integers as 64-bit integers, floats as doubles, dates and times as
// timestamps, booleans as "T" or "F" (what a CHAR(01) column of a desktop destination
// holds), bytes as binary data.

#include <memory>
#include <string>
#include <vector>

#include "transfer/Dialect.h"
#include "transfer/RecordCopy.h"

namespace selvane {

class THdbc;

class TOdbcBatchInsert : public TRecordSink {
 public:
  // Reads the destination table's columns; fails when the table cannot be read. Names are
  // quoted, and long binary values bound, as `dialect` says.
  // `batchRows` is the most a batch holds; it is lowered for wide tables, as drivers limit
  // the parameters of one statement. A batch is sent when it is full and at Flush.
  TOdbcBatchInsert(THdbc& dbc, const std::string& tableName, const TDialect& dialect,
                   int batchRows);
  ~TOdbcBatchInsert() override;

  const std::vector<std::string>& Columns() const override;
  void Write(const TRecordValues& record) override;
  void Flush() override;

  int BatchRows() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvane
