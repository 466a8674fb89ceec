#include "transfer/ends/OdbcDestinationEnd.h"

#include <exception>

#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/dialects/Identifier.h"
#include "transfer/ends/OdbcSource.h"
#include "transfer/schema/StructureCopy.h"
#include "transfer/sinks/OdbcBatchInsert.h"
#include "transfer/sinks/OdbcBulkLoad.h"

namespace selvane {

TOdbcDestinationEnd::TOdbcDestinationEnd(TDatabaseKind kind, std::string name, THdbc* connection,
                                         THstmt& ddlStatement, TwwOEDataSet& readBack,
                                         int batchRows)
    : TDestinationEnd(kind, std::move(name)),
      connection_(connection),
      ddlStatement_(ddlStatement),
      readBack_(readBack),
      batchRows_(batchRows) {}

TOdbcDestinationEnd::~TOdbcDestinationEnd() = default;

bool TOdbcDestinationEnd::Open(const TTransferHooks& hooks, bool byName) {
  SetDialect(DialectOfKind(Kind()));
  if (connection_ == nullptr || !hooks.ConnectDataSource ||
      !hooks.ConnectDataSource(*connection_, Name(), byName))
    return false;
  // Once per connection: a company run connects each company anew, maybe to another server.
  try {
    SetDialect(DialectOfConnection(*connection_));
  } catch (const std::exception&) {
    // A driver that cannot say keeps the SQL Server dialect the kind has always had.
  }
  if (hooks.OnDestinationDialect) hooks.OnDestinationDialect(Dialect());
  bulk_ = std::make_unique<TOdbcBulkLoad>(*connection_, batchRows_);
  return true;
}

void TOdbcDestinationEnd::Close() {
  bulk_.reset();
  if (connection_ == nullptr) return;
  try {
    connection_->Disconnect();
  } catch (const std::exception&) {
  }
}

std::optional<std::string> TOdbcDestinationEnd::Execute(const std::string& sql) {
  return ExecuteOdbcDdl(ddlStatement_, *connection_, sql);
}

std::optional<std::string> TOdbcDestinationEnd::CreateTable(const std::string&,
                                                            const std::string& sql) {
  return Execute(sql);
}

TDataSet& TOdbcDestinationEnd::ReadBack(const std::string& tableName) {
  // Named as its CREATE TABLE named it.
  return OpenOdbcTable(readBack_, *connection_, QuoteIdentifier(tableName, Dialect().Identifiers));
}

void TOdbcDestinationEnd::CloseReadBack() { CloseOdbcSource(readBack_); }

std::unique_ptr<TRecordSink> TOdbcDestinationEnd::OpenSink(const std::string& tableName) {
  if (bulk_) return bulk_->OpenSink(tableName, Dialect());
  return std::make_unique<TOdbcBatchInsert>(*connection_, tableName, Dialect(), batchRows_);
}

std::optional<std::int64_t> TOdbcDestinationEnd::ReadInteger(const std::string& sql) {
  if (ddlStatement_.hDbc() != connection_) ddlStatement_.SetHdbc(connection_);
  struct CloseAtEnd {
    THstmt& statement;
    ~CloseAtEnd() {
      try {
        statement.Close();
      } catch (const std::exception&) {
      }
    }
  } closeAtEnd{ddlStatement_};
  ddlStatement_.SetSQL(sql);
  ddlStatement_.Execute();
  if (!ddlStatement_.FetchNext() || ddlStatement_.ColNull(1)) return std::nullopt;
  const std::string text = ddlStatement_.ColString(1);
  if (text.empty()) return std::nullopt;
  return std::stoll(text);
}

void TOdbcDestinationEnd::Begin() { connection_->StartTransaction(); }

void TOdbcDestinationEnd::Commit() {
  // What arrived by the bulk path's own connection first, then the ODBC connection's share.
  if (bulk_) bulk_->Commit();
  try {
    connection_->Commit();
  } catch (const std::exception&) {
    EndFailedTransaction();
    throw;
  }
  connection_->EndTransaction();
}

// SQLite gives the whole transaction up on its own when its disk is full or a write fails,
// while its driver still counts one open: every statement after would be kept by SQLite at
// once, and the driver could neither commit, nor roll back, nor disconnect again. What SQLite
// may still hold of the failed transaction is given up (the run counts it as lost); then a
// transaction begun by hand gives the driver the one it counts, empty, to end, and the next
// table starts in a transaction of its own.
void TOdbcDestinationEnd::EndFailedTransaction() {
  if (Dialect().Kind != TDialectKind::Sqlite) return;
  Execute("ROLLBACK");
  Execute("BEGIN");
  try {
    connection_->EndTransaction();
  } catch (const std::exception&) {
    // The commit's failure is the one told; this one only fails to tidy up after it.
  }
}

// The batch insert holds its statement; once it is gone nothing of the table is left open but
// a transaction of the bulk path a failure kept from its commit, which is given up.
void TOdbcDestinationEnd::CloseTable() {
  if (bulk_) bulk_->EndTable();
}

TEndIdentity TOdbcDestinationEnd::Identity() { return OdbcIdentity(*connection_); }

std::string TOdbcDestinationEnd::ServerIdentity() { return selvane::ServerIdentity(*connection_); }

}  // namespace selvane
