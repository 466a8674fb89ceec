#include "transfer/OdbcBatchInsert.h"

#include <algorithm>
#include <exception>

#include "core/DateTime.h"
#include "odbc/Stmt.h"
#include "transfer/Identifier.h"

namespace selvane {

namespace {

// Drivers limit the parameters of one statement (SQLite's oldest limit is 999).
constexpr int kMaxParameters = 900;
// Longer values go as long data, which drivers may ask for in pieces.
constexpr std::size_t kLongValue = 8000;

// One parameter's value, kept alive until its statement has run.
struct TParamValue {
  std::int64_t integer = 0;
  double number = 0;
  TTimeStamp stamp{};
  std::string text;
  Bytes bytes;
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

void Bind(THstmt& statement, int param, const Variant& value, TParamValue& slot) {
  switch (value.VarType()) {
    case Variant::Type::Null:
      statement.BindParamMain(param, SQL_C_CHAR, 0, SQL_NULLABLE, 0, 1, SQL_VARCHAR, nullptr);
      return;
    case Variant::Type::Integer:
      slot.integer = value.ToInt64();
      statement.BindParamMain(param, SQL_C_SBIGINT, 0, SQL_NULLABLE, 0, 19, SQL_BIGINT,
                              &slot.integer);
      return;
    case Variant::Type::Float:
      slot.number = value.ToDouble();
      statement.BindParamMain(param, SQL_C_DOUBLE, 0, SQL_NULLABLE, 0, 15, SQL_DOUBLE,
                              &slot.number);
      return;
    case Variant::Type::Currency:
      // Exact: the amount's own digits, not a double's.
      slot.text = value.ToString();
      statement.BindParamMain(param, SQL_C_CHAR, 0, SQL_NULLABLE, 4, 19, SQL_DECIMAL,
                              slot.text.data());
      statement.SetParamSize(param, static_cast<SQLLEN>(slot.text.size()));
      return;
    case Variant::Type::DateTime:
      slot.stamp = ToTimeStamp(value.ToDateTime());
      statement.BindParamMain(param, SQL_C_TYPE_TIMESTAMP, 0, SQL_NULLABLE, 3, 23,
                              SQL_TYPE_TIMESTAMP, &slot.stamp);
      return;
    case Variant::Type::Boolean:
      slot.text.assign(1, value.ToBoolean() ? 'T' : 'F');
      statement.BindParamMain(param, SQL_C_CHAR, 0, SQL_NULLABLE, 0, 1, SQL_VARCHAR,
                              slot.text.data());
      statement.SetParamSize(param, 1);
      return;
    case Variant::Type::String: {
      slot.text = value.ToString();
      const std::size_t size = slot.text.size();
      const bool isLong = size > kLongValue;
      statement.BindParamMain(param, SQL_C_CHAR, 0, SQL_NULLABLE, 0, std::max<std::size_t>(size, 1),
                              isLong ? SQL_LONGVARCHAR : SQL_VARCHAR, slot.text.data());
      statement.SetParamSize(param, static_cast<SQLLEN>(size));
      return;
    }
    case Variant::Type::Bytes: {
      slot.bytes = value.ToBytes();
      const std::size_t size = slot.bytes.size();
      const bool isLong = size > kLongValue;
      statement.BindParamMain(param, SQL_C_BINARY, 0, SQL_NULLABLE, 0,
                              std::max<std::size_t>(size, 1),
                              isLong ? SQL_LONGVARBINARY : SQL_VARBINARY, slot.bytes.data());
      statement.SetParamSize(param, static_cast<SQLLEN>(size));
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
    // A divisor of the 50 records between two counts, so that every count finds whole
    // batches.
    batchRows_ = 1;
    for (int rows : {50, 25, 10, 5, 2, 1})
      if (rows <= std::max(1, batchRows) && rows * width <= kMaxParameters) {
        batchRows_ = rows;
        break;
      }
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
  void Send(THstmt& statement, std::size_t first, int rows) {
    const std::size_t width = columns_.size();
    slots_.resize(static_cast<std::size_t>(rows) * width);
    int param = 1;
    for (int r = 0; r < rows; ++r) {
      const auto& values = queue_[first + static_cast<std::size_t>(r)].Values;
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
      std::vector<std::string> texts;
      for (const auto& value : queue_[index].Values) texts.push_back(ValueText(value));
      if (owner_.OnRefused) owner_.OnRefused(e.what(), RecordText(texts));
      return;
    }
    if (owner_.OnArrived) owner_.OnArrived();
  }

  void Flush() {
    std::size_t at = 0;
    const auto rows = static_cast<std::size_t>(batchRows_);
    while (batchRows_ > 1 && queue_.size() - at >= rows) {
      bool sent = true;
      try {
        Send(Prepared(batch_, batchRows_), at, batchRows_);
      } catch (const std::exception&) {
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
  if (static_cast<int>(impl_->queue_.size()) >= 50) impl_->Flush();
}

void TOdbcBatchInsert::Flush() { impl_->Flush(); }

int TOdbcBatchInsert::BatchRows() const { return impl_->batchRows_; }

}  // namespace selvane
