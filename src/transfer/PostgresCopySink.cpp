#include "transfer/PostgresCopySink.h"

#include <libpq-fe.h>

#include <exception>

#include "core/Exception.h"
#include "odbc/Dbc.h"
#include "transfer/Identifier.h"
#include "transfer/OdbcBatchInsert.h"
#include "transfer/PostgresConnection.h"
#include "transfer/PostgresCopyText.h"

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
       TDatabaseKind kind)
      : owner_(owner), pg_(pg), dbc_(dbc), tableName_(tableName), kind_(kind) {
    const std::string table = QuoteIdentifier(tableName, kind);
    TPgResult shape(PQexec(pg_.Get(), ("SELECT * FROM " + table + " LIMIT 0").c_str()));
    if (!shape || PQresultStatus(shape.get()) != PGRES_TUPLES_OK)
      throw EDatabaseError(pg_.Message());
    std::string names;
    for (int i = 0; i < PQnfields(shape.get()); ++i) {
      columns_.emplace_back(PQfname(shape.get(), i));
      kinds_.push_back(PgColumnKind(PQftype(shape.get(), i)));
      if (i > 0) names += ", ";
      names += QuotedColumn(columns_.back());
    }
    copy_ = "COPY " + table + " (" + names + ") FROM STDIN";
  }

  bool HasCopyTexts(const TRecordValues& record) const {
    for (std::size_t c = 0; c < record.Values.size() && c < kinds_.size(); ++c)
      if (!HasCopyText(record.Values[c], kinds_[c])) return false;
    return true;
  }

  // Each record goes into the batch's COPY as it is written, so that the server reads it
  // while the next is read here.
  void Held(const TRecordValues& record) {
    if (!broken_.empty()) throw EDatabaseError(broken_);
    if (byInserts_) return;
    try {
      if (!streaming_ && !StartCopy()) {
        byInserts_ = true;
        return;
      }
      if (!HasCopyTexts(record)) {
        EndCopy("a value without COPY text");
        byInserts_ = true;
        return;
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
    } catch (const EDatabaseError& e) {
      broken_ = e.what();
      throw;
    }
  }

  void Send(std::vector<TRecordValues>& batch) {
    if (!broken_.empty()) throw EDatabaseError(broken_);
    const bool copied = streaming_ && EndCopy(nullptr);
    const bool byInserts = byInserts_ || !copied;
    byInserts_ = false;
    if (!byInserts) {
      pg_.Exec("RELEASE SAVEPOINT selvane_batch");
      for (std::size_t i = 0; i < batch.size(); ++i) owner_.Arrived();
      return;
    }
    // Each connection would wait for the other's open rows (a key refused for a row of an
    // earlier batch), and this program waits for both: what COPY brought is committed first.
    pg_.Commit();
    SendByInserts(batch);
  }

  // Begins the batch's COPY behind a savepoint; false when the server will not take one.
  bool StartCopy() {
    pg_.Begin();
    pg_.Exec("SAVEPOINT selvane_batch");
    TPgResult start(PQexec(pg_.Get(), copy_.c_str()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
      if (PQstatus(pg_.Get()) != CONNECTION_OK) throw EDatabaseError(pg_.Message());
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
    if (PQputCopyEnd(pg_.Get(), abandon) != 1) throw EDatabaseError(pg_.Message());
    bool taken = abandon == nullptr;
    while (TPgResult result{PQgetResult(pg_.Get())})
      if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) taken = false;
    if (PQstatus(pg_.Get()) != CONNECTION_OK) throw EDatabaseError(pg_.Message());
    if (!taken) pg_.Exec("ROLLBACK TO SAVEPOINT selvane_batch");
    return taken;
  }

  void Put() {
    if (PQputCopyData(pg_.Get(), chunk_.data(), static_cast<int>(chunk_.size())) != 1)
      throw EDatabaseError(pg_.Message());
    chunk_.clear();
  }

  void SendByInserts(std::vector<TRecordValues>& batch) {
    if (!inserts_) {
      inserts_ = std::make_unique<TOdbcBatchInsert>(dbc_, tableName_, kind_, kInsertRows);
      inserts_->OnArrived = [this] { owner_.Arrived(); };
      inserts_->OnRefused = [this](const std::string& message, const std::string& text) {
        owner_.Refused(message, text);
      };
    }
    for (const TRecordValues& record : batch) inserts_->Write(record);
    inserts_->Flush();
    dbc_.Commit();
  }

  TPostgresCopySink& owner_;
  TPostgresConnection& pg_;
  THdbc& dbc_;
  std::string tableName_;
  TDatabaseKind kind_;
  std::vector<std::string> columns_;
  std::vector<TPgColumnKind> kinds_;
  std::string copy_;
  std::unique_ptr<TOdbcBatchInsert> inserts_;
  // The current batch: its COPY is open, or it goes by INSERTs.
  bool streaming_ = false;
  bool byInserts_ = false;
  std::string chunk_;
  // Why the connection can no longer be used.
  std::string broken_;
};

TPostgresCopySink::TPostgresCopySink(TPostgresConnection& pg, THdbc& dbc,
                                     const std::string& tableName, TDatabaseKind kind)
    : TBufferedRecordSink(kBatchRows, kBatchBytes),
      impl_(std::make_unique<Impl>(*this, pg, dbc, tableName, kind)) {}

TPostgresCopySink::~TPostgresCopySink() = default;

const std::vector<std::string>& TPostgresCopySink::Columns() const { return impl_->columns_; }

void TPostgresCopySink::Held(const TRecordValues& record) { impl_->Held(record); }

void TPostgresCopySink::SendBatch(std::vector<TRecordValues>& batch) { impl_->Send(batch); }

}  // namespace selvane
