/*
 * Drives one transfer run between a source end and a destination end, both chosen in the
 * constructor. TransferDatabase opens both ends and refuses a destination that is the source.
 * WalkStatusTable then takes each ticked status row through BuildCreateTable (with PlanTableKeys),
 * DropTable, ExecuteDdl, CopyTable, FinishKeys and Verify, in that order. These steps leave
 * per-table state (keys_, plainCreate_, sourceUnreadable_, namesRefused_, copyStarted_,
 * stoppedInCopy_, lastVerification_) that the walk and later steps read, so one table's steps must
 * finish before the next table's begin. Errors go through AppendError, so a company run's header
 * precedes its first line, and every table ends up as one entry in outcome_.
 */
#include "transfer/run/TransferRun.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "core/UiSeams.h"
#include "dataset/DataSet.h"
#include "desktop/Table.h"
#include "transfer/common/DestinationFailure.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/common/VerifyCopy.h"
#include "transfer/common/WarningKind.h"
#include "transfer/schema/NameCollisions.h"
#include "transfer/schema/StructureCopy.h"

namespace selvane {

// ends_ and options_ are declared before source_ and dest_, so they are already set when the Make
// functions read them; the `ends` parameter itself has been moved from by then.
TTransferRun::TTransferRun(TTransferObjects& objects, TTransferEnds ends, TTransferOptions options,
                           TTransferHooks hooks)
    : Hooks(std::move(hooks)),
      objects_(objects),
      ends_(std::move(ends)),
      options_(options),
      source_(MakeSourceEnd(ends_, objects_)),
      dest_(MakeDestinationEnd(ends_, objects_, options_)) {}

// ---- the steps for one table ----

std::optional<std::string> TTransferRun::BuildCreateTable(const std::string& tableName) {
  // Reset first, because the walk reads both flags after this returns and must not see the
  // previous table's values.
  sourceUnreadable_ = false;
  namesRefused_ = false;
  TDataSet* source = nullptr;
  try {
    source = &source_->OpenTable(tableName);
  } catch (const std::exception& e) {
    // A source table that cannot be opened (a blob file missing, a code page unknown) is
    // skipped with its reason.
    source_->CloseTable();
    sourceUnreadable_ = true;
    AppendError(DdlErrorLine(tableName, e.what()));
    return std::nullopt;
  }
  // Column names are checked against the destination's identifier rules before any text is built;
  // namesRefused_ lets the walk count the table as refused without logging a second line.
  if (const auto refusal = ColumnNameRefusal(*source, dest_->Dialect().Identifiers)) {
    source_->CloseTable();
    namesRefused_ = true;
    AppendError(" <-Tabela-> " + tableName + kErrorMarker + *refusal);
    return std::nullopt;
  }
  try {
    // Cleared so that a table without a key plan (Keys off, or Describe failing) does not inherit
    // the previous table's keys, which ExecuteDdl and FinishKeys read.
    keys_ = {};
    // The keyless text is kept as ExecuteDdl's fallback; when no keys are planned, the returned
    // text is this same one, so ExecuteDdl sees sql == plainCreate_ and has no fallback to try.
    plainCreate_ = dest_->CreateTableText(*source, tableName);
    if (options_.Keys) PlanTableKeys(tableName, *source);
    std::string text =
        keys_.Empty() ? plainCreate_ : dest_->CreateTableText(*source, tableName, &keys_);
    source->Close();
    return text;
  } catch (const std::exception& e) {
    source_->CloseTable();
    AppendError(DdlErrorLine(tableName, e.what()));
    return std::nullopt;
  }
}

bool TTransferRun::DropTable(const std::string& tableName) { return dest_->DropTable(tableName); }

// When Describe throws, keys_ stays empty and the table is created without keys, with one warning.
// PlanKeys gets the source's field names in field order.
void TTransferRun::PlanTableKeys(const std::string& tableName, TDataSet& source) {
  TTableDescription description;
  try {
    description = source_->Describe(tableName, source);
  } catch (const std::exception& e) {
    objects_.ErrorLog.AppendWarning(
        WarningLine(tableName, std::string("ključi in indeksi niso prebrani: ") + e.what()));
    return;
  }
  std::vector<std::string> columns;
  for (int i = 0; i < source.FieldCount(); ++i) columns.push_back(source.Fields(i).FieldName());
  keys_ = PlanKeys(description, tableName, columns, dest_->Dialect());
  for (const std::string& skipped : description.Skipped)
    objects_.ErrorLog.AppendWarning(WarningLine(tableName, skipped));
  for (const std::string& warning : keys_.Warnings)
    objects_.ErrorLog.AppendWarning(WarningLine(tableName, warning));
}

// Each refused index, key or counter adds one to ObjectsRefused and logs one line, with the
// destination's message in quotes.
void TTransferRun::RefuseObject(const std::string& tableName, const std::string& what,
                                const std::string& message) {
  ++outcome_.ObjectsRefused;
  AppendError(" <-Tabela-> " + tableName + kErrorMarker + what + " ni ustvarjen: '" + message +
              "'");
}

// CreateTable returns an empty optional on success and the refusal text otherwise.
bool TTransferRun::ExecuteDdl(const std::string& tableName, const std::string& sql) {
  auto refusal = dest_->CreateTable(tableName, sql);
  if (!refusal) return true;
  // A key the destination refuses (a key too long, a type it cannot index) leaves the table
  // with its columns: the records still arrive.
  if (sql != plainCreate_ && !dest_->CreateTable(tableName, plainCreate_)) {
    RefuseObject(tableName, "ključ ali števec", *refusal);
    // Cleared so that FinishKeys finds no Counter and skips the restart; keys_.Indexes are kept
    // and still tried.
    keys_.PrimaryKey.clear();
    keys_.NotNull.clear();
    keys_.Counter.clear();
    return true;
  }
  // Appending, the table is expected to be there already: its refused CREATE is only told.
  if (options_.AppendToExisting)
    objects_.ErrorLog.AppendWarning(WarningLine(tableName, "'" + *refusal + "'"));
  else
    AppendError(DdlErrorLine(tableName, *refusal));
  return false;
}

bool TTransferRun::CopyTable(const std::string& tableName, TCopyCounters& counters) {
  // Reset so that a copy failing at open leaves zero counts and copyStarted_ false, which the walk
  // and Tally read.
  counters = {};
  copyStarted_ = false;
  std::unique_ptr<TRecordSink> sink;
  // Runs on every exit path: the sink is released before the destination table closes.
  auto closeAll = [&] {
    source_->CloseTable();
    sink.reset();
    dest_->CloseTable();
  };

  // Opening both tables and beginning the transaction: a failure here copies nothing.
  TDataSet* source = nullptr;
  try {
    source = &source_->OpenTable(tableName);
    sink = dest_->OpenSink(tableName);
    dest_->Begin();
  } catch (const std::exception& e) {
    closeAll();
    AppendError(DdlErrorLine(tableName, e.what()));
    if (LostConnection(e)) connectionLost_ = true;
    return false;
  }
  // Set only after Begin succeeded. The walk uses it to decide whether to write RecordTransfered
  // and run FinishKeys; Tally uses it to count the table as refused rather than failed.
  copyStarted_ = true;

  TRecordCopyContext context;
  context.TableName = tableName;
  context.ErrorLog = &objects_.ErrorLog;
  context.BlobLimit = options_.BlobLimit;
  // Refused-record lines get the company header first. OnPump returning true, from Pump, asks
  // CopyRecords to stop.
  context.BeforeRefusedLine = [this] { LogCompanyHeader(); };
  context.OnPump = [this](const TCopyCounters& now) { return Pump(now); };

  std::optional<std::string> failure;
  try {
    CopyRecords(*source, *sink, counters, context);
  } catch (const std::exception& e) {
    failure = e.what();
    if (LostConnection(e)) connectionLost_ = true;
  }
  // Read problems are logged whether or not the copy failed.
  source_->LogReadProblems(tableName);

  // What arrived is committed, also after a failure part-way: the count then says what is
  // really there.
  try {
    dest_->Commit();
  } catch (const std::exception& e) {
    // The copy's own failure message wins over the commit's.
    if (!failure) failure = e.what();
    if (LostConnection(e)) connectionLost_ = true;
    // Only what the sink committed on its own before is still there.
    counters.Copied = sink ? sink->CommittedArrivals() : 0;
  }
  closeAll();
  if (failure) {
    AppendError(DdlErrorLine(tableName, *failure));
    return false;
  }
  // Runs only after a copy that ended without failure, including one stopped by an abort.
  if (options_.Verify) Verify(tableName, counters);
  return true;
}

void TTransferRun::FinishKeys(const std::string& tableName) {
  // Each index is tried on its own; a refusal logs a line and the next index is still run.
  for (const TPlannedIndex& index : keys_.Indexes)
    if (const auto refusal = dest_->RunStatement(index.Statement))
      RefuseObject(tableName, "indeks " + index.Name, *refusal);
  // Skipped when the table has no counter column or the dialect has no restart statement.
  if (keys_.Counter.empty() || dest_->Dialect().Keys.RestartCounter.empty()) return;
  try {
    const std::int64_t highest =
        dest_->ReadInteger(HighestCounterText(keys_, tableName, dest_->Dialect())).value_or(0);
    for (const std::string& restart :
         RestartCounterText(keys_, tableName, highest, dest_->Dialect()))
      if (const auto refusal = dest_->RunStatement(restart)) {
        // The first refused restart statement ends the rest.
        RefuseObject(tableName, "števec " + keys_.Counter, *refusal);
        return;
      }
  } catch (const std::exception& e) {
    RefuseObject(tableName, "števec " + keys_.Counter, e.what());
  }
}

// The expected refusals are the records read but not copied, never negative: 100 read and 97
// copied gives 3.
void TTransferRun::Verify(const std::string& tableName, const TCopyCounters& counters) {
  TVerifyResult result;
  try {
    TDataSet& source = source_->OpenTable(tableName);
    TDataSet& dest = dest_->ReadBack(tableName);
    result = VerifyCopy(source, dest, tableName, options_.BlobLimit,
                        std::max(0, counters.Processed - counters.Copied), objects_.ErrorLog);
  } catch (const std::exception& e) {
    AppendError(" <-Tabela-> " + tableName + kErrorMarker + "preverjanje ni mogoče: " + e.what());
  }
  // Both reads are closed, and lastVerification_ is assigned, even when opening or comparing
  // threw; the result is then left default-constructed.
  source_->CloseTable();
  dest_->CloseReadBack();
  lastVerification_ = result;
  if (Hooks.OnVerified) Hooks.OnVerified(tableName, result);
}

// ---- the run ----

void TTransferRun::TransferDatabase(TTransferMode mode) {
  // Only this flag is reset per run; outcome_ keeps adding up across runs of this object.
  connectionLost_ = false;
  if (mode == TTransferMode::tmCompany && Hooks.ApplyCompanySettings)
    Hooks.ApplyCompanySettings(*this);
  if (!OpenEnds(mode)) {
    // Nothing was tried; each ticked table is still accounted for. (A company's tables are
    // listed only once its ends are open.)
    if (mode == TTransferMode::tmSingle) {
      objects_.StatusTable.First();
      // Lists every ticked row from the first as not reached, with no error line, because the
      // ends' hooks have already said why.
      NotReached(objects_.StatusTable, {}, true);
    }
    return;
  }
  // The destructor closes both ends on every return after a successful open, and also when an
  // exception leaves the walk.
  struct CloseAtEnd {
    TTransferRun& run;
    ~CloseAtEnd() { run.CloseEnds(); }
  } closeAtEnd{*this};
  if (RefuseSameDatabase()) return;
  // The company's status rows are refilled only after the same-database check passed.
  if (mode == TTransferMode::tmCompany && Hooks.RefillStatusTable) Hooks.RefillStatusTable(*this);
  WalkStatusTable();
}

bool TTransferRun::OpenEnds(TTransferMode mode) {
  const bool byName = mode == TTransferMode::tmSingle;
  // Each end is opened whatever became of the other, so both say what is wrong with them.
  const bool source = source_->Open(Hooks, byName);
  const bool dest = dest_->Open(Hooks, byName);
  // Adds 0, 1 or 2, one for each end that failed to open.
  outcome_.DatabasesNotOpened += (source ? 0 : 1) + (dest ? 0 : 1);
  return source && dest;
}

bool TTransferRun::DestinationIsSource(TTransferMode mode) {
  if (mode == TTransferMode::tmCompany && Hooks.ApplyCompanySettings)
    Hooks.ApplyCompanySettings(*this);
  if (!OpenEnds(mode)) return false;
  struct CloseAtEnd {
    TTransferRun& run;
    ~CloseAtEnd() { run.CloseEnds(); }
  } closeAtEnd{*this};
  // RefuseSameDatabase has already logged the proven case; the server-name case is logged below.
  if (RefuseSameDatabase()) return true;
  if (!sameServerDatabase_) return false;
  outcome_.SameDatabase = true;
  AppendError(SameDatabaseLine(dest_->ServerIdentity()));
  return true;
}

bool TTransferRun::RefuseSameDatabase() {
  sameServerDatabase_ = false;
  // A proven match refuses the whole run. Every ticked row is reset and counted here, because the
  // walk that would do it never runs.
  const TEndIdentity source = source_->Identity();
  const TEndIdentity dest = dest_->Identity();
  if (SameDatabase(source, dest)) {
    outcome_.SameDatabase = true;
    outcome_.TablesTicked += ResetTickedCounts();
    AppendError(SameDatabaseLine(dest.Description.empty() ? source.Description : dest.Description));
    return true;
  }
  const std::string server = source_->ServerIdentity();
  // An empty server identity never matches, so two ends that do not name their server are not
  // treated as one.
  sameServerDatabase_ = !server.empty() && server == dest_->ServerIdentity();
  return false;
}

void TTransferRun::CloseEnds() {
  source_->Close();
  dest_->Close();
}

void TTransferRun::WalkStatusTable() {
  TTable& status = objects_.StatusTable;
  // Progress state is reset per walk. Note that ResetTickedCounts also moves the status cursor to
  // Eof.
  started_ = std::chrono::steady_clock::now();
  processedBefore_ = 0;
  tablesDone_ = 0;
  tablesTicked_ = ResetTickedCounts();
  outcome_.TablesTicked += tablesTicked_;

  // Names that would not stay apart at the destination are found before anything is created.
  std::vector<std::string> ticked;
  // A first pass gathers every ticked name, so collisions within the whole set are found before
  // any table is created.
  for (status.First(); !status.Eof(); status.Next())
    if (status.FieldByName(kStatusTransferField).AsString() == kTransferYes)
      ticked.push_back(status.FieldByName(kStatusTableNameField).AsString());
  const auto nameRefusals = TableNameRefusals(ticked, dest_->Dialect().Identifiers);

  std::string lastTable;
  for (status.First(); !status.Eof(); status.Next()) {
    if (status.FieldByName(kStatusTransferField).AsString() != kTransferYes) continue;
    const std::string tableName = status.FieldByName(kStatusTableNameField).AsString();
    lastTable = tableName;
    currentTable_ = tableName;
    currentCount_ = status.FieldByName(kStatusRecordCountField).IsNull()
                        ? 0
                        : status.FieldByName(kStatusRecordCountField).AsInteger();
    const auto began = std::chrono::steady_clock::now();
    // Marks where this table's log lines begin, for CountLogLines.
    const std::size_t logBefore = objects_.ErrorLog.Lines().size();
    TTableOutcome table;
    table.Name = tableName;
    table.SourceRecords = currentCount_;
    TCopyCounters counters;
    stoppedInCopy_ = false;
    lastVerification_.reset();
    if (options_.VerifyOnly) {
      CompareOnly(status, tableName, table);
    } else {
      bool created = false;
      bool refused = false;
      // Refusals are tried in order: same server, then name collision, then BuildCreateTable. When
      // BuildCreateTable returns nothing, its own flags carry the reason.
      if (sameServerDatabase_) {
        // Never dropped or written: it is the table being read.
        AppendError(SameTableLine(tableName));
        ++outcome_.TablesSameAsSource;
        refused = true;
      } else if (const auto name = nameRefusals.find(tableName); name != nameRefusals.end()) {
        AppendError(" <-Tabela-> " + tableName + kErrorMarker + name->second);
        refused = true;
      } else if (const auto text = BuildCreateTable(tableName)) {
        if (options_.DropExisting) table.Dropped = DropTable(tableName);
        created = ExecuteDdl(tableName, *text);
      }
      refused = refused || namesRefused_;
      table.Created = created;
      table.State = TTableState::Refused;
      // Appending copies into an existing table even when its CREATE was refused. A source that
      // could not be opened, or whose names were refused, is never copied.
      if ((options_.AppendToExisting && !sourceUnreadable_ && !refused) || created) {
        // The row is put into edit before the copy so that Pump can write the live copied count
        // into it.
        status.Edit();
        const bool ran = CopyTable(tableName, counters);
        // Without a started copy the row keeps the 0 that ResetTickedCounts wrote.
        if (copyStarted_)
          status.FieldByName(kStatusRecordTransferedField).SetAsInteger(counters.Copied);
        status.Post();
        // Keys are finished only for a table this run created, and not once the connection is
        // gone.
        if (created && copyStarted_ && !connectionLost_) FinishKeys(tableName);
        table.State = Tally(ran, counters);
        table.Appended = !created && copyStarted_;
      } else {
        ++outcome_.TablesRefused;
      }
    }
    table.Read = counters.Processed;
    table.Copied = counters.Copied;
    // Records the destination refused one by one; a failed copy's lost rest is not that.
    table.Refused = table.State == TTableState::Copied || table.State == TTableState::Stopped
                        ? std::max(0, counters.Processed - counters.Copied)
                        : 0;
    table.Verification = lastVerification_;
    table.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    CountLogLines(table, logBefore);
    outcome_.Tables.push_back(std::move(table));
    ++tablesDone_;
    // Told before the table joins the run's earlier ones, which Report adds it to.
    Report(counters);
    processedBefore_ += counters.Processed;
    ProcessMessages();
    if (connectionLost_) {
      SkipTheRest(status);
      break;
    }
    if (Hooks.AbortRequested && Hooks.AbortRequested()) {
      // An abort after the last table stopped nothing.
      outcome_.Aborted = stoppedInCopy_ || tablesDone_ < tablesTicked_;
      if (outcome_.Aborted) NotReached(status);
      break;
    }
  }
  if (outcome_.Aborted) objects_.ErrorLog.Append(AbortedRunLine(lastTable, outcome_));
}

int TTransferRun::ResetTickedCounts() {
  // Every ticked table starts at nothing copied: a count this run does not write again (a
  // table not created, not opened, or not reached before an abort, or a run refused whole)
  // would otherwise show an earlier run's copy as this one's.
  TTable& status = objects_.StatusTable;
  int ticked = 0;
  for (status.First(); !status.Eof(); status.Next()) {
    if (status.FieldByName(kStatusTransferField).AsString() != kTransferYes) continue;
    ++ticked;
    TField& copied = status.FieldByName(kStatusRecordTransferedField);
    // Rows already at 0 are skipped, saving an Edit and Post; a null count is written as 0.
    if (!copied.IsNull() && copied.AsInteger() == 0) continue;
    status.Edit();
    copied.SetAsInteger(0);
    status.Post();
  }
  return ticked;
}

TTableState TTransferRun::Tally(bool ran, const TCopyCounters& counters) {
  // Added for failed copies too, since their committed records are at the destination.
  outcome_.RecordsCopied += counters.Copied;
  if (!copyStarted_) {
    ++outcome_.TablesRefused;
    return TTableState::Refused;
  }
  if (!ran) {
    ++outcome_.TablesFailed;
    return TTableState::Failed;
  }
  // Refused records are counted only for copies that ran to their end or to an abort.
  outcome_.RecordsRefused += counters.Processed - counters.Copied;
  // A stop at the pump after the table's last record stopped nothing of it.
  if (stoppedInCopy_ && currentCount_ > 0 && counters.Processed >= currentCount_)
    stoppedInCopy_ = false;
  if (stoppedInCopy_) return TTableState::Stopped;
  ++outcome_.TablesCopied;
  return TTableState::Copied;
}

void TTransferRun::CompareOnly(TTable& status, const std::string& tableName, TTableOutcome& table) {
  table.State = TTableState::Compared;
  // Empty counters mean no refusals are expected.
  Verify(tableName, {});
  // The status row's count is what the destination holds and matched, when it was read.
  const std::int64_t matched = lastVerification_ ? lastVerification_->Records : 0;
  status.Edit();
  // The matched count is narrowed to 32 bits for the status field.
  status.FieldByName(kStatusRecordTransferedField).SetAsInteger(static_cast<std::int32_t>(matched));
  status.Post();
  if (lastVerification_ && lastVerification_->Verified())
    ++outcome_.TablesCopied;
  else
    ++outcome_.TablesFailed;
}

void TTransferRun::CountLogLines(TTableOutcome& table, std::size_t from) const {
  const std::vector<std::string>& lines = objects_.ErrorLog.Lines();
  for (std::size_t i = from; i < lines.size(); ++i) {
    // The warning marker is checked first, so a line carrying both markers counts as a warning,
    // grouped by its kind.
    if (lines[i].find(kWarningMarker) != std::string::npos)
      ++table.Warnings[WarningKindOf(lines[i])];
    else if (lines[i].find(kErrorMarker) != std::string::npos)
      ++table.Errors;
  }
}

void TTransferRun::NotReached(TTable& status, const std::string& why, bool fromCurrent) {
  // The cursor sits on the current row, which the walk has already recorded, so listing starts at
  // the next one unless fromCurrent.
  if (!fromCurrent) status.Next();
  for (; !status.Eof(); status.Next()) {
    if (status.FieldByName(kStatusTransferField).AsString() != kTransferYes) continue;
    TTableOutcome table;
    table.Name = status.FieldByName(kStatusTableNameField).AsString();
    table.SourceRecords = status.FieldByName(kStatusRecordCountField).IsNull()
                              ? 0
                              : status.FieldByName(kStatusRecordCountField).AsInteger();
    if (!why.empty()) {
      AppendError(" <-Tabela-> " + table.Name + kErrorMarker + why);
      table.Errors = 1;
    }
    outcome_.Tables.push_back(std::move(table));
  }
}

void TTransferRun::SkipTheRest(TTable& status) {
  // The destination is gone: every ticked table after this one is told, not tried.
  NotReached(status, "ni prenesena, povezava s ciljem je prekinjena");
}

bool TTransferRun::Pump(const TCopyCounters& counters) {
  TTable& status = objects_.StatusTable;
  // The live count is written only while CopyTable holds the row in edit.
  if (status.State() == TDataSetState::dsEdit)
    status.FieldByName(kStatusRecordTransferedField).SetAsInteger(counters.Copied);
  Report(counters);
  ProcessMessages();
  if (!Hooks.AbortRequested || !Hooks.AbortRequested()) return false;
  // Tally and the walk read this flag to tell a copy stopped part-way from one that finished.
  stoppedInCopy_ = true;
  return true;
}

void TTransferRun::Report(const TCopyCounters& counters) {
  if (!Hooks.OnProgress) return;
  TTransferProgress progress;
  progress.TableName = currentTable_;
  progress.TableRecordCount = currentCount_;
  progress.Processed = counters.Processed;
  progress.Copied = counters.Copied;
  progress.TablesDone = tablesDone_;
  progress.TablesTicked = tablesTicked_;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  progress.RunProcessed = processedBefore_ + counters.Processed;
  // RecordsPerSecond stays at its default when no time has passed. Example: 1000 before plus 500
  // now, over 3 seconds, gives 500 per second.
  if (seconds > 0) progress.RecordsPerSecond = static_cast<double>(progress.RunProcessed) / seconds;
  Hooks.OnProgress(progress);
}

void TTransferRun::AppendError(const std::string& line) {
  LogCompanyHeader();
  objects_.ErrorLog.Append(line);
}

void TTransferRun::LogCompanyHeader() {
  // The header appears once until the driver clears companyHeaderLogged_ through its setter.
  if (!companyRun_ || companyHeaderLogged_) return;
  companyHeaderLogged_ = true;
  objects_.ErrorLog.Append("Podjetje: " + companyName_);
}

}  // namespace selvane
