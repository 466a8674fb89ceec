#pragma once

// One run of the transfer: for each ticked row of the status table, create the table at the
// destination, copy its records and write how many arrived.
//
// How a record travels, from a Paradox block to an ODBC batch:
//  0. The window enters at TOsnovniF::bPrenosClick (src/app/OsnovniTransfer.cpp), the command
//     line at cli::RunTransfer (tools/selvane-transfer/Transfer.cpp); each binds its
//     TTransferEnds, TTransferOptions and TTransferHooks and calls TransferDatabase.
//  1. TTransferRun (constructor): MakeSourceEnd / MakeDestinationEnd (TransferEnds.cpp) choose
//     the two ends once, by their kinds.
//  2. TTransferRun::WalkStatusTable: one ticked row of the status table, one table.
//  3. TTransferRun::CopyTable: TDesktopSourceEnd::OpenTable (DesktopSourceEnd.cpp) opens a
//     read-only TTable; TOdbcDestinationEnd::OpenSink (OdbcDestinationEnd.cpp) makes the
//     sink its destination takes fastest (OdbcBulkLoad.h: COPY for PostgreSQL, literal
//     INSERTs for MariaDB, the batch insert for any other), Begin starts the transaction.
//  4. CopyRecords (RecordCopy.cpp) moves the source with Next and asks each field AsVariant.
//  5. TDesktopDataSet::GetRecord (src/desktop/DesktopDataSet.cpp) takes the row from its
//     RowSource.
//  6. ParadoxRowSource::Reach (src/desktop/ParadoxRowSource.cpp) reads the table forward into
//     a small window of rows.
//  7. paradox::TableReader::Next (src/desktop/paradox/ParadoxReader.cpp) decodes one record
//     into variants (DecodeScalar of FieldCodec.cpp, large objects by its own DecodeBlob) ...
//  8. ... from RecordScanner::NextRaw / LoadBlock (src/desktop/paradox/Scanner.cpp), which
//     reads the file one data block at a time.
//  9. CopyRecords matches the fields to the destination's columns by name, mends dates and
//     large objects, and hands one TRecordValues to TRecordSink::Write.
// 10. The sink queues records and sends a full batch: TPostgresCopySink (PostgresCopySink.cpp)
//     as one COPY on its libpq connection, TMariaDbInsertSink (MariaDbInsertSink.cpp) as
//     multi-row INSERTs of literals, TOdbcBatchInsert::Write / Flush (OdbcBatchInsert.cpp) as
//     one prepared multi-row INSERT whose Send binds every value as a parameter. What the first
//     two refuse is sent again by TOdbcBatchInsert, which tells each refused record.
// 11. THstmt::Execute (src/odbc/StmtExecute.cpp) runs a batch insert (SQLExecute); the records
//     count as they arrive, and TOdbcDestinationEnd::Commit ends the table's transaction (the
//     libpq connection's first).
// Another source or destination kind replaces steps 3 and 5-8 or 10-11 by its own end.
//
// The status table is walked through its fields TableName, Transfer ("T" ticks a row) and
// RecordTransfered. For each ticked table:
//  1. build the CREATE TABLE text from the source table; when it cannot be built, the table
//     is skipped and its row keeps the 0 copied the walk started it with;
//  2. with DropExisting, drop the destination table (failures ignored); run the CREATE;
//  3. when it was created, or with AppendToExisting, copy the records inside one destination
//     transaction and write the copied count into RecordTransfered;
//  4. pump and ask AbortRequested; a requested abort ends the walk.
// The walk starts by setting RecordTransfered of every ticked row to 0, so that a table this
// run does not copy (not created, not opened, not reached) never shows an earlier run's count.
// A run the abort stopped (part-way through a table, or with ticked tables not reached) logs
// one line, AbortedRunLine. Outcome() adds up what the run achieved.
// A run whose destination is the database it reads is refused before anything is dropped,
// created or written: both ends open, their identities (EndIdentity.h) share a proof, and the
// run logs SameDatabaseLine, sets Outcome().SameDatabase and closes the ends. Where the two
// ends could not be proved one database but their servers name themselves alike, each ticked
// table is the source's own and is refused with SameTableLine. Source names that would land
// as one at the destination are refused before anything is created (NameCollisions.h).
// Both ends are opened first through the hooks (either may fail: its hook has said why, and
// nothing is copied) and closed at the end, however the walk ended. The run is written once
// over the two ends (SourceEnd.h, DestinationEnd.h); what differs between the kinds of
// database lives in the ends.
//
// A copy that fails part-way (the source cannot be read further, the destination goes away)
// commits what arrived, writes the true count and logs one line:
// " <-Tabela-> " + table + " <-Napaka-> '" + message + "'".

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "transfer/common/DatabaseKind.h"
#include "transfer/common/RecordCopy.h"
#include "transfer/common/RunOutcome.h"
#include "transfer/common/TransferHooks.h"
#include "transfer/common/TransferOptions.h"
#include "transfer/common/TransferProgress.h"
#include "transfer/ends/DestinationEnd.h"
#include "transfer/ends/SourceEnd.h"
#include "transfer/ends/TransferEnds.h"
#include "transfer/ends/TransferObjects.h"
#include "transfer/run/TransferPlan.h"

namespace selvane {

class TTransferRun {
 public:
  // The source and destination ends are chosen here, once, by the kinds in `ends`.
  TTransferRun(TTransferObjects& objects, TTransferEnds ends, TTransferOptions options,
               TTransferHooks hooks = {});

  // Bound by whoever drives the run, before TransferDatabase.
  TTransferHooks Hooks;

  // ---- company header of the error log ----
  bool CompanyRun() const { return companyRun_; }
  void SetCompanyRun(bool value) { companyRun_ = value; }
  // The company named by the "Podjetje: " line before its first refused record.
  const std::string& CompanyName() const { return companyName_; }
  void SetCompanyName(const std::string& value) { companyName_ = value; }
  bool CompanyHeaderLogged() const { return companyHeaderLogged_; }
  void SetCompanyHeaderLogged(bool value) { companyHeaderLogged_ = value; }
  // An error line of this run, after the company's header when one is due.
  void AppendError(const std::string& line);

  // The ends as they were bound; the objects they point at may be set up further (a company
  // run puts each company's settings into them), but the slots themselves stay.
  const TTransferEnds& Ends() const { return ends_; }
  const TTransferOptions& Options() const { return options_; }
  TTransferObjects& Objects() { return objects_; }

  // The whole run for the two bound databases.
  void TransferDatabase(TTransferMode mode);
  // Only the check TransferDatabase starts with, for a driver that copies through other
  // processes: opens both ends, and true, after the error-log line, when the destination is
  // the source's database (proved, or named so by both servers); closes them again.
  bool DestinationIsSource(TTransferMode mode);
  // What TransferDatabase would do for the ticked tables, without changing either end
  // (TransferPlan.h).
  TRunPlan PlanDatabase();
  // What the runs of this object achieved so far.
  const TRunOutcome& Outcome() const { return outcome_; }

  // ---- the steps for one table ----
  // The CREATE TABLE text, from the source table; nothing, with one error-log line naming
  // the cause, when the table cannot be opened or its text cannot be built.
  std::optional<std::string> BuildCreateTable(const std::string& tableName);
  // DROP TABLE at the destination; false when it failed (which is not reported).
  bool DropTable(const std::string& tableName);
  // Runs the CREATE text at the destination; a refusal is one error-log line (a warning when
  // appending, as the table is expected to exist).
  bool ExecuteDdl(const std::string& tableName, const std::string& sql);
  // Copies the records of one table. True when the copy ran to its end or to an abort;
  // false when the tables could not be opened (nothing copied) or the copy failed part-way
  // (what arrived is committed and counted, and the failure logged).
  bool CopyTable(const std::string& tableName, TCopyCounters& counters);
  // After the records of a table this run created: its secondary indexes, then its counter's
  // next number. Each refusal is one error-log line; the records stay.
  void FinishKeys(const std::string& tableName);

 private:
  bool OpenEnds(TTransferMode mode);
  // True, after its line, when the destination is the source's database.
  bool RefuseSameDatabase();
  void CloseEnds();
  void WalkStatusTable();
  // Sets every ticked row's copied count to 0; how many rows are ticked.
  int ResetTickedCounts();
  bool Pump(const TCopyCounters& counters);
  // Adds one copied table to the outcome: `ran` and the counters are CopyTable's.
  TTableState Tally(bool ran, const TCopyCounters& counters);
  // Options VerifyOnly: the table as the destination holds it, compared with the source.
  void CompareOnly(TTable& status, const std::string& tableName, TTableOutcome& table);
  // The table's error-log lines since `from`, counted into it.
  void CountLogLines(TTableOutcome& table, std::size_t from) const;
  // Every ticked row after the current one (from it, with `fromCurrent`), as not reached;
  // each with an error line saying `why`, when it says anything.
  void NotReached(TTable& status, const std::string& why = {}, bool fromCurrent = false);
  void Report(const TCopyCounters& counters);
  void LogCompanyHeader();
  // Reads the copied table back and compares it with the source (options Verify).
  void Verify(const std::string& tableName, const TCopyCounters& counters);
  void SkipTheRest(TTable& status);
  TTablePlan PlanTable(const std::string& tableName);
  // The current table's key plan from its source's description; warnings for what it lacks.
  void PlanTableKeys(const std::string& tableName, TDataSet& source);
  void RefuseObject(const std::string& tableName, const std::string& what,
                    const std::string& message);

  TTransferObjects& objects_;
  TTransferEnds ends_;
  TTransferOptions options_;
  std::unique_ptr<TSourceEnd> source_;
  std::unique_ptr<TDestinationEnd> dest_;
  bool companyRun_ = false;
  std::string companyName_;
  bool companyHeaderLogged_ = false;
  // The current table's copy got as far as its transaction.
  bool copyStarted_ = false;
  // The current table's source could not be opened (already told).
  bool sourceUnreadable_ = false;
  // The current table's names would not stay apart at the destination (already told).
  bool namesRefused_ = false;
  // Both servers name themselves as one database: every table is the source's own.
  bool sameServerDatabase_ = false;
  // The destination's connection went away: the run ends after the current table.
  bool connectionLost_ = false;
  // The abort stopped the current table's copy at a pump.
  bool stoppedInCopy_ = false;
  // What reading the current table back found, when it was.
  std::optional<TVerifyResult> lastVerification_;
  TRunOutcome outcome_;
  // The current table's keys, and its CREATE text without them (used when the destination
  // refuses the one with them).
  TKeyPlan keys_;
  std::string plainCreate_;

  // progress of the current table and of the run
  std::string currentTable_;
  std::int32_t currentCount_ = 0;
  int tablesDone_ = 0;
  int tablesTicked_ = 0;
  std::int64_t processedBefore_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace selvane
