#include "transfer/sinks/OdbcBatchInsert.h"

#include <algorithm>
#include <exception>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "odbc/ParamValue.h"
#include "odbc/Stmt.h"
#include "transfer/common/DestinationFailure.h"
#include "transfer/dialects/Identifier.h"

namespace selvane {

namespace {

// Drivers limit one statement: SQL Server takes 2100 parameters and 1000 rows of VALUES.
constexpr int kMaxParameters = 2000;
constexpr int kMaxRows = 1000;

// The text a refused record is logged with, as a desktop destination would show it.
std::string ValueText(const Variant& value) {
  if (value.IsNull()) return {};
  if (value.VarType() == Variant::Type::Boolean) return value.ToBoolean() ? "T" : "F";
  if (value.VarType() == Variant::Type::Bytes) return {};
  return value.ToString();
}

// Booleans arrive as "T" or "F", what a CHAR(01) column of a desktop destination holds.
Variant SentForm(const Variant& value) {
  if (value.VarType() == Variant::Type::Boolean)
    return Variant::FromString(value.ToBoolean() ? "T" : "F");
  return value;
}

}  // namespace

class TOdbcBatchInsert::Impl {
 public:
  Impl(TOdbcBatchInsert& owner, THdbc& dbc, const std::string& tableName, const TDialect& dialect,
       int batchRows)
      : owner_(owner),
        dbc_(dbc),
        table_(QuoteIdentifier(tableName, dialect.Identifiers)),
        dialect_(dialect) {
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
      names += QuoteIdentifier(columns_[c], dialect_.Identifiers);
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
      for (std::size_t c = 0; c < width; ++c, ++param) {
        TParamValue& slot = slots_[static_cast<std::size_t>(param - 1)];
        const Variant value = c < values.size() ? SentForm(values[c]) : Variant::Null();
        SQLSMALLINT sqlType = c < sqlTypes_.size() ? sqlTypes_[c] : TParamValue::kTypeOfValue;
        // Some drivers take binary of any length only as VARBINARY (see TDialect).
        if (sqlType == TParamValue::kTypeOfValue && dialect_.LongBinaryAsVarBinary &&
            value.VarType() == Variant::Type::Bytes)
          sqlType = SQL_VARBINARY;
        slot.Set(value, sqlType);
        statement.BindValue(param, slot);
      }
    }
    statement.Execute();
  }

  void SendOne(std::size_t index) {
    try {
      Send(Prepared(single_, 1), index, 1);
    } catch (const std::exception& e) {
      // A lost connection is no refusal of this record: the table ends here.
      if (EndsTheTable(e)) throw;
      std::vector<std::string> texts;
      for (const auto& value : queue_[index].Values) texts.push_back(ValueText(value));
      if (owner_.OnRefused) owner_.OnRefused(e.what(), RecordText(texts));
      return;
    }
    if (owner_.OnArrived) owner_.OnArrived();
  }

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
  TDialect dialect_;
  std::vector<std::string> columns_;
  int batchRows_ = 1;
  std::vector<TRecordValues> queue_;
  // One per parameter of a batch, each kept in place until its statement has run.
  std::vector<TParamValue> slots_;
  std::vector<SQLSMALLINT> sqlTypes_;
  std::unique_ptr<THstmt> batch_;
  std::unique_ptr<THstmt> single_;
};

TOdbcBatchInsert::TOdbcBatchInsert(THdbc& dbc, const std::string& tableName,
                                   const TDialect& dialect, int batchRows)
    : impl_(std::make_unique<Impl>(*this, dbc, tableName, dialect, batchRows)) {}

TOdbcBatchInsert::~TOdbcBatchInsert() = default;

const std::vector<std::string>& TOdbcBatchInsert::Columns() const { return impl_->columns_; }

void TOdbcBatchInsert::Write(const TRecordValues& record) {
  impl_->queue_.push_back(record);
  if (static_cast<int>(impl_->queue_.size()) >= impl_->batchRows_) impl_->Flush();
}

void TOdbcBatchInsert::Flush() { impl_->Flush(); }

int TOdbcBatchInsert::BatchRows() const { return impl_->batchRows_; }

void TOdbcBatchInsert::SetColumnSqlType(std::size_t column, std::int16_t sqlType) {
  if (impl_->sqlTypes_.size() <= column)
    impl_->sqlTypes_.resize(column + 1, TParamValue::kTypeOfValue);
  impl_->sqlTypes_[column] = sqlType;
}

}  // namespace selvane
