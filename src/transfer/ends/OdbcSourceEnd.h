#pragma once

// A source end over an ODBC connection: each table read through one data set, forward and
// without a record cache (OpenOdbcSource). It reads every value exactly or fails, so it has
// no read problems to report.

#include "transfer/ends/SourceEnd.h"

namespace selvane {

class THdbc;
class TwwOEDataSet;

class TOdbcSourceEnd : public TSourceEnd {
 public:
  // `connection` may be null: the end then does not open.
  TOdbcSourceEnd(TDatabaseKind kind, std::string name, THdbc* connection, TwwOEDataSet& dataSet);

  bool Open(const TTransferHooks& hooks, bool byName) override;
  void Close() override;
  TEndIdentity Identity() override;
  bool OpenForListing(const TListingLogin& login) override;
  void ListTables(const TListingObjects& objects, bool counted,
                  const TTableListHooks& hooks) override;
  std::string ServerIdentity() override;
  TDataSet& OpenTable(const std::string& tableName) override;
  void CloseTable() override;

 private:
  THdbc* connection_;
  TwwOEDataSet& dataSet_;
};

}  // namespace selvane
