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

  bool HasCopyTexts(const std::vector<TRecordValues>& batch) const {
    for (const TRecordValues& record : batch)
      for (std::size_t c = 0; c < record.Values.size() && c < kinds_.size(); ++c)
        if (!HasCopyText(record.Values[c], kinds_[c])) return false;
    return true;
  }

  void Send(std::vector<TRecordValues>& batch) {
    if (!HasCopyTexts(batch)) {
      SendByInserts(batch);
      return;
    }
    pg_.Begin();
    pg_.Exec("SAVEPOINT selvane_batch");
    if (Copy(batch)) {
      pg_.Exec("RELEASE SAVEPOINT selvane_batch");
      for (std::size_t i = 0; i < batch.size(); ++i) owner_.Arrived();
      return;
    }
    // Still usable after a refusal; a failure here means the connection itself is gone.
    pg_.Exec("ROLLBACK TO SAVEPOINT selvane_batch");
    pg_.Commit();
    SendByInserts(batch);
  }

  // True when the server took the whole batch, false when it refused it; raises when the
  // connection fails.
  bool Copy(const std::vector<TRecordValues>& batch) {
    TPgResult start(PQexec(pg_.Get(), copy_.c_str()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
      if (PQstatus(pg_.Get()) != CONNECTION_OK) throw EDatabaseError(pg_.Message());
      return false;
    }
    std::string chunk;
    chunk.reserve(kChunkBytes + 4096);
    const std::size_t width = kinds_.size();
    for (const TRecordValues& record : batch) {
      for (std::size_t c = 0; c < width; ++c) {
        if (c > 0) chunk.push_back('\t');
        if (c < record.Values.size())
          AppendCopyText(chunk, record.Values[c], kinds_[c]);
        else
          chunk.append("\\N");
      }
      chunk.push_back('\n');
      if (chunk.size() >= kChunkBytes) {
        Put(chunk);
        chunk.clear();
      }
    }
    if (!chunk.empty()) Put(chunk);
    if (PQputCopyEnd(pg_.Get(), nullptr) != 1) throw EDatabaseError(pg_.Message());
    bool taken = true;
    while (TPgResult result{PQgetResult(pg_.Get())})
      if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) taken = false;
    if (PQstatus(pg_.Get()) != CONNECTION_OK) throw EDatabaseError(pg_.Message());
    return taken;
  }

  void Put(const std::string& chunk) {
    if (PQputCopyData(pg_.Get(), chunk.data(), static_cast<int>(chunk.size())) != 1)
      throw EDatabaseError(pg_.Message());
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
};

TPostgresCopySink::TPostgresCopySink(TPostgresConnection& pg, THdbc& dbc,
                                     const std::string& tableName, TDatabaseKind kind)
    : TBufferedRecordSink(kBatchRows, kBatchBytes),
      impl_(std::make_unique<Impl>(*this, pg, dbc, tableName, kind)) {}

TPostgresCopySink::~TPostgresCopySink() = default;

const std::vector<std::string>& TPostgresCopySink::Columns() const { return impl_->columns_; }

void TPostgresCopySink::SendBatch(std::vector<TRecordValues>& batch) { impl_->Send(batch); }

}  // namespace selvane
