#pragma once

// One run of the transfer: for each ticked row of the status table, create the table at the
// destination, copy its records and write how many arrived.
//
// The status table is walked through its fields TableName, Transfer ("T" ticks a row) and
// RecordTransfered. For each ticked table:
//  1. build the CREATE TABLE text from the source table; when it cannot be built, the table
//     is skipped and its row left alone;
//  2. with DropExisting, drop the destination table (failures ignored); run the CREATE;
//  3. when it was created, or with AppendToExisting, copy the records inside one destination
//     transaction and write the copied count into RecordTransfered;
//  4. pump and ask AbortRequested; a requested abort ends the walk.
// The walk starts by setting RecordTransfered of every ticked row to 0, so that a table this
// run does not copy (not created, not opened, not reached) never shows an earlier run's count.
// A run the abort stopped (part-way through a table, or with ticked tables not reached) logs
// one line, AbortedRunLine. Outcome() adds up what the run achieved.
// Both ends are opened first through the two hooks (either may fail: its hook has said why,
// and nothing is copied) and closed at the end, however the walk ended.
//
// A copy that fails part-way (the source cannot be read further, the destination goes away)
// commits what arrived, writes the true count and logs one line:
// " <-Tabela-> " + table + " <-Napaka-> '" + message + "'".
//
// A Paradox destination takes its transaction at dirty-read isolation: the engine refuses any
// other on local tables, and its changes are in the files once written anyway.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "transfer/DatabaseKind.h"
#include "transfer/RecordCopy.h"
#include "transfer/RunOutcome.h"
#include "transfer/TransferObjects.h"
#include "transfer/TransferOptions.h"
#include "transfer/TransferProgress.h"

namespace selvane {

class TDatabase;
class THdbc;

// The two ends of a run, as the side model binds them when the run starts.
struct TTransferEnds {
  TTransferRoute Route = TTransferRoute::trDesktopToDesktop;
  TDatabaseKind SourceKind = dkParadox;
  TDatabaseKind DestKind = dkParadox;
  // The texts of the two sides' database-name lists.
  std::string SourceName;
  std::string DestName;
  // The slots that fit the route are set; the others are not read.
  TDatabase* SourceDatabase = nullptr;
  TDatabase* DestDatabase = nullptr;
  THdbc* SourceConnection = nullptr;
  THdbc* DestConnection = nullptr;
};

// Opens a desktop end: (database, alias name, kind, set alias) -> opened. The window binds
// its own operation (with its message box); a command line a quiet one.
using TOpenDesktopDatabase = std::function<bool(TDatabase& database, const std::string& aliasName,
                                                TDatabaseKind kind, bool setAlias)>;
// Connects an ODBC end: (connection, data source name, use the name) -> connected.
using TConnectDataSource =
    std::function<bool(THdbc& connection, const std::string& name, bool useName)>;

class TTransferRun {
 public:
  TTransferRun(TTransferObjects& objects, TTransferEnds ends, TTransferOptions options);

  // ---- hooks, bound by whoever drives the run ----
  TOpenDesktopDatabase OpenDesktopDatabase;
  TConnectDataSource ConnectDataSource;
  // Read every 50 records and after each table; true stops the run there.
  std::function<bool()> AbortRequested;
  // Told at each 50-record pump and after each table.
  std::function<void(const TTransferProgress&)> OnProgress;
  // Company mode, before the ends are opened: put the company's connection settings into
  // both ends (Params, Attributes, Driver).
  std::function<void(TTransferRun&)> ApplyCompanySettings;
  // Company mode, after both ends are open: empty the status table and list every table of
  // the source, ticked.
  std::function<void(TTransferRun&)> RefillStatusTable;

  // ---- company header of the error log ----
  bool CompanyRun() const { return companyRun_; }
  void SetCompanyRun(bool value) { companyRun_ = value; }
  // The company named by the "Podjetje: " line before its first refused record.
  const std::string& CompanyName() const { return companyName_; }
  void SetCompanyName(const std::string& value) { companyName_ = value; }
  bool CompanyHeaderLogged() const { return companyHeaderLogged_; }
  void SetCompanyHeaderLogged(bool value) { companyHeaderLogged_ = value; }

  const TTransferEnds& Ends() const { return ends_; }
  TTransferEnds& Ends() { return ends_; }
  const TTransferOptions& Options() const { return options_; }
  TTransferObjects& Objects() { return objects_; }

  // The whole run for the two bound databases.
  void TransferDatabase(TTransferMode mode);
  // What the runs of this object achieved so far.
  const TRunOutcome& Outcome() const { return outcome_; }

  // ---- the steps for one table ----
  // The CREATE TABLE text, from the source table; nothing when the table cannot be read.
  std::optional<std::string> BuildCreateTable(const std::string& tableName);
  // DROP TABLE at the destination; false when it failed (which is not reported).
  bool DropTable(const std::string& tableName);
  // Runs the CREATE text at the destination; an ODBC destination logs a refusal.
  bool ExecuteDdl(const std::string& tableName, const std::string& sql);
  // Copies the records of one table. True when the copy ran to its end or to an abort;
  // false when the tables could not be opened (nothing copied) or the copy failed part-way
  // (what arrived is committed and counted, and the failure logged).
  bool CopyTable(const std::string& tableName, TCopyCounters& counters);

 private:
  bool OpenEnds(TTransferMode mode);
  void CloseEnds();
  void WalkStatusTable();
  bool Pump(const TCopyCounters& counters);
  // Adds one copied table to the outcome: `ran` and the counters are CopyTable's.
  void Tally(bool ran, const TCopyCounters& counters);
  void Report(const TCopyCounters& counters);
  void LogCompanyHeader();
  // What a desktop source could not read exactly: text its code page cannot map, a header
  // whose record count disagrees with the records the table holds.
  void LogReadProblems(const std::string& tableName);

  TTransferObjects& objects_;
  TTransferEnds ends_;
  TTransferOptions options_;
  bool companyRun_ = false;
  std::string companyName_;
  bool companyHeaderLogged_ = false;
  // The current table's copy got as far as its transaction.
  bool copyStarted_ = false;
  // The abort stopped the current table's copy at a pump.
  bool stoppedInCopy_ = false;
  TRunOutcome outcome_;

  // progress of the current table and of the run
  std::string currentTable_;
  std::int32_t currentCount_ = 0;
  int tablesDone_ = 0;
  int tablesTicked_ = 0;
  std::int64_t processedBefore_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace selvane
