#pragma once

// A destination end over an ODBC connection: DDL through one statement, records sent by the
// fastest way the destination has (TOdbcBulkLoad: COPY into PostgreSQL) or in batches of
// INSERTs (TOdbcBatchInsert), inside a transaction of the connection, and read back through
// one ODBC data set. A refused CREATE gives the ODBC message.
//
// Once connected, the end takes its dialect from what the driver says (DialectOfConnection):
// the CREATE and DROP texts, the quoting of names and the binding of long values follow it. A
// destination with a faster way in derives from this end and overrides OpenSink, choosing by
// Dialect().Kind.

#include <memory>

#include "transfer/ends/DestinationEnd.h"

namespace selvane {

class THdbc;
class THstmt;
class TOdbcBulkLoad;
class TwwOEDataSet;

class TOdbcDestinationEnd : public TDestinationEnd {
 public:
  // `connection` may be null: the end then does not open. `batchRows` is the most records one
  // INSERT carries.
  TOdbcDestinationEnd(TDatabaseKind kind, std::string name, THdbc* connection, THstmt& ddlStatement,
                      TwwOEDataSet& readBack, int batchRows);
  ~TOdbcDestinationEnd() override;

  bool Open(const TTransferHooks& hooks, bool byName) override;
  void Close() override;
  TEndIdentity Identity() override;
  std::string ServerIdentity() override;
  std::optional<std::string> CreateTable(const std::string& tableName,
                                         const std::string& sql) override;
  std::unique_ptr<TRecordSink> OpenSink(const std::string& tableName) override;
  TDataSet& ReadBack(const std::string& tableName) override;
  void CloseReadBack() override;
  void Begin() override;
  void Commit() override;
  void CloseTable() override;
  std::optional<std::int64_t> ReadInteger(const std::string& sql) override;

 protected:
  std::optional<std::string> Execute(const std::string& sql) override;
  THdbc& Connection() { return *connection_; }
  int BatchRows() const { return batchRows_; }

 private:
  // After a commit that failed: the driver and the database agree again that no transaction
  // is open.
  void EndFailedTransaction();

  THdbc* connection_;
  THstmt& ddlStatement_;
  TwwOEDataSet& readBack_;
  int batchRows_;
  // The fastest way in that the connected destination has (COPY into PostgreSQL); made when
  // the connection opens, gone when it closes.
  std::unique_ptr<TOdbcBulkLoad> bulk_;
};

}  // namespace selvane
