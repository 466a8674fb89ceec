#pragma once

// A destination end over a desktop database: DDL through one query, records appended through
// one TTable inside a transaction of the database and read back through it. A refused CREATE
// gives the engine's message.
//
// A Paradox destination takes its transaction at dirty-read isolation: the engine refuses any
// other on local tables, and its changes are in the files once written anyway. A transaction
// an earlier failure left open ends, with what it holds, when the next table begins.

#include "transfer/ends/DestinationEnd.h"

namespace selvane {

class TDatabase;
class TQuery;
class TTable;

class TDesktopDestinationEnd : public TDestinationEnd {
 public:
  // `database` may be null: the end then does not open.
  TDesktopDestinationEnd(TDatabaseKind kind, std::string name, TDatabase* database, TTable& table,
                         TQuery& query);

  bool Open(const TTransferHooks& hooks, bool byName) override;
  void Close() override;
  TEndIdentity Identity() override;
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

 private:
  TDatabase* database_;
  TTable& table_;
  TQuery& query_;
};

}  // namespace selvane
