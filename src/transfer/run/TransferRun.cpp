#include "transfer/run/TransferRun.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "core/UiSeams.h"
#include "dataset/DataSet.h"
#include "desktop/Table.h"
#include "transfer/common/DestinationFailure.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/VerifyCopy.h"
#include "transfer/schema/StructureCopy.h"

namespace selvane {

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
  sourceUnreadable_ = false;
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
  try {
    keys_ = {};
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

void TTransferRun::RefuseObject(const std::string& tableName, const std::string& what,
                                const std::string& message) {
  ++outcome_.ObjectsRefused;
  AppendError(" <-Tabela-> " + tableName + kErrorMarker + what + " ni ustvarjen: '" + message +
              "'");
}

bool TTransferRun::ExecuteDdl(const std::string& tableName, const std::string& sql) {
  auto refusal = dest_->CreateTable(tableName, sql);
  if (!refusal) return true;
  // A key the destination refuses (a key too long, a type it cannot index) leaves the table
  // with its columns: the records still arrive.
  if (sql != plainCreate_ && !dest_->CreateTable(tableName, plainCreate_)) {
    RefuseObject(tableName, "ključ ali števec", *refusal);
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
  counters = {};
  copyStarted_ = false;
  std::unique_ptr<TRecordSink> sink;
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
  copyStarted_ = true;

  TRecordCopyContext context;
  context.TableName = tableName;
  context.ErrorLog = &objects_.ErrorLog;
  context.BlobLimit = options_.BlobLimit;
  context.BeforeRefusedLine = [this] { LogCompanyHeader(); };
  context.OnPump = [this](const TCopyCounters& now) { return Pump(now); };

  std::optional<std::string> failure;
  try {
    CopyRecords(*source, *sink, counters, context);
  } catch (const std::exception& e) {
    failure = e.what();
    if (LostConnection(e)) connectionLost_ = true;
  }
  source_->LogReadProblems(tableName);

  // What arrived is committed, also after a failure part-way: the count then says what is
  // really there.
  try {
    dest_->Commit();
  } catch (const std::exception& e) {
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
  if (options_.Verify) Verify(tableName, counters);
  return true;
}

void TTransferRun::FinishKeys(const std::string& tableName) {
  for (const TPlannedIndex& index : keys_.Indexes)
    if (const auto refusal = dest_->RunStatement(index.Statement))
      RefuseObject(tableName, "indeks " + index.Name, *refusal);
  if (keys_.Counter.empty() || dest_->Dialect().Keys.RestartCounter.empty()) return;
  try {
    const std::int64_t highest =
        dest_->ReadInteger(HighestCounterText(keys_, tableName, dest_->Dialect())).value_or(0);
    for (const std::string& restart :
         RestartCounterText(keys_, tableName, highest, dest_->Dialect()))
      if (const auto refusal = dest_->RunStatement(restart)) {
        RefuseObject(tableName, "števec " + keys_.Counter, *refusal);
        return;
      }
  } catch (const std::exception& e) {
    RefuseObject(tableName, "števec " + keys_.Counter, e.what());
  }
}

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
  source_->CloseTable();
  dest_->CloseReadBack();
  if (Hooks.OnVerified) Hooks.OnVerified(tableName, result);
}

// ---- the run ----

void TTransferRun::TransferDatabase(TTransferMode mode) {
  connectionLost_ = false;
  if (mode == TTransferMode::tmCompany && Hooks.ApplyCompanySettings)
    Hooks.ApplyCompanySettings(*this);
  if (!OpenEnds(mode)) return;
  struct CloseAtEnd {
    TTransferRun& run;
    ~CloseAtEnd() { run.CloseEnds(); }
  } closeAtEnd{*this};
  if (mode == TTransferMode::tmCompany && Hooks.RefillStatusTable) Hooks.RefillStatusTable(*this);
  WalkStatusTable();
}

bool TTransferRun::OpenEnds(TTransferMode mode) {
  const bool byName = mode == TTransferMode::tmSingle;
  // Each end is opened whatever became of the other, so both say what is wrong with them.
  const bool source = source_->Open(Hooks, byName);
  const bool dest = dest_->Open(Hooks, byName);
  outcome_.DatabasesNotOpened += (source ? 0 : 1) + (dest ? 0 : 1);
  return source && dest;
}

void TTransferRun::CloseEnds() {
  source_->Close();
  dest_->Close();
}

void TTransferRun::WalkStatusTable() {
  TTable& status = objects_.StatusTable;
  started_ = std::chrono::steady_clock::now();
  processedBefore_ = 0;
  tablesDone_ = 0;
  tablesTicked_ = 0;
  // Every ticked table starts at nothing copied: a count this run does not write again (a
  // table not created, not opened, or not reached before an abort) would otherwise show an
  // earlier run's copy as this one's.
  for (status.First(); !status.Eof(); status.Next()) {
    if (status.FieldByName("Transfer").AsString() != "T") continue;
    ++tablesTicked_;
    TField& copied = status.FieldByName("RecordTransfered");
    if (!copied.IsNull() && copied.AsInteger() == 0) continue;
    status.Edit();
    copied.SetAsInteger(0);
    status.Post();
  }
  outcome_.TablesTicked += tablesTicked_;

  std::string lastTable;
  for (status.First(); !status.Eof(); status.Next()) {
    if (status.FieldByName("Transfer").AsString() != "T") continue;
    const std::string tableName = status.FieldByName("TableName").AsString();
    lastTable = tableName;
    currentTable_ = tableName;
    currentCount_ = status.FieldByName("RecordCount").IsNull()
                        ? 0
                        : status.FieldByName("RecordCount").AsInteger();
    bool created = false;
    if (const auto text = BuildCreateTable(tableName)) {
      if (options_.DropExisting) DropTable(tableName);
      created = ExecuteDdl(tableName, *text);
    }
    TCopyCounters counters;
    stoppedInCopy_ = false;
    if ((options_.AppendToExisting && !sourceUnreadable_) || created) {
      status.Edit();
      const bool ran = CopyTable(tableName, counters);
      if (copyStarted_) status.FieldByName("RecordTransfered").SetAsInteger(counters.Copied);
      status.Post();
      if (created && copyStarted_ && !connectionLost_) FinishKeys(tableName);
      Tally(ran, counters);
    } else {
      ++outcome_.TablesRefused;
    }
    processedBefore_ += counters.Processed;
    ++tablesDone_;
    Report(counters);
    ProcessMessages();
    if (connectionLost_) {
      SkipTheRest(status);
      break;
    }
    if (Hooks.AbortRequested && Hooks.AbortRequested()) {
      // An abort after the last table stopped nothing.
      outcome_.Aborted = stoppedInCopy_ || tablesDone_ < tablesTicked_;
      break;
    }
  }
  if (outcome_.Aborted) objects_.ErrorLog.Append(AbortedRunLine(lastTable, outcome_));
}

void TTransferRun::Tally(bool ran, const TCopyCounters& counters) {
  outcome_.RecordsCopied += counters.Copied;
  if (!copyStarted_) {
    ++outcome_.TablesRefused;
    return;
  }
  if (!ran) {
    ++outcome_.TablesFailed;
    return;
  }
  outcome_.RecordsRefused += counters.Processed - counters.Copied;
  // A stop at the pump after the table's last record stopped nothing of it.
  if (stoppedInCopy_ && currentCount_ > 0 && counters.Processed >= currentCount_)
    stoppedInCopy_ = false;
  if (!stoppedInCopy_) ++outcome_.TablesCopied;
}

void TTransferRun::SkipTheRest(TTable& status) {
  // The destination is gone: every ticked table after this one is told, not tried.
  for (status.Next(); !status.Eof(); status.Next())
    if (status.FieldByName("Transfer").AsString() == "T")
      AppendError(" <-Tabela-> " + status.FieldByName("TableName").AsString() + kErrorMarker +
                  "ni prenesena, povezava s ciljem je prekinjena");
}

bool TTransferRun::Pump(const TCopyCounters& counters) {
  TTable& status = objects_.StatusTable;
  if (status.State() == TDataSetState::dsEdit)
    status.FieldByName("RecordTransfered").SetAsInteger(counters.Copied);
  Report(counters);
  ProcessMessages();
  if (!Hooks.AbortRequested || !Hooks.AbortRequested()) return false;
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
  if (seconds > 0)
    progress.RecordsPerSecond =
        static_cast<double>(processedBefore_ + counters.Processed) / seconds;
  Hooks.OnProgress(progress);
}

void TTransferRun::AppendError(const std::string& line) {
  LogCompanyHeader();
  objects_.ErrorLog.Append(line);
}

void TTransferRun::LogCompanyHeader() {
  if (!companyRun_ || companyHeaderLogged_) return;
  companyHeaderLogged_ = true;
  objects_.ErrorLog.Append("Podjetje: " + companyName_);
}

}  // namespace selvane
