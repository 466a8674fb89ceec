#pragma once

// What whoever drives a run lends it: how an end is opened, whether to stop, where progress
// goes. The window, the command line, the tests and the benchmark each fill one of these and
// hand it whole to a TTransferRun or a TCompanyTransfer; any hook may be left empty (an end
// whose opening hook is empty does not open).

#include <functional>
#include <string>

#include "transfer/common/DatabaseKind.h"
#include "transfer/common/TransferProgress.h"
#include "transfer/common/VerifyCopy.h"

namespace selvane {

struct TDialect;
class TDatabase;
class THdbc;
class TTransferRun;

// Opens a desktop end: (database, alias name, kind, set alias) -> opened. The window binds
// its own operation (with its message box and its password); a command line a quiet one.
using TOpenDesktopDatabase = std::function<bool(TDatabase& database, const std::string& aliasName,
                                                TDatabaseKind kind, bool setAlias)>;
// Connects an ODBC end: (connection, data source name, use the name) -> connected.
using TConnectDataSource =
    std::function<bool(THdbc& connection, const std::string& name, bool useName)>;

struct TTransferHooks {
  TOpenDesktopDatabase OpenDesktopDatabase;
  TConnectDataSource ConnectDataSource;
  // Read every 50 records and after each table; true stops the run there.
  std::function<bool()> AbortRequested;
  // Told at each 50-record pump and after each table.
  std::function<void(const TTransferProgress&)> OnProgress;
  // With the option Verify: told after each table that was read back and compared.
  std::function<void(const std::string& tableName, const TVerifyResult& result)> OnVerified;
  // Company mode, before the ends are opened: put the company's connection settings into
  // both ends (Params, Attributes, Driver). A company run sets it for each company.
  std::function<void(TTransferRun&)> ApplyCompanySettings;
  // Company mode, after both ends are open: empty the status table and list every table of
  // the source, ticked. A company run sets it for each company.
  std::function<void(TTransferRun&)> RefillStatusTable;
  // Told once the destination is open which dialect it writes (an ODBC destination's is what
  // its driver says: PostgreSQL, MariaDB, ...).
  std::function<void(const TDialect&)> OnDestinationDialect;
};

}  // namespace selvane
