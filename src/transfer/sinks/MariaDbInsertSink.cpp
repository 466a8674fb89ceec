/*
 * Turns batches of records into multi-row INSERT statements whose values are literals, and falls
 * back to a parameterised TOdbcBatchInsert for records that need it. Impl's constructor learns the
 * table's columns and their kinds, then the server's packet limit and backslash rule. Send walks a
 * batch, appending each record's row text until the next one would pass statementBytes_, and hands
 * each finished statement to SendStatement. Three kinds of record go through SendByParameters, so
 * records reach the table in batch order: those in a statement the server refuses, those with no
 * literal, and those too large to fit alone. After each accepted statement, the server's warnings
 * are matched back to records by row number.
 */
#include "transfer/sinks/MariaDbInsertSink.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "core/Text.h"
#include "odbc/Stmt.h"
#include "transfer/common/DestinationFailure.h"
#include "transfer/dialects/Identifier.h"
#include "transfer/sinks/MariaDbLiteral.h"
#include "transfer/sinks/MariaDbSession.h"
#include "transfer/sinks/OdbcBatchInsert.h"
#include "transfer/sinks/SentRecordText.h"

namespace selvane {

namespace {

// Past a few megabytes a larger statement saves nothing the server notices, and costs this
// program and the driver memory twice over.
constexpr std::size_t kMostStatementBytes = 4u << 20;
// What the server's packet needs beside the statement's text.
constexpr std::size_t kPacketOverhead = 1024;
// Given with kMostStatementBytes to TBufferedRecordSink, which gathers the batches that SendBatch
// receives.
constexpr std::size_t kBatchRows = 20000;
// The rows per statement asked of the parameter fallback; TOdbcBatchInsert lowers this further to
// its own row and parameter caps.
constexpr int kInsertRows = 1000;

}  // namespace

class TMariaDbInsertSink::Impl {
 public:
  Impl(TMariaDbInsertSink& owner, THdbc& dbc, const std::string& tableName, const TDialect& dialect)
      : owner_(owner), dbc_(dbc), tableName_(tableName), dialect_(dialect) {
    // The same quoted name serves the probe and head_, so every INSERT names the table exactly as
    // the probe found it.
    const std::string table = QuoteIdentifier(tableName, dialect.Identifiers);
    THstmt probe;
    probe.SetHdbc(&dbc_);
    // WHERE 1=0 returns no rows, yet the executed statement still describes every column, which is
    // all the probe needs.
    probe.SetSQL("SELECT * FROM " + table + " WHERE 1=0");
    probe.Execute();
    const int count = probe.NumCols();
    std::string names;
    for (int i = 1; i <= count; ++i) {
      // ColNames is indexed from 0 while ColSqlType takes the 1-based column number, hence i - 1
      // here and i below; columns_ and kinds_ keep the same length and order.
      columns_.push_back(probe.ColNames().Strings(i - 1));
      kinds_.push_back(MariaDbColumnKind(probe.ColSqlType(i)));
      if (i > 1) names += ", ";
      names += QuoteIdentifier(columns_.back(), dialect.Identifiers);
    }
    probe.Close();
    // head_ ends with a space after VALUES, so row texts follow it directly; every statement text
    // restarts from it.
    head_ = "INSERT INTO " + table + " (" + names + ") VALUES ";
    // The closed probe is reused for the settings query; statementBytes_ and quoting_ keep their
    // defaults if that query returns no row.
    ReadServerSettings(probe);
  }

  void ReadServerSettings(THstmt& statement) {
    statement.SetSQL("SELECT @@max_allowed_packet, @@sql_mode");
    statement.Execute();
    if (statement.FetchNext()) {
      const std::string packet = statement.ColString(1);
      // An empty answer counts as a limit of 0, which the next line turns into the floor. Example:
      // 16777216 gives min(4194304, 16776192) = 4194304; 65536 gives 64512; 1500 is not above
      // 2048, so 1024.
      const std::size_t limit = packet.empty() ? 0 : std::stoull(packet);
      statementBytes_ = limit > 2 * kPacketOverhead
                            ? std::min(kMostStatementBytes, limit - kPacketOverhead)
                            : kPacketOverhead;
      // Backslashes are doubled in quoted text unless sql_mode, compared in upper case, names
      // NO_BACKSLASH_ESCAPES.
      quoting_.backslashEscapes =
          UpperCase(statement.ColString(2)).find("NO_BACKSLASH_ESCAPES") == std::string::npos;
    }
    statement.Close();
  }

  // The literals of one record, "(...)", or false when a value has none.
  bool RowText(const TRecordValues& record, std::string& out) const {
    out.push_back('(');
    for (std::size_t c = 0; c < kinds_.size(); ++c) {
      if (c > 0) out.push_back(',');
      // A record shorter than the table gets NULL for its missing columns; extra values are
      // ignored because the loop runs over kinds_.
      const Variant value = c < record.Values.size() ? record.Values[c] : Variant::Null();
      // On false, out holds a partial row; Send clears row_ before each record, so the fragment is
      // never appended to a statement.
      if (!HasMariaDbLiteral(value, kinds_[c])) return false;
      AppendMariaDbLiteral(out, value, kinds_[c], quoting_);
    }
    out.push_back(')');
    return true;
  }

  void Send(std::vector<TRecordValues>& batch) {
    std::size_t first = 0;  // the first record of the statement being built
    statement_text_.assign(head_);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      row_.clear();
      // The record has no exact literal, or together with head_ it would pass the limit on its
      // own. What was gathered goes first, then this record alone by parameters, keeping batch
      // order, and the next statement starts after it.
      if (!RowText(batch[i], row_) || head_.size() + row_.size() > statementBytes_) {
        SendStatement(batch, first, i);
        SendByParameters(batch, i, i + 1);
        first = i + 1;
        continue;
      }
      // The 1 is the joining comma. Example: limit 64512, head_ 100 bytes, rows of 30000 bytes:
      // row 0 makes 30100, row 1 makes 60101, row 2 would make 90102, so rows 0 and 1 are sent and
      // row 2 starts the next statement.
      if (statement_text_.size() + 1 + row_.size() > statementBytes_) {
        SendStatement(batch, first, i);
        // SendStatement has reset statement_text_ to head_, so the current row becomes the first
        // of the new statement, without a leading comma.
        first = i;
      }
      if (i > first) statement_text_.push_back(',');
      statement_text_.append(row_);
    }
    // Sends whatever remains; an empty range only resets the text.
    SendStatement(batch, first, batch.size());
  }

  // Sends records [first, end) of `batch`, whose row texts the statement holds.
  void SendStatement(std::vector<TRecordValues>& batch, std::size_t first, std::size_t end) {
    // An empty range, as when Send flushes before its first record, executes nothing.
    if (end > first) {
      bool taken = true;
      try {
        statement_.SetHdbc(&dbc_);
        statement_.SetSQL(statement_text_);
        statement_.Execute();
      } catch (const std::exception& e) {
        // Errors that EndsTheTable picks out propagate; any other refusal means the server kept
        // none of the statement's rows.
        if (EndsTheTable(e)) throw;
        taken = false;
      }
      if (taken) {
        // One Arrived per record, counted only once the whole statement is known to be stored.
        for (std::size_t i = first; i < end; ++i) owner_.Arrived();
        // Read before the statement is closed, which may begin a new exchange.
        TellWarnings(batch, first, end);
      }
      // Closed before the fallback, which runs its own statements on the same connection.
      statement_.Close();
      if (!taken) {
        // Resending by parameters lets TOdbcBatchInsert report each refused record on its own
        // while the rest arrive.
        SendByParameters(batch, first, end);
      }
    }
    // Reset in every case, so the next statement starts from head_.
    statement_text_.assign(head_);
  }

  // What the server changed with a warning only (strict mode leaves a rounded decimal, a
  // non-transactional table's changed value) is written down with the record its row names.
  void TellWarnings(const std::vector<TRecordValues>& batch, std::size_t first, std::size_t end) {
    std::vector<TMariaDbWarning> warnings;
    try {
      warnings = ReadMariaDbWarnings(dbc_);
    } catch (const std::exception& e) {
      if (EndsTheTable(e)) throw;
      // A failure to read the warnings is reported once, with no record text, and the rows stay
      // counted as arrived.
      owner_.Altered(std::string("opozoril strežnika ni bilo mogoče prebrati: ") + e.what(), "");
      return;
    }
    for (const TMariaDbWarning& warning : warnings) {
      // Warning rows count from 1 within the statement. Example: first = 40 and Row 3 give
      // batch[42].
      const std::size_t row = first + static_cast<std::size_t>(warning.Row) - 1;
      // A warning that names no row, or a row outside this statement, is reported without record
      // text.
      if (warning.Row < 1 || row >= end)
        owner_.Altered(AlteredValueMessage(warning), "");
      else if (ChangesTheRecord(warning, batch[row], columns_))
        owner_.Altered(AlteredValueMessage(warning), SentRecordText(batch[row]));
    }
  }

  void SendByParameters(std::vector<TRecordValues>& batch, std::size_t first, std::size_t end) {
    // Built on first need and kept for the sink's life, so its prepared statements are reused
    // across batches.
    if (!inserts_) {
      inserts_ = std::make_unique<TOdbcBatchInsert>(dbc_, tableName_, dialect_, kInsertRows);
      // The callbacks forward to the owner, so records sent by parameters are counted and reported
      // just like literal ones.
      inserts_->OnArrived = [this] { owner_.Arrived(); };
      inserts_->OnRefused = [this](const std::string& message, const std::string& text) {
        owner_.Refused(message, text);
      };
      inserts_->OnAltered = [this](const std::string& message, const std::string& text) {
        owner_.Altered(message, text);
      };
    }
    for (std::size_t i = first; i < end; ++i) inserts_->Write(batch[i]);
    // Flushed at once, so these records are stored before Send builds the next literal statement,
    // keeping batch order.
    inserts_->Flush();
  }

  TMariaDbInsertSink& owner_;
  THdbc& dbc_;
  std::string tableName_;
  TDialect dialect_;
  std::vector<std::string> columns_;
  std::vector<TMariaDbColumnKind> kinds_;
  std::string head_;
  // Until ReadServerSettings fills it in, a statement may take only the floor of 1024 bytes.
  std::size_t statementBytes_ = kPacketOverhead;
  TMariaDbQuoting quoting_;
  THstmt statement_;
  std::string statement_text_;
  std::string row_;
  std::unique_ptr<TOdbcBatchInsert> inserts_;
};

// The base is built before impl_, and Impl only stores the reference to *this. The probe and
// settings queries run here, so a table that cannot be read makes construction fail.
TMariaDbInsertSink::TMariaDbInsertSink(THdbc& dbc, const std::string& tableName,
                                       const TDialect& dialect)
    : TBufferedRecordSink(kBatchRows, kMostStatementBytes),
      impl_(std::make_unique<Impl>(*this, dbc, tableName, dialect)) {}

TMariaDbInsertSink::~TMariaDbInsertSink() = default;

const std::vector<std::string>& TMariaDbInsertSink::Columns() const { return impl_->columns_; }

std::size_t TMariaDbInsertSink::StatementBytes() const { return impl_->statementBytes_; }

void TMariaDbInsertSink::SendBatch(std::vector<TRecordValues>& batch) { impl_->Send(batch); }

}  // namespace selvane
