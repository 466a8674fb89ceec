#include "transfer/sinks/PostgresCopySink.h"

#include <libpq-fe.h>

#include <array>
#include <cstdlib>
#include <exception>

#include "core/ConnectionLost.h"
#include "core/Exception.h"
#include "odbc/Dbc.h"
#include "transfer/dialects/Identifier.h"
#include "transfer/sinks/OdbcBatchInsert.h"
#include "transfer/sinks/PostgresConnection.h"
#include "transfer/sinks/PostgresCopyText.h"
#include "transfer/sinks/PostgresSessionMatch.h"
#include "transfer/sinks/SentRecordText.h"

namespace selvane {

namespace {

// A refused batch is sent again by INSERTs, so a batch is as large as pays for its COPY and
// no larger.
constexpr std::size_t kBatchRows = 10000;
constexpr std::size_t kBatchBytes = 8u << 20;
// What libpq is handed at once while a batch streams.
constexpr std::size_t kChunkBytes = 256u << 10;
constexpr int kInsertRows = 1000;

// Column names exactly as the server reported them.
std::string QuotedColumn(const std::string& name) {
  std::string text = "\"";
  for (const char c : name) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + "\"";
}

}  // namespace

class TPostgresCopySink::Impl {
 public:
  Impl(TPostgresCopySink& owner, TPostgresConnection& pg, THdbc& dbc, const std::string& tableName,
       const TDialect& dialect)
      : owner_(owner), pg_(pg), dbc_(dbc), tableName_(tableName), dialect_(dialect) {
    const std::string table = QuoteIdentifier(tableName, dialect.Identifiers);
    MatchOdbcSession(pg_, dbc_, table);
    TPgResult shape(PQexec(pg_.Get(), ("SELECT * FROM " + table + " LIMIT 0").c_str()));
    if (!shape || PQresultStatus(shape.get()) != PGRES_TUPLES_OK) pg_.Fail();
    std::string names;
    for (int i = 0; i < PQnfields(shape.get()); ++i) {
      columns_.emplace_back(PQfname(shape.get(), i));
      kinds_.push_back(PgColumnKind(PQftype(shape.get(), i)));
      if (i > 0) names += ", ";
      names += QuotedColumn(columns_.back());
    }
    copy_ = "COPY " + table + " (" + names + ") FROM STDIN";
    // COPY passes a table's rules by, which an INSERT obeys (one that does nothing instead,
    // or writes elsewhere): such a table goes by INSERTs, one record at a time so that each
    // one a rule discards is named.
    TPgResult rules(PQexecParams(pg_.Get(),
                                 "SELECT count(*) FROM pg_rewrite WHERE ev_class = "
                                 "CAST(CAST($1 AS regclass) AS oid) AND ev_type = '3'",
                                 1, nullptr, std::array<const char*, 1>{table.c_str()}.data(),
                                 nullptr, nullptr, 0));
    if (!rules || PQresultStatus(rules.get()) != PGRES_TUPLES_OK) pg_.Fail();
    oneByOne_ = std::string(PQgetvalue(rules.get(), 0, 0)) != "0";
  }

  bool HasCopyTexts(const TRecordValues& record) const {
    for (std::size_t c = 0; c < record.Values.size() && c < kinds_.size(); ++c)
      if (!HasCopyText(record.Values[c], kinds_[c])) return false;
    return true;
  }

  // Each record goes into the batch's COPY as it is written, so that the server reads it
  // while the next is read here.
  bool Held(const TRecordValues& record) {
    if (broken_) std::rethrow_exception(broken_);
    // Refused before it joins the batch, so that it neither fails the batch's COPY nor
    // arrives cut by the INSERT that would take over.
    if (const auto refusal = TextRefusal(record, columns_, dialect_)) {
      owner_.Refused(*refusal, SentRecordText(record));
      return false;
    }
    if (byInserts_ || oneByOne_) return true;
    try {
      if (!streaming_ && !StartCopy()) {
        byInserts_ = true;
        return true;
      }
      if (!HasCopyTexts(record)) {
        EndCopy("a value without COPY text");
        byInserts_ = true;
        return true;
      }
      const std::size_t width = kinds_.size();
      for (std::size_t c = 0; c < width; ++c) {
        if (c > 0) chunk_.push_back('\t');
        if (c < record.Values.size())
          AppendCopyText(chunk_, record.Values[c], kinds_[c]);
        else
          chunk_.append("\\N");
      }
      chunk_.push_back('\n');
      if (chunk_.size() >= kChunkBytes) Put();
      return true;
    } catch (const EDatabaseError&) {
      // Raised again as it is: a lost connection must still read as one where the copy
      // decides whether to go on.
      broken_ = std::current_exception();
      throw;
    }
  }

  void Send(std::vector<TRecordValues>& batch) {
    if (broken_) std::rethrow_exception(broken_);
    bool copied = streaming_ && EndCopy(nullptr);
    if (copied && copiedRows_ != static_cast<long long>(batch.size())) {
      // The server stored fewer rows than it was sent (a trigger returning nothing): the batch
      // goes again by INSERTs, one record at a time, so that each discarded one is named and
      // the count is what the table holds.
      pg_.Exec("ROLLBACK TO SAVEPOINT selvane_batch");
      copied = false;
      oneByOne_ = true;
    }
    const bool byInserts = byInserts_ || oneByOne_ || !copied;
    byInserts_ = false;
    if (!byInserts) {
      pg_.Exec("RELEASE SAVEPOINT selvane_batch");
      for (std::size_t i = 0; i < batch.size(); ++i) owner_.Arrived();
      uncommittedCopies_ += static_cast<std::int32_t>(batch.size());
      return;
    }
    // Each connection would wait for the other's open rows (a key refused for a row of an
    // earlier batch), and this program waits for both: what COPY brought is committed first.
    pg_.Commit();
    committed_ += uncommittedCopies_;
    uncommittedCopies_ = 0;
    commitsSeen_ = pg_.Commits();
    SendByInserts(batch);
  }

  std::int32_t CommittedArrivals() const {
    // The run's own commit may have made the last COPY batches permanent before it failed on
    // the ODBC connection.
    return committed_ + (pg_.Commits() != commitsSeen_ ? uncommittedCopies_ : 0);
  }

  // Begins the batch's COPY behind a savepoint; false when the server will not take one.
  bool StartCopy() {
    pg_.Begin();
    pg_.Exec("SAVEPOINT selvane_batch");
    TPgResult start(PQexec(pg_.Get(), copy_.c_str()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
      if (PQstatus(pg_.Get()) != CONNECTION_OK) pg_.Fail();
      pg_.Exec("ROLLBACK TO SAVEPOINT selvane_batch");
      return false;
    }
    streaming_ = true;
    return true;
  }

  // Ends the batch's COPY, giving it up with `abandon` as the reason when not null. True when
  // the server took the whole batch; otherwise it is rolled back to its savepoint. Raises when
  // the connection fails.
  bool EndCopy(const char* abandon) {
    streaming_ = false;
    if (abandon == nullptr && !chunk_.empty()) Put();
    chunk_.clear();
    if (PQputCopyEnd(pg_.Get(), abandon) != 1) pg_.Fail();
    bool taken = abandon == nullptr;
    copiedRows_ = -1;
    while (TPgResult result{PQgetResult(pg_.Get())}) {
      if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        taken = false;
      else
        copiedRows_ = std::atoll(PQcmdTuples(result.get()));
    }
    if (PQstatus(pg_.Get()) != CONNECTION_OK) pg_.Fail();
    if (!taken) pg_.Exec("ROLLBACK TO SAVEPOINT selvane_batch");
    return taken;
  }

  void Put() {
    if (PQputCopyData(pg_.Get(), chunk_.data(), static_cast<int>(chunk_.size())) != 1) pg_.Fail();
    chunk_.clear();
  }

  void SendByInserts(std::vector<TRecordValues>& batch) {
    if (!inserts_) {
      inserts_ = std::make_unique<TOdbcBatchInsert>(dbc_, tableName_, dialect_, kInsertRows);
      inserts_->OnArrived = [this] {
        owner_.Arrived();
        ++uncommittedInserts_;
      };
      inserts_->OnRefused = [this](const std::string& message, const std::string& text) {
        owner_.Refused(message, text);
      };
    }
    if (oneByOne_) inserts_->SendOneByOne();
    for (const TRecordValues& record : batch) inserts_->Write(record);
    inserts_->Flush();
    dbc_.Commit();
    committed_ += uncommittedInserts_;
    uncommittedInserts_ = 0;
  }

  TPostgresCopySink& owner_;
  TPostgresConnection& pg_;
  THdbc& dbc_;
  std::string tableName_;
  TDialect dialect_;
  std::vector<std::string> columns_;
  std::vector<TPgColumnKind> kinds_;
  std::string copy_;
  std::unique_ptr<TOdbcBatchInsert> inserts_;
  // The current batch: its COPY is open, or it goes by INSERTs.
  bool streaming_ = false;
  bool byInserts_ = false;
  // Every record goes by an INSERT of its own: the table discards rows (a rule, a trigger).
  bool oneByOne_ = false;
  // The rows the server said the batch's COPY stored.
  long long copiedRows_ = -1;
  std::string chunk_;
  // Why the connection can no longer be used.
  std::exception_ptr broken_;
  // Records told as arrived: made permanent by this sink's own commits, or still waiting in
  // the libpq transaction (COPY) or the ODBC one (INSERTs).
  std::int32_t committed_ = 0;
  std::int32_t uncommittedCopies_ = 0;
  std::int32_t uncommittedInserts_ = 0;
  // The libpq connection's commits as this sink last saw them: one more is the run's.
  std::uint64_t commitsSeen_ = pg_.Commits();
};

TPostgresCopySink::TPostgresCopySink(TPostgresConnection& pg, THdbc& dbc,
                                     const std::string& tableName, const TDialect& dialect)
    : TBufferedRecordSink(kBatchRows, kBatchBytes),
      impl_(std::make_unique<Impl>(*this, pg, dbc, tableName, dialect)) {}

TPostgresCopySink::~TPostgresCopySink() = default;

const std::vector<std::string>& TPostgresCopySink::Columns() const { return impl_->columns_; }

bool TPostgresCopySink::Held(const TRecordValues& record) { return impl_->Held(record); }

void TPostgresCopySink::SendBatch(std::vector<TRecordValues>& batch) { impl_->Send(batch); }

std::int32_t TPostgresCopySink::CommittedArrivals() const { return impl_->CommittedArrivals(); }

}  // namespace selvane
