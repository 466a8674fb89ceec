#pragma once

// The objects one run works through, owned: what the window holds as its own components, for
// a driver without a window (the command line, the tests, the benchmark). TTransferObjects
// and TTransferEnds over them are handed to a TTransferRun or a TCompanyTransfer; the session
// must outlive both.
//
// The desktop databases get the names given, which must be unique in the process. The ODBC
// statements are set up as the window sets up its own (updatable, large values read by
// execution), the catalog to list every table.

#include <string>

#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/Catalog.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "odbcdataset/OEDataSet.h"
#include "transfer/common/DatabaseKind.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/ends/TransferEnds.h"
#include "transfer/ends/TransferObjects.h"

namespace selvane {

class TTransferSession {
 public:
  TTransferSession(const std::string& sourceDatabaseName, const std::string& destDatabaseName);
  // Closes every data set, keeping quiet about failures.
  ~TTransferSession();
  TTransferSession(const TTransferSession&) = delete;
  TTransferSession& operator=(const TTransferSession&) = delete;

  // Both slots of each end are set; the run reads the one its kind needs.
  TTransferEnds Ends(TDatabaseKind sourceKind, const std::string& sourceName,
                     TDatabaseKind destKind, const std::string& destName);
  TTransferObjects Objects();

  TDatabase SourceDatabase;
  TDatabase DestDatabase;
  THdbc SourceConnection;
  THdbc DestConnection;
  TTable SourceTable;
  TTable DestTable;
  // The status table "SelvaneStatus"; created or opened by whoever drives the run.
  TTable StatusTable;
  TQuery Query;
  // Counts a desktop source's tables while they are listed.
  TQuery CountQuery;
  THstmt DdlStatement;
  // Counts an ODBC source's tables while they are listed.
  THstmt ListStatement;
  TOECatalog Catalog;
  TErrorLog ErrorLog;
  TwwOEDataSet SourceOdbc;
  TwwOEDataSet DestOdbc;
};

}  // namespace selvane
