#pragma once

// A source end over a desktop database: each table read through one TTable, forward and
// read-only. Text its code page cannot map and a header whose record count disagrees with
// the table's blocks are what it reports after a table:
// " <-Tabela-> " + table + " <-Napaka-> " + n + " vrednosti z znaki, ki jih kodna stran ne
// pozna (prva v zapisu " + r + ", polje " + f + ")" and
// " <-Tabela-> " + table + " <-Napaka-> glava navaja " + h + " zapisov, tabela jih ima " + b.

#include "transfer/ends/SourceEnd.h"

namespace selvane {

class TDatabase;
class TErrorLog;
class TTable;

class TDesktopSourceEnd : public TSourceEnd {
 public:
  // `database` may be null: the end then does not open.
  TDesktopSourceEnd(TDatabaseKind kind, std::string name, TDatabase* database, TTable& table,
                    TErrorLog& errorLog);

  bool Open(const TTransferHooks& hooks, bool byName) override;
  void Close() override;
  TEndIdentity Identity() override;
  bool OpenForListing(const TListingLogin& login) override;
  void ListTables(const TListingObjects& objects, bool counted,
                  const TTableListHooks& hooks) override;
  TDataSet& OpenTable(const std::string& tableName) override;
  void CloseTable() override;
  void LogReadProblems(const std::string& tableName) const override;
  // A Paradox table's key, secondary indexes and AutoInc field.
  TTableDescription Describe(const std::string& tableName, const TDataSet& open) override;

 private:
  TDatabase* database_;
  TTable& table_;
  TErrorLog& errorLog_;
};

}  // namespace selvane
