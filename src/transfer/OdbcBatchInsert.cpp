/*
 * Queues records for one ODBC destination table and sends them as multi-row parameterised INSERTs.
 * The constructor reads the table's column names with an empty SELECT and sizes the batch. Write
 * queues a copy of each record and flushes once the queue reaches the batch size. FlushQueue sends
 * full batches through one prepared statement, and the rest, or a refused batch, through a one-row
 * statement, reporting each record by OnArrived or OnRefused. Bind keeps each value in a
 * TParamValue slot that outlives the bind, as the driver reads the buffers at execution.
 */
#include "transfer/OdbcBatchInsert.h"

#include <algorithm>
#include <exception>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "odbc/Stmt.h"
#include "transfer/DestinationFailure.h"
#include "transfer/Identifier.h"

namespace selvane {

namespace {

// Drivers limit one statement: SQL Server takes 2100 parameters and 1000 rows of VALUES.
constexpr int kMaxParameters = 2000;
// Together these bound batchRows_: a 30-column table gets 2000 / 30 = 66 rows, a 2-column table
// 1000.
constexpr int kMaxRows = 1000;
// Longer values go as long data, which drivers may ask for in pieces.
constexpr std::size_t kLongValue = 8000;

// One parameter's value, kept alive until its statement has run.
struct TParamValue {
  std::int64_t integer = 0;
  double number = 0;
  TTimeStamp stamp{};
  std::string text;
  Bytes bytes;
  // Holds the length, or SQL_NULL_DATA for a NULL; the driver reads it at execution, so it lives
  // in the slot too.
  SQLLEN indicator = 0;
};

TTimeStamp ToTimeStamp(TDateTime value) {
  const DateParts date = DecodeDate(value);
  const TimeParts time = DecodeTime(value);
  TTimeStamp stamp{};
  stamp.year = static_cast<SQLSMALLINT>(date.year);
  stamp.month = static_cast<SQLUSMALLINT>(date.month);
  stamp.day = static_cast<SQLUSMALLINT>(date.day);
  stamp.hour = static_cast<SQLUSMALLINT>(time.hour);
  stamp.minute = static_cast<SQLUSMALLINT>(time.minute);
  stamp.second = static_cast<SQLUSMALLINT>(time.second);
  // Milliseconds become the nanoseconds that ODBC's fraction holds: 250 ms gives 250000000.
  stamp.fraction = static_cast<SQLUINTEGER>(time.millisecond) * 1000000u;
  return stamp;
}

// The text a refused record is logged with, as a desktop destination would show it.
std::string ValueText(const Variant& value) {
  // Null and bytes give empty text; booleans show as T or F, everything else as ToString gives it.
  if (value.IsNull()) return {};
  if (value.VarType() == Variant::Type::Boolean) return value.ToBoolean() ? "T" : "F";
  if (value.VarType() == Variant::Type::Bytes) return {};
  return value.ToString();
}

// Binds straight on the prepared handle: a batch has thousands of parameters, and they are
// bound again for every batch, so the statement's own list of parameters would be searched
// once per parameter. Long values are given whole (no data at execution), so the driver never
// asks for them in pieces.
void BindOne(THstmt& statement, int param, SQLSMALLINT cType, SQLSMALLINT sqlType,
             SQLULEN columnSize, SQLSMALLINT digits, void* buffer, SQLLEN length,
             TParamValue& slot) {
  // A null buffer means SQL NULL; the buffer length passed to the driver is never below zero.
  slot.indicator = buffer == nullptr ? SQL_NULL_DATA : length;
  const SQLRETURN rc = SQLBindParameter(statement.Handle(), static_cast<SQLUSMALLINT>(param),
                                        SQL_PARAM_INPUT, cType, sqlType, columnSize, digits, buffer,
                                        std::max<SQLLEN>(length, 0), &slot.indicator);
  if (!SQL_SUCCEEDED(rc))
    throw EDatabaseError("Parameter " + std::to_string(param) + " cannot be bound");
}

void Bind(THstmt& statement, int param, const Variant& value, TParamValue& slot) {
  switch (value.VarType()) {
    case Variant::Type::Null:
      // NULL binds no buffer, declared as a one-character VARCHAR, so BindOne sets SQL_NULL_DATA.
      BindOne(statement, param, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, slot);
      return;
    case Variant::Type::Integer:
      // Values are copied into the slot first, so the driver's pointer targets memory that lasts
      // past this call.
      slot.integer = value.ToInt64();
      BindOne(statement, param, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &slot.integer,
              sizeof slot.integer, slot);
      return;
    case Variant::Type::Float:
      slot.number = value.ToDouble();
      BindOne(statement, param, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &slot.number, sizeof slot.number,
              slot);
      return;
    case Variant::Type::Currency:
      // Exact: the amount's own digits, not a double's.
      slot.text = value.ToString();
      BindOne(statement, param, SQL_C_CHAR, SQL_DECIMAL, 19, 4, slot.text.data(),
              static_cast<SQLLEN>(slot.text.size()), slot);
      return;
    case Variant::Type::DateTime:
      slot.stamp = ToTimeStamp(value.ToDateTime());
      BindOne(statement, param, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &slot.stamp,
              sizeof slot.stamp, slot);
      return;
    case Variant::Type::Boolean:
      slot.text.assign(1, value.ToBoolean() ? 'T' : 'F');
      BindOne(statement, param, SQL_C_CHAR, SQL_VARCHAR, 1, 0, slot.text.data(), 1, slot);
      return;
    case Variant::Type::String: {
      slot.text = value.ToString();
      const std::size_t size = slot.text.size();
      // Over kLongValue characters a string is declared LONGVARCHAR: 8001 characters go that way,
      // 8000 as VARCHAR; an empty string still declares column size 1.
      BindOne(statement, param, SQL_C_CHAR, size > kLongValue ? SQL_LONGVARCHAR : SQL_VARCHAR,
              std::max<std::size_t>(size, 1), 0, slot.text.data(), static_cast<SQLLEN>(size), slot);
      return;
    }
    case Variant::Type::Bytes: {
      slot.bytes = value.ToBytes();
      const std::size_t size = slot.bytes.size();
      BindOne(statement, param, SQL_C_BINARY, size > kLongValue ? SQL_LONGVARBINARY : SQL_VARBINARY,
              std::max<std::size_t>(size, 1), 0, slot.bytes.data(), static_cast<SQLLEN>(size),
              slot);
      return;
    }
  }
}

}  // namespace

class TOdbcBatchInsert::Impl {
 public:
  Impl(TOdbcBatchInsert& owner, THdbc& dbc, const std::string& tableName, TDatabaseKind kind,
       int batchRows)
      : owner_(owner), dbc_(dbc), table_(QuoteIdentifier(tableName, kind)), kind_(kind) {
    // Columns are read before the batch size is set, as the size depends on their count; a table
    // with no columns counts as width 1.
    ReadColumns();
    const int width = std::max<int>(1, static_cast<int>(columns_.size()));
    // Example: batchRows 1000 and 30 columns give min(1000, 1000, 66) = 66; a requested 0, or a
    // 3000-column table where 2000 / 3000 = 0, still gives 1.
    batchRows_ = std::max(1, std::min({batchRows, kMaxRows, kMaxParameters / width}));
  }

  void ReadColumns() {
    THstmt probe;
    probe.SetHdbc(&dbc_);
    // WHERE 1=0 returns no rows but still describes every column in the table's order, which is
    // the order Send binds values in.
    probe.SetSQL("SELECT * FROM " + table_ + " WHERE 1=0");
    probe.Execute();
    const int count = probe.NumCols();
    for (int i = 0; i < count; ++i) columns_.push_back(probe.ColNames().Strings(i));
    probe.Close();
  }

  std::string InsertText(int rows) const {
    std::string names;
    std::string one = "(";
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c > 0) {
        names += ", ";
        one += ", ";
      }
      names += QuoteIdentifier(columns_[c], kind_);
      one += "?";
    }
    one += ")";
    // Example: columns A and B with 2 rows give INSERT INTO T (A, B) VALUES (?, ?), (?, ?).
    std::string text = "INSERT INTO " + table_ + " (" + names + ") VALUES ";
    for (int r = 0; r < rows; ++r) {
      if (r > 0) text.append(", ");
      text.append(one);
    }
    return text;
  }

  // Prepared once per pointer: batch_ always holds batchRows_ rows and single_ one; rows matters
  // only at the first call.
  THstmt& Prepared(std::unique_ptr<THstmt>& statement, int rows) {
    if (!statement) {
      statement = std::make_unique<THstmt>();
      statement->SetHdbc(&dbc_);
      statement->SetSQL(InsertText(rows));
      statement->Prepare();
    }
    return *statement;
  }

  // Sends rows [first, first + rows) in one statement.
  void Send(THstmt& statement, std::size_t first, int rows) {
    const std::size_t width = columns_.size();
    // Sized before any binding starts, so a reallocation here cannot move a buffer already bound
    // for this execution; every parameter is bound again on each Send.
    slots_.resize(static_cast<std::size_t>(rows) * width);
    int param = 1;
    for (int r = 0; r < rows; ++r) {
      const auto& values = queue_[first + static_cast<std::size_t>(r)].Values;
      // Parameters are numbered from 1 across all rows; a record shorter than the columns binds
      // NULL for the missing ones, and values beyond the columns are never bound.
      for (std::size_t c = 0; c < width; ++c, ++param)
        Bind(statement, param, c < values.size() ? values[c] : Variant::Null(),
             slots_[static_cast<std::size_t>(param - 1)]);
    }
    statement.Execute();
  }

  void SendOne(std::size_t index) {
    try {
      Send(Prepared(single_, 1), index, 1);
    } catch (const std::exception& e) {
      // A lost connection is no refusal of this record: the table ends here.
      if (EndsTheTable(e)) throw;
      // Any other failure is this record's refusal: its values go to OnRefused as text with the
      // driver's message, and it is not counted as arrived.
      std::vector<std::string> texts;
      for (const auto& value : queue_[index].Values) texts.push_back(ValueText(value));
      if (owner_.OnRefused) owner_.OnRefused(e.what(), RecordText(texts));
      return;
    }
    if (owner_.OnArrived) owner_.OnArrived();
  }

  // Whatever FlushQueue throws, the queue is emptied before rethrowing, so a later Flush never
  // sends those records again.
  void Flush() {
    try {
      FlushQueue();
    } catch (...) {
      // The destination is gone: what waited goes nowhere, and is not sent again.
      queue_.clear();
      throw;
    }
  }

  void FlushQueue() {
    std::size_t at = 0;
    const auto rows = static_cast<std::size_t>(batchRows_);
    // Only whole batches go through batch_, and with batchRows_ 1 every record goes singly. Write
    // flushes at exactly batchRows_ records, so a final Flush holding 20 records of a 50-row batch
    // sends those 20 one by one.
    while (batchRows_ > 1 && queue_.size() - at >= rows) {
      bool sent = true;
      try {
        Send(Prepared(batch_, batchRows_), at, batchRows_);
      } catch (const std::exception& e) {
        if (EndsTheTable(e)) throw;
        sent = false;
      }
      if (sent) {
        for (std::size_t i = 0; i < rows; ++i)
          if (owner_.OnArrived) owner_.OnArrived();
      } else {
        // Which record was refused is only known one by one.
        for (std::size_t i = 0; i < rows; ++i) SendOne(at + i);
      }
      at += rows;
    }
    for (; at < queue_.size(); ++at) SendOne(at);
    queue_.clear();
  }

  TOdbcBatchInsert& owner_;
  THdbc& dbc_;
  std::string table_;
  TDatabaseKind kind_;
  std::vector<std::string> columns_;
  int batchRows_ = 1;
  std::vector<TRecordValues> queue_;
  std::vector<TParamValue> slots_;
  std::unique_ptr<THstmt> batch_;
  std::unique_ptr<THstmt> single_;
};

TOdbcBatchInsert::TOdbcBatchInsert(THdbc& dbc, const std::string& tableName, TDatabaseKind kind,
                                   int batchRows)
    : impl_(std::make_unique<Impl>(*this, dbc, tableName, kind, batchRows)) {}

TOdbcBatchInsert::~TOdbcBatchInsert() = default;

const std::vector<std::string>& TOdbcBatchInsert::Columns() const { return impl_->columns_; }

void TOdbcBatchInsert::Write(const TRecordValues& record) {
  impl_->queue_.push_back(record);
  // The record is copied into the queue, so the caller may change its own record after Write
  // returns.
  if (static_cast<int>(impl_->queue_.size()) >= impl_->batchRows_) impl_->Flush();
}

void TOdbcBatchInsert::Flush() { impl_->Flush(); }

int TOdbcBatchInsert::BatchRows() const { return impl_->batchRows_; }

}  // namespace selvane
