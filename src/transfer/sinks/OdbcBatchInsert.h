#pragma once

// Records bound for an ODBC destination, sent in batches: one INSERT of many rows, prepared
// once per table and executed for every full batch inside the run's transaction. A batch the
// destination refuses is sent again one record at a time, so that each refused record is
// told on its own and the others still arrive. Nothing is kept once it has been sent, so a
// table of any size needs memory for one batch only.
//
// Values go as parameters, never as text in the statement, each in the form its own type
// gives it (TParamValue): strings as character data, decimals as their exact text, integers
// as 64-bit integers, floats as doubles, dates and times as timestamps to the millisecond,
// booleans as "T" or "F" (what a CHAR(01) column of a desktop destination holds), bytes as
// binary data; text and bytes over 8,000 bytes as long data unless the column's SQL type was
// chosen (SetColumnSqlType).
//
// Every statement's count of stored rows is compared with the records it sent: a record the
// destination took without an error and did not store (a trigger returning nothing, a rule
// doing nothing instead) is refused with its line, and does not count. A statement of many
// rows that stored fewer says how many in one line, and the records after it go one at a time.
// A text the destination cannot hold (TDialect::TextHoldsNul) is refused before it is sent;
// what a MariaDB server changed with a warning only is told (OnAltered) with its record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/common/RecordCopy.h"
#include "transfer/dialects/Dialect.h"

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
  // Sends what waits, then every further record in a statement of its own, so that a record
  // the destination discards (a trigger, a rule) is known by name.
  void SendOneByOne();
  // The SQL type (an ODBC SQL_xxx code) the values of column `column` (from 0, in Columns()
  // order) are sent as, for a destination whose driver wants another than the value's own:
  // long binary data as SQL_VARBINARY, say. 0 lets each value's own type decide again.
  void SetColumnSqlType(std::size_t column, std::int16_t sqlType);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace selvane
