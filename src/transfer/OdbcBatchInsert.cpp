#include "transfer/OdbcBatchInsert.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "odbc/Stmt.h"
#include "transfer/Identifier.h"

namespace selvane {

namespace {

// Drivers limit one statement: SQL Server takes 2100 parameters and 1000 rows of VALUES.
constexpr int kMaxParameters = 2000;
constexpr int kMaxRows = 1000;
// Longer values go as long data, which drivers may ask for in pieces.
constexpr std::size_t kLongValue = 8000;

// What became of one record sent: arrived, or refused with the message and the record's text.
struct TOutcome {
  bool arrived = true;
  std::string message;
  std::string text;
};

// One parameter's value, kept alive until its statement has run.
struct TParamValue {
  std::int64_t integer = 0;
  double number = 0;
  TTimeStamp stamp{};
  std::string text;
  Bytes bytes;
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
  stamp.fraction = static_cast<SQLUINTEGER>(time.millisecond) * 1000000u;
  return stamp;
}

// The text a refused record is logged with, as a desktop destination would show it.
std::string ValueText(const Variant& value) {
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
      BindOne(statement, param, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, slot);
      return;
    case Variant::Type::Integer:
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
    ReadColumns();
    const int width = std::max<int>(1, static_cast<int>(columns_.size()));
    batchRows_ = std::max(1, std::min({batchRows, kMaxRows, kMaxParameters / width}));
  }

  void ReadColumns() {
    THstmt probe;
    probe.SetHdbc(&dbc_);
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
    std::string text = "INSERT INTO " + table_ + " (" + names + ") VALUES ";
    for (int r = 0; r < rows; ++r) {
      if (r > 0) text.append(", ");
      text.append(one);
    }
    return text;
  }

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
  void Send(THstmt& statement, const std::vector<TRecordValues>& records, std::size_t first,
            int rows) {
    const std::size_t width = columns_.size();
    slots_.resize(static_cast<std::size_t>(rows) * width);
    int param = 1;
    for (int r = 0; r < rows; ++r) {
      const auto& values = records[first + static_cast<std::size_t>(r)].Values;
      for (std::size_t c = 0; c < width; ++c, ++param)
        Bind(statement, param, c < values.size() ? values[c] : Variant::Null(),
             slots_[static_cast<std::size_t>(param - 1)]);
    }
    statement.Execute();
  }

  // Sends `records`: full batches at once, a refused batch and the rest one record at a
  // time. What became of each record is added to `outcomes`, in order.
  void SendAll(const std::vector<TRecordValues>& records, std::vector<TOutcome>& outcomes) {
    std::size_t at = 0;
    const auto rows = static_cast<std::size_t>(batchRows_);
    while (batchRows_ > 1 && records.size() - at >= rows) {
      bool sent = true;
      try {
        Send(Prepared(batch_, batchRows_), records, at, batchRows_);
      } catch (const std::exception&) {
        sent = false;
      }
      if (sent) {
        outcomes.insert(outcomes.end(), rows, TOutcome{});
      } else {
        // Which record was refused is only known one by one.
        for (std::size_t i = 0; i < rows; ++i) SendOne(records, at + i, outcomes);
      }
      at += rows;
    }
    for (; at < records.size(); ++at) SendOne(records, at, outcomes);
  }

  void SendOne(const std::vector<TRecordValues>& records, std::size_t index,
               std::vector<TOutcome>& outcomes) {
    try {
      Send(Prepared(single_, 1), records, index, 1);
    } catch (const std::exception& e) {
      std::vector<std::string> texts;
      for (const auto& value : records[index].Values) texts.push_back(ValueText(value));
      outcomes.push_back({false, e.what(), RecordText(texts)});
      return;
    }
    outcomes.emplace_back();
  }

  // A full batch goes to the sender thread, so that the next one is read and converted
  // while the destination stores this one. The batch before it is waited for first: one
  // batch at a time is ever on the connection.
  void Dispatch() {
    Wait();
    {
      std::lock_guard lock(mutex_);
      inFlight_.swap(queue_);
      busy_ = true;
    }
    if (!sender_.joinable()) sender_ = std::thread([this] { SenderLoop(); });
    wake_.notify_all();
    queue_.clear();
  }

  // Waits for the batch on its way and tells what became of its records, on the caller's
  // thread: the counters and the error log are not the sender's to touch.
  void Wait() {
    std::vector<TOutcome> outcomes;
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [this] { return !busy_; });
      outcomes.swap(outcomes_);
      std::swap(failure, failure_);
    }
    Tell(outcomes);
    if (failure) std::rethrow_exception(failure);
  }

  void Tell(const std::vector<TOutcome>& outcomes) {
    for (const auto& outcome : outcomes) {
      if (outcome.arrived) {
        if (owner_.OnArrived) owner_.OnArrived();
      } else if (owner_.OnRefused) {
        owner_.OnRefused(outcome.message, outcome.text);
      }
    }
  }

  void SenderLoop() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return busy_ || stopping_; });
      if (!busy_) return;
      lock.unlock();
      std::vector<TOutcome> outcomes;
      std::exception_ptr failure;
      try {
        SendAll(inFlight_, outcomes);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      inFlight_.clear();
      outcomes_ = std::move(outcomes);
      failure_ = failure;
      busy_ = false;
      done_.notify_all();
    }
  }

  void StopSender() {
    if (!sender_.joinable()) return;
    {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [this] { return !busy_; });
      stopping_ = true;
    }
    wake_.notify_all();
    sender_.join();
  }

  void Flush() {
    Wait();
    std::vector<TOutcome> outcomes;
    SendAll(queue_, outcomes);
    queue_.clear();
    Tell(outcomes);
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

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<TRecordValues> inFlight_;
  std::vector<TOutcome> outcomes_;
  std::exception_ptr failure_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread sender_;
};

TOdbcBatchInsert::TOdbcBatchInsert(THdbc& dbc, const std::string& tableName, TDatabaseKind kind,
                                   int batchRows)
    : impl_(std::make_unique<Impl>(*this, dbc, tableName, kind, batchRows)) {}

TOdbcBatchInsert::~TOdbcBatchInsert() {
  // A batch still on its way uses the connection: it ends before the connection may go.
  impl_->StopSender();
}

const std::vector<std::string>& TOdbcBatchInsert::Columns() const { return impl_->columns_; }

void TOdbcBatchInsert::Write(const TRecordValues& record) {
  impl_->queue_.push_back(record);
  if (impl_->batchRows_ > 1 && static_cast<int>(impl_->queue_.size()) >= impl_->batchRows_)
    impl_->Dispatch();
  else if (impl_->batchRows_ <= 1)
    impl_->Flush();
}

void TOdbcBatchInsert::Flush() { impl_->Flush(); }

int TOdbcBatchInsert::BatchRows() const { return impl_->batchRows_; }

}  // namespace selvane
