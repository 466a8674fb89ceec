#include "transfer/OdbcDestinationEnd.h"

#include <exception>

#include "odbc/Dbc.h"
#include "transfer/OdbcBatchInsert.h"
#include "transfer/OdbcBulkLoad.h"
#include "transfer/OdbcSource.h"
#include "transfer/StructureCopy.h"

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
  const bool open = connection_ != nullptr && hooks.ConnectDataSource &&
                    hooks.ConnectDataSource(*connection_, Name(), byName);
  if (open) bulk_ = std::make_unique<TOdbcBulkLoad>(*connection_, batchRows_);
  return open;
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
  return OpenOdbcSource(readBack_, *connection_, tableName);
}

void TOdbcDestinationEnd::CloseReadBack() { CloseOdbcSource(readBack_); }

std::unique_ptr<TRecordSink> TOdbcDestinationEnd::OpenSink(const std::string& tableName) {
  if (bulk_) return bulk_->OpenSink(tableName, Kind());
  return std::make_unique<TOdbcBatchInsert>(*connection_, tableName, Kind(), batchRows_);
}

void TOdbcDestinationEnd::Begin() { connection_->StartTransaction(); }

void TOdbcDestinationEnd::Commit() {
  // What arrived by the bulk path's own connection first, then the ODBC connection's share.
  if (bulk_) bulk_->Commit();
  connection_->Commit();
  connection_->EndTransaction();
}

// The batch insert holds its statement; once it is gone nothing of the table is left open but
// a transaction of the bulk path a failure kept from its commit, which is given up.
void TOdbcDestinationEnd::CloseTable() {
  if (bulk_) bulk_->EndTable();
}

}  // namespace selvane
