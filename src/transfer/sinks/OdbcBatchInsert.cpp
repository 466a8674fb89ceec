#include "transfer/sinks/OdbcBatchInsert.h"

#include <algorithm>
#include <exception>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "odbc/ParamValue.h"
#include "odbc/Stmt.h"
#include "transfer/common/DestinationFailure.h"
#include "transfer/dialects/Identifier.h"
#include "transfer/sinks/MariaDbSession.h"
#include "transfer/sinks/SentRecordText.h"

namespace selvane {

namespace {

// Drivers limit one statement: SQL Server takes 2100 parameters and 1000 rows of VALUES.
constexpr int kMaxParameters = 2000;
constexpr int kMaxRows = 1000;

// Booleans arrive as "T" or "F", what a CHAR(01) column of a desktop destination holds.
Variant SentForm(const Variant& value) {
  if (value.VarType() == Variant::Type::Boolean)
    return Variant::FromString(value.ToBoolean() ? "T" : "F");
  return value;
}

constexpr const char* kDiscarded =
    "ciljna baza je zapis sprejela brez napake, a ga ni shranila (zavrgel ga je sprožilec ali "
    "pravilo tabele)";

std::string DiscardedRowsMessage(int sent, SQLLEN stored) {
  return "ciljna baza je od " + std::to_string(sent) + " zapisov enega stavka shranila " +
         std::to_string(stored) + ", ostalih " + std::to_string(sent - stored) +
         " je zavrgel sprožilec ali pravilo tabele (kateri, ne pove; zapisi od prvega do "
         "zadnjega v stavku)";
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

  // Sends rows [first, first + rows) in one statement; the rows the destination says it
  // stored (-1 when it does not say).
  SQLLEN Send(THstmt& statement, std::size_t first, int rows) {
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
    // Read after the statement ran: a failure here is no refusal of its records, which are
    // stored (a count the driver cannot give is no count).
    SQLLEN stored = -1;
    try {
      stored = statement.NumRowsAffected();
    } catch (const std::exception&) {
    }
    TellWarnings(first, rows);
    return stored;
  }

  // A server that only warns about a value it changed (MariaDB): each warning is written down
  // with the record its row names.
  void TellWarnings(std::size_t first, int rows) {
    if (dialect_.Kind != TDialectKind::MariaDb || !owner_.OnAltered) return;
    std::vector<TMariaDbWarning> warnings;
    try {
      warnings = ReadMariaDbWarnings(dbc_);
    } catch (const std::exception& e) {
      if (LostConnection(e)) throw;
      owner_.OnAltered(std::string("opozoril strežnika ni bilo mogoče prebrati: ") + e.what(), "");
      return;
    }
    for (const TMariaDbWarning& warning : warnings) {
      if (warning.Row < 1 || warning.Row > rows) {
        owner_.OnAltered(AlteredValueMessage(warning), "");
        continue;
      }
      const TRecordValues& record = queue_[first + static_cast<std::size_t>(warning.Row - 1)];
      if (ChangesTheRecord(warning, record, columns_))
        owner_.OnAltered(AlteredValueMessage(warning), SentRecordText(record));
    }
  }

  void SendOne(std::size_t index) {
    SQLLEN stored = -1;
    try {
      stored = Send(Prepared(single_, 1), index, 1);
    } catch (const std::exception& e) {
      // A lost connection is no refusal of this record: the table ends here.
      if (EndsTheTable(e)) throw;
      if (owner_.OnRefused) owner_.OnRefused(e.what(), SentRecordText(queue_[index]));
      return;
    }
    if (stored == 0) {
      // Taken without an error and not stored: a trigger or a rule of the destination
      // discarded it.
      if (owner_.OnRefused) owner_.OnRefused(kDiscarded, SentRecordText(queue_[index]));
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
      SQLLEN stored = -1;
      try {
        stored = Send(Prepared(batch_, batchRows_), at, batchRows_);
      } catch (const std::exception& e) {
        if (EndsTheTable(e)) throw;
        sent = false;
      }
      if (sent && stored >= 0 && stored < batchRows_) {
        // The destination discarded some rows of the statement, which ones it does not say:
        // the statement's line says how many, and from here on each record goes alone, so
        // that every further one it discards is named.
        for (SQLLEN i = 0; i < stored; ++i)
          if (owner_.OnArrived) owner_.OnArrived();
        if (owner_.OnRefused)
          owner_.OnRefused(
              DiscardedRowsMessage(batchRows_, stored),
              SentRecordText(queue_[at]) + " ... " + SentRecordText(queue_[at + rows - 1]));
        batchRows_ = 1;
        at += rows;
        break;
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
  if (const auto refusal = TextRefusal(record, impl_->columns_, impl_->dialect_)) {
    if (OnRefused) OnRefused(*refusal, SentRecordText(record));
    return;
  }
  impl_->queue_.push_back(record);
  if (static_cast<int>(impl_->queue_.size()) >= impl_->batchRows_) impl_->Flush();
}

void TOdbcBatchInsert::Flush() { impl_->Flush(); }

int TOdbcBatchInsert::BatchRows() const { return impl_->batchRows_; }

void TOdbcBatchInsert::SendOneByOne() {
  impl_->Flush();
  impl_->batchRows_ = 1;
}

void TOdbcBatchInsert::SetColumnSqlType(std::size_t column, std::int16_t sqlType) {
  if (impl_->sqlTypes_.size() <= column)
    impl_->sqlTypes_.resize(column + 1, TParamValue::kTypeOfValue);
  impl_->sqlTypes_[column] = sqlType;
}

}  // namespace selvane
