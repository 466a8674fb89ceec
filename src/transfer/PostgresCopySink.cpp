#include "transfer/PostgresCopySink.h"

#include <exception>

#include "core/Exception.h"
#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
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
  Impl(TPostgresCopySink& owner, THdbc& dbc, const std::string& tableName, TDatabaseKind kind)
      : owner_(owner),
        dbc_(dbc),
        tableName_(tableName),
        kind_(kind),
        conn_(ConnectPostgres(ServerLogin(dbc))) {
    const std::string table = QuoteIdentifier(tableName, kind);
    TPgResult shape(PQexec(conn_.get(), ("SELECT * FROM " + table + " LIMIT 0").c_str()));
    if (!shape || PQresultStatus(shape.get()) != PGRES_TUPLES_OK)
      throw EDatabaseError(PostgresMessage(conn_.get()));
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
    if (!inTransaction_) {
      ExecPostgres(conn_.get(), "BEGIN");
      inTransaction_ = true;
    }
    ExecPostgres(conn_.get(), "SAVEPOINT selvane_batch");
    if (Copy(batch)) {
      ExecPostgres(conn_.get(), "RELEASE SAVEPOINT selvane_batch");
      for (std::size_t i = 0; i < batch.size(); ++i) owner_.Arrived();
      return;
    }
    // Still usable after a refusal; a failure here means the connection itself is gone.
    ExecPostgres(conn_.get(), "ROLLBACK TO SAVEPOINT selvane_batch");
    Commit();
    SendByInserts(batch);
  }

  // True when the server took the whole batch, false when it refused it; raises when the
  // connection fails.
  bool Copy(const std::vector<TRecordValues>& batch) {
    TPgResult start(PQexec(conn_.get(), copy_.c_str()));
    if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
      if (PQstatus(conn_.get()) != CONNECTION_OK)
        throw EDatabaseError(PostgresMessage(conn_.get()));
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
    if (PQputCopyEnd(conn_.get(), nullptr) != 1) throw EDatabaseError(PostgresMessage(conn_.get()));
    bool taken = true;
    while (TPgResult result{PQgetResult(conn_.get())})
      if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) taken = false;
    if (PQstatus(conn_.get()) != CONNECTION_OK) throw EDatabaseError(PostgresMessage(conn_.get()));
    return taken;
  }

  void Put(const std::string& chunk) {
    if (PQputCopyData(conn_.get(), chunk.data(), static_cast<int>(chunk.size())) != 1)
      throw EDatabaseError(PostgresMessage(conn_.get()));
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

  void Commit() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    ExecPostgres(conn_.get(), "COMMIT");
  }

  TPostgresCopySink& owner_;
  THdbc& dbc_;
  std::string tableName_;
  TDatabaseKind kind_;
  TPgConn conn_;
  std::vector<std::string> columns_;
  std::vector<TPgColumnKind> kinds_;
  std::string copy_;
  bool inTransaction_ = false;
  std::unique_ptr<TOdbcBatchInsert> inserts_;
};

TPostgresCopySink::TPostgresCopySink(THdbc& dbc, const std::string& tableName, TDatabaseKind kind)
    : TBufferedRecordSink(kBatchRows, kBatchBytes),
      impl_(std::make_unique<Impl>(*this, dbc, tableName, kind)) {}

TPostgresCopySink::~TPostgresCopySink() = default;

const std::vector<std::string>& TPostgresCopySink::Columns() const { return impl_->columns_; }

void TPostgresCopySink::Commit() { impl_->Commit(); }

void TPostgresCopySink::SendBatch(std::vector<TRecordValues>& batch) { impl_->Send(batch); }

}  // namespace selvane
