/*
 * Carries out a transfer: it opens the source and destination ends, then walks the ticked rows of
 * the status table. For each table it builds and runs its CREATE TABLE, after a DROP when asked,
 * and copies its records through CopyRecords into an ODBC batch-insert sink or a desktop data-set
 * sink. The route decides which end is ODBC and which is a desktop database, and every step
 * branches on it. Progress comes back through Pump, which CopyRecords calls during a copy, and
 * Report, which hands counts and a rate to OnProgress. The status row stays in edit while its
 * table copies, so Pump can write the running count into it.
 */
#include "transfer/TransferRun.h"

#include <exception>
#include <memory>

#include "core/UiSeams.h"
#include "dataset/DataSet.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "transfer/ErrorLog.h"
#include "transfer/OdbcBatchInsert.h"
#include "transfer/OdbcSource.h"
#include "transfer/StructureCopy.h"

namespace selvane {

namespace {

// True for the two routes whose source is an ODBC connection; OdbcDest does the same for the
// destination.
bool OdbcSource(TTransferRoute route) {
  return route == TTransferRoute::trOdbcToDesktop || route == TTransferRoute::trOdbcToOdbc;
}
bool OdbcDest(TTransferRoute route) {
  return route == TTransferRoute::trDesktopToOdbc || route == TTransferRoute::trOdbcToOdbc;
}

void CloseQuietly(TDataSet& dataSet) {
  try {
    dataSet.Close();
  } catch (const std::exception&) {
  }
}

void OpenDesktopTable(TTable& table, TDatabase& database, const std::string& tableName,
                      bool readOnly) {
  // Closed first because the same table object serves every table of the run.
  table.Close();
  // A table only read streams its rows instead of holding them.
  table.SetReadOnly(readOnly);
  table.SetDatabaseName(database.DatabaseName());
  table.SetTableName(tableName);
  table.Open();
}

// The engine refuses any isolation but dirty read for a transaction on local tables.
void StartDesktopTransaction(TDatabase& database) {
  if (database.IsSQLBased()) {
    database.StartTransaction();
    return;
  }
  // The isolation in force is kept and put back whether the transaction starts or not, so only the
  // start runs under dirty read.
  const TTransIsolation kept = database.TransIsolation();
  database.SetTransIsolation(TTransIsolation::tiDirtyRead);
  try {
    database.StartTransaction();
  } catch (...) {
    database.SetTransIsolation(kept);
    throw;
  }
  database.SetTransIsolation(kept);
}

}  // namespace

TTransferRun::TTransferRun(TTransferObjects& objects, TTransferEnds ends, TTransferOptions options)
    : objects_(objects), ends_(std::move(ends)), options_(options) {}

// ---- the steps for one table ----

std::optional<std::string> TTransferRun::BuildCreateTable(const std::string& tableName) {
  // Opens the source only to read its field definitions and closes it before any DDL runs; any
  // failure gives no text, and WalkStatusTable then neither drops nor creates.
  if (OdbcSource(ends_.Route)) {
    try {
      TDataSet& source = OpenOdbcSource(objects_.SourceOdbc, *ends_.SourceConnection, tableName);
      std::string text = CreateTableText(source, tableName, ends_.DestKind);
      source.Close();
      return text;
    } catch (const std::exception&) {
      CloseOdbcSource(objects_.SourceOdbc);
      return std::nullopt;
    }
  }
  TTable& source = objects_.SourceTable;
  try {
    OpenDesktopTable(source, *ends_.SourceDatabase, tableName, true);
    std::string text = CreateTableText(source, tableName, ends_.DestKind);
    source.Close();
    return text;
  } catch (const std::exception&) {
    CloseQuietly(source);
    return std::nullopt;
  }
}

bool TTransferRun::DropTable(const std::string& tableName) {
  std::string sql;
  // If building the statement throws, the result is false and nothing runs.
  try {
    sql = DropTableText(tableName, ends_.DestKind);
  } catch (const std::exception&) {
    return false;
  }
  // The ODBC branch turns a returned message into false without logging it; WalkStatusTable
  // ignores the result either way.
  if (OdbcDest(ends_.Route))
    return !ExecuteOdbcDdl(objects_.DdlStatement, *ends_.DestConnection, sql).has_value();
  return ExecuteDesktopDdl(objects_.Query, *ends_.DestDatabase, sql);
}

bool TTransferRun::ExecuteDdl(const std::string& tableName, const std::string& sql) {
  if (!OdbcDest(ends_.Route)) return ExecuteDesktopDdl(objects_.Query, *ends_.DestDatabase, sql);
  // Only the ODBC branch writes the failure to the error log, through DdlErrorLine.
  const auto failure = ExecuteOdbcDdl(objects_.DdlStatement, *ends_.DestConnection, sql);
  if (failure) objects_.ErrorLog.Append(DdlErrorLine(tableName, *failure));
  return !failure;
}

bool TTransferRun::CopyTable(const std::string& tableName, TCopyCounters& counters) {
  // Both are reset first, so after an early failure the caller sees zero counts and knows that no
  // copy began.
  counters = {};
  copyStarted_ = false;
  const bool odbcSource = OdbcSource(ends_.Route);
  const bool odbcDest = OdbcDest(ends_.Route);
  TDataSet* source = nullptr;
  std::unique_ptr<TRecordSink> sink;
  // Shared by every exit. The source closes the way it was opened, and the sink is destroyed
  // before the destination table closes, because the data-set sink refers to that table.
  auto closeAll = [&] {
    if (odbcSource)
      CloseOdbcSource(objects_.SourceOdbc);
    else
      CloseQuietly(objects_.SourceTable);
    sink.reset();
    if (!odbcDest) CloseQuietly(objects_.DestTable);
  };

  // Opening both tables and beginning the transaction: a failure here copies nothing.
  try {
    if (odbcSource) {
      source = &OpenOdbcSource(objects_.SourceOdbc, *ends_.SourceConnection, tableName);
    } else {
      OpenDesktopTable(objects_.SourceTable, *ends_.SourceDatabase, tableName, true);
      source = &objects_.SourceTable;
    }
    if (odbcDest) {
      sink = std::make_unique<TOdbcBatchInsert>(*ends_.DestConnection, tableName, ends_.DestKind,
                                                options_.OdbcBatchRows);
      // The sink is built before the transaction starts, so a failure to build it leaves no
      // transaction open.
      ends_.DestConnection->StartTransaction();
    } else {
      OpenDesktopTable(objects_.DestTable, *ends_.DestDatabase, tableName, false);
      sink = MakeDataSetSink(objects_.DestTable);
      // A transaction an earlier failure left open ends here with what it holds.
      if (ends_.DestDatabase->InTransaction()) ends_.DestDatabase->Commit();
      StartDesktopTransaction(*ends_.DestDatabase);
    }
  } catch (const std::exception&) {
    closeAll();
    return false;
  }
  // From here on, WalkStatusTable writes the row's transferred count, even when the copy later
  // fails.
  copyStarted_ = true;

  TRecordCopyContext context;
  context.TableName = tableName;
  context.ErrorLog = &objects_.ErrorLog;
  context.BlobLimit = options_.BlobLimit;
  // The company header goes into the log just before the first refused record's line.
  context.BeforeRefusedLine = [this] { LogCompanyHeader(); };
  // CopyRecords calls this every 50 records; a true result makes it flush what it has taken up and
  // stop.
  context.OnPump = [this](const TCopyCounters& now) { return Pump(now); };

  std::optional<std::string> failure;
  try {
    CopyRecords(*source, *sink, counters, context);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Only a desktop source reports read problems, and they are read here, before closeAll closes
  // the table.
  if (!odbcSource) LogReadProblems(tableName);

  // What arrived is committed, also after a failure part-way: the count then says what is
  // really there.
  try {
    if (odbcDest) {
      ends_.DestConnection->Commit();
      ends_.DestConnection->EndTransaction();
    } else {
      // Local tables write their records when they close, before the transaction ends.
      objects_.DestTable.Close();
      if (ends_.DestDatabase->InTransaction()) ends_.DestDatabase->Commit();
    }
  } catch (const std::exception& e) {
    // The copy's own failure comes before the commit's in the single log line written below.
    if (!failure) failure = e.what();
    // After a failed commit, the copied count reported for the table is zero.
    counters.Copied = 0;
  }
  closeAll();
  if (failure) {
    objects_.ErrorLog.Append(DdlErrorLine(tableName, *failure));
    return false;
  }
  return true;
}

// ---- the run ----

void TTransferRun::TransferDatabase(TTransferMode mode) {
  if (mode == TTransferMode::tmCompany && ApplyCompanySettings) ApplyCompanySettings(*this);
  if (!OpenEnds(mode)) return;
  // Closes both ends on every way out of the walk, exceptions included; when OpenEnds fails, the
  // function has already returned and CloseEnds is not called.
  struct CloseAtEnd {
    TTransferRun& run;
    ~CloseAtEnd() { run.CloseEnds(); }
  } closeAtEnd{*this};
  // In company mode the status table is refilled after the ends open and before the walk starts.
  if (mode == TTransferMode::tmCompany && RefillStatusTable) RefillStatusTable(*this);
  WalkStatusTable();
}

bool TTransferRun::OpenEnds(TTransferMode mode) {
  const bool byName = mode == TTransferMode::tmSingle;
  // An end counts as failed when its object pointer is null or its hook is unset; byName goes
  // through to the hook and is set only in single mode.
  auto open = [&](bool odbc, TDatabase* database, THdbc* connection, const std::string& name,
                  TDatabaseKind kind) {
    if (odbc)
      return connection != nullptr && ConnectDataSource &&
             ConnectDataSource(*connection, name, byName);
    return database != nullptr && OpenDesktopDatabase &&
           OpenDesktopDatabase(*database, name, kind, byName);
  };
  // Each end is opened whatever became of the other, so both say what is wrong with them.
  const bool source = open(OdbcSource(ends_.Route), ends_.SourceDatabase, ends_.SourceConnection,
                           ends_.SourceName, ends_.SourceKind);
  const bool dest = open(OdbcDest(ends_.Route), ends_.DestDatabase, ends_.DestConnection,
                         ends_.DestName, ends_.DestKind);
  return source && dest;
}

void TTransferRun::CloseEnds() {
  // Each end closes in its own try block, so a failure closing the source does not stop the
  // destination from closing.
  try {
    if (OdbcSource(ends_.Route))
      ends_.SourceConnection->Disconnect();
    else
      ends_.SourceDatabase->Close();
  } catch (const std::exception&) {
  }
  try {
    if (OdbcDest(ends_.Route))
      ends_.DestConnection->Disconnect();
    else
      ends_.DestDatabase->Close();
  } catch (const std::exception&) {
  }
}

void TTransferRun::WalkStatusTable() {
  TTable& status = objects_.StatusTable;
  started_ = std::chrono::steady_clock::now();
  processedBefore_ = 0;
  tablesDone_ = 0;
  tablesTicked_ = 0;
  // A first pass counts the ticked rows, those whose Transfer is "T", for the TablesTicked figure
  // in every report.
  for (status.First(); !status.Eof(); status.Next())
    if (status.FieldByName("Transfer").AsString() == "T") ++tablesTicked_;

  for (status.First(); !status.Eof(); status.Next()) {
    if (status.FieldByName("Transfer").AsString() != "T") continue;
    const std::string tableName = status.FieldByName("TableName").AsString();
    currentTable_ = tableName;
    // A null RecordCount is read as 0.
    currentCount_ = status.FieldByName("RecordCount").IsNull()
                        ? 0
                        : status.FieldByName("RecordCount").AsInteger();
    bool created = false;
    // Without CREATE text the table is copied only when AppendToExisting is set; a failed drop is
    // ignored, and the CREATE's result alone decides created.
    if (const auto text = BuildCreateTable(tableName)) {
      if (options_.DropExisting) DropTable(tableName);
      created = ExecuteDdl(tableName, *text);
    }
    TCopyCounters counters;
    if (options_.AppendToExisting || created) {
      // The row goes into edit before the copy so that Pump, which writes only while the row is in
      // dsEdit, can show the running count.
      status.Edit();
      CopyTable(tableName, counters);
      // Left untouched when the tables could not be opened or the transaction could not begin.
      if (copyStarted_) status.FieldByName("RecordTransfered").SetAsInteger(counters.Copied);
      status.Post();
    }
    // The counts of finished tables add up here, so the rate in Report covers the whole walk.
    processedBefore_ += counters.Processed;
    ++tablesDone_;
    Report(counters);
    ProcessMessages();
    // An abort is checked after each table as well as during a copy; when it is requested, the
    // remaining ticked rows are skipped.
    if (AbortRequested && AbortRequested()) break;
  }
}

bool TTransferRun::Pump(const TCopyCounters& counters) {
  TTable& status = objects_.StatusTable;
  if (status.State() == TDataSetState::dsEdit)
    status.FieldByName("RecordTransfered").SetAsInteger(counters.Copied);
  Report(counters);
  ProcessMessages();
  // True tells CopyRecords to stop this table's copy, and WalkStatusTable ends the walk if
  // AbortRequested still answers true after the table.
  return AbortRequested && AbortRequested();
}

void TTransferRun::Report(const TCopyCounters& counters) {
  if (!OnProgress) return;
  TTransferProgress progress;
  progress.TableName = currentTable_;
  progress.TableRecordCount = currentCount_;
  progress.Processed = counters.Processed;
  progress.Copied = counters.Copied;
  progress.TablesDone = tablesDone_;
  progress.TablesTicked = tablesTicked_;
  // Every record processed since the walk began is divided by the elapsed time: 3000 from earlier
  // tables plus 1000 of this one after 8 seconds gives 500 per second. At zero seconds,
  // RecordsPerSecond is left as TTransferProgress sets it.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (seconds > 0)
    progress.RecordsPerSecond =
        static_cast<double>(processedBefore_ + counters.Processed) / seconds;
  OnProgress(progress);
}

void TTransferRun::LogReadProblems(const std::string& tableName) {
  const TTable& source = objects_.SourceTable;
  const desktop::DecodeProblems problems = source.DecodeProblems();
  // Both are warnings: every record arrived, the text with U+FFFD where bytes were unknown.
  if (problems.values > 0)
    objects_.ErrorLog.AppendWarning(WarningLine(
        tableName, std::to_string(problems.values) +
                       " vrednosti z znaki, ki jih kodna stran ne pozna (prva v zapisu " +
                       std::to_string(problems.firstRecord) + ", polje " + problems.firstField +
                       ")"));
  // A record count in the table's header that differs from the count the table's blocks hold is
  // logged with both numbers.
  if (const auto disagreement = source.RecordCountDisagreement())
    objects_.ErrorLog.AppendWarning(WarningLine(
        tableName, "glava navaja " + std::to_string(disagreement->headerCount) +
                       " zapisov, tabela jih ima " + std::to_string(disagreement->blockCount)));
}

void TTransferRun::LogCompanyHeader() {
  // Only a company run writes the company's name, and only once while companyHeaderLogged_ stays
  // set, so a run with no refused records adds no header.
  if (!companyRun_ || companyHeaderLogged_) return;
  companyHeaderLogged_ = true;
  objects_.ErrorLog.Append("Podjetje: " + companyName_);
}

}  // namespace selvane
