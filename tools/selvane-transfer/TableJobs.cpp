/*
 * Copies the ticked rows of a status table with a job pool, one worker process per table, and
 * folds each worker's report file into one result as that worker ends. Run queues the ticked rows
 * and gives the pool a Start, which launches a worker with the table's own .report, .out and .err
 * files, and a Finished, which calls Finish. Finish reads the report, passes on output and log
 * lines, and either merges the counts or records the table as lost; Tell prints the progress line.
 * After the pool returns, Run adds the tables never started and logs at most one abort line.
 */
#include "TableJobs.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>

#include "JobPool.h"
#include "WorkerArguments.h"
#include "WorkerProcess.h"
#include "WorkerReport.h"

namespace selvane::cli {
namespace {

class TableJobs {
 public:
  TableJobs(const TTransferArguments& arguments, const std::string& folder,
            TProgressPrinter& progress, TErrorLog& errorLog, std::ostream& out, std::ostream& err)
      : arguments_(arguments),
        folder_(folder),
        progress_(progress),
        errorLog_(errorLog),
        out_(out),
        err_(err) {}

  TTableJobsResult Run(int jobs, std::vector<TStatusRow> rows);

 private:
  // Row i's files are named table-(i+1) in the folder, so row 0 uses table-1.report, table-1.out
  // and table-1.err.
  std::string Base(std::size_t row) const { return folder_ + "table-" + std::to_string(row + 1); }
  void Finish(std::size_t row, const WorkerProcess& process, bool stopAsked);
  void Tell(const std::string& name, std::int32_t processed, std::int32_t copied);

  const TTransferArguments& arguments_;
  // Held by reference: the caller's string must outlive the object.
  const std::string& folder_;
  TProgressPrinter& progress_;
  TErrorLog& errorLog_;
  std::ostream& out_;
  std::ostream& err_;
  TTableJobsResult result_;
  // ticked_ is the number of queued tables, done_ the number of tables told so far, and processed_
  // their summed processed records, which feeds the rate.
  int ticked_ = 0;
  int done_ = 0;
  std::int64_t processed_ = 0;
  std::chrono::steady_clock::time_point started_;
};

TTableJobsResult TableJobs::Run(int jobs, std::vector<TStatusRow> rows) {
  result_.rows = std::move(rows);
  std::vector<std::size_t> queue;
  for (std::size_t i = 0; i < result_.rows.size(); ++i) {
    if (!result_.rows[i].ticked) continue;
    // As a run without --jobs starts: a table not reached shows nothing copied.
    result_.rows[i].copied = 0;
    queue.push_back(i);
  }
  ticked_ = static_cast<int>(queue.size());
  started_ = std::chrono::steady_clock::now();
  TJobPool pool;
  // The pool's index is a position in queue, not a status row; queue maps it back to the row.
  pool.Start = [&](int index) {
    const std::size_t row = queue[static_cast<std::size_t>(index)];
    return std::make_unique<WorkerProcess>(
        TableWorkerArguments(arguments_, result_.rows[row].table, Base(row) + ".report"),
        Base(row) + ".out", Base(row) + ".err");
  };
  pool.Finished = [&](int index, const WorkerProcess& process, bool stopAsked) {
    Finish(queue[static_cast<std::size_t>(index)], process, stopAsked);
  };
  // The loop below reads `started` as the number of queued tables begun, in queue order; a
  // negative value counts as none.
  const int started = RunJobs(ticked_, jobs, pool);

  // Tables the stop left unstarted were ticked and got nothing, as in a run without --jobs.
  const int unstarted = ticked_ - started;
  for (int index = std::max(started, 0); index < ticked_; ++index) {
    const TStatusRow& row = result_.rows[queue[static_cast<std::size_t>(index)]];
    TTableOutcome table;
    table.Name = row.table;
    table.SourceRecords = row.records;
    result_.outcome.Tables.push_back(std::move(table));
  }
  result_.outcome.TablesTicked += unstarted;
  result_.outcome.Aborted = result_.outcome.Aborted || unstarted > 0;
  // Named after the last table started, as a run without --jobs names the one it stopped at.
  const std::size_t last = queue[static_cast<std::size_t>(std::max(started, 1) - 1)];
  if (result_.outcome.Aborted)
    errorLog_.Append(AbortedRunLine(result_.rows[last].table, result_.outcome));
  return std::move(result_);
}

void TableJobs::Tell(const std::string& name, std::int32_t processed, std::int32_t copied) {
  ++done_;
  processed_ += processed;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  TTransferProgress p;
  p.TableName = name;
  p.Processed = processed;
  p.Copied = copied;
  p.TablesDone = done_;
  p.TablesTicked = ticked_;
  // The rate covers every table told since Run began: 5000 records in 2.5 seconds gives 2000 per
  // second, and zero elapsed time gives 0.
  p.RecordsPerSecond = seconds > 0 ? static_cast<double>(processed_) / seconds : 0;
  for (const TStatusRow& row : result_.rows)
    if (row.table == name) p.TableRecordCount = row.records;
  progress_.Update(p);
}

void TableJobs::Finish(std::size_t index, const WorkerProcess& process, bool stopAsked) {
  TStatusRow& row = result_.rows[index];
  const TWorkerReport report = ReadWorkerReport(Base(index) + ".report");
  PassOnOutput(process, out_, err_);
  // The process's own abort line names only its table; the run logs its own at the end.
  const std::string ownAbortLine =
      report.outcome.Aborted ? AbortedRunLine(row.table, report.outcome) : std::string();
  for (const TWorkerReport::TLogLine& line : report.log) {
    if (line.warning)
      errorLog_.AppendWarning(line.text);
    else if (line.text != ownAbortLine)
      errorLog_.Append(line.text);
  }

  if (!report.finished) {
    // Stopped by the Ctrl-C passed on before it began copying: not reached, as a run without
    // --jobs leaves the tables after the one it stopped at.
    const bool stoppedBeforeCopying = stopAsked && report.tables.empty() &&
                                      process.HowItEnded() == "signal " + std::to_string(SIGINT);
    ++result_.outcome.TablesTicked;
    // Its process told nothing of it: not reached, or failed with the line below.
    TTableOutcome lost;
    lost.Name = row.table;
    lost.SourceRecords = row.records;
    // A table stopped before copying counts no error; any other lost table counts one error and
    // one failed table.
    lost.State = stoppedBeforeCopying ? TTableState::NotReached : TTableState::Failed;
    lost.Errors = stoppedBeforeCopying ? 0 : 1;
    result_.outcome.Tables.push_back(std::move(lost));
    // Returning here leaves that table without a progress line, so done_ does not count it.
    if (stoppedBeforeCopying) {
      result_.outcome.Aborted = true;
      return;
    }
    ++result_.outcome.TablesFailed;
    errorLog_.Append(UnexpectedEndLine(row.table, process.HowItEnded()));
    std::vector<TProgressPrinter::TTableOutcome> told = report.tables;
    // A worker that told no tables still gets one progress line for its table, with nothing
    // processed or copied.
    if (told.empty()) told.push_back({row.table, 0, 0});
    for (const auto& finished : told) {
      Tell(finished.name, finished.processed, finished.copied);
      result_.finished.push_back(finished);
    }
    return;
  }
  // Only a finished report's counts are merged; endFailed stays true once any worker has set it.
  result_.outcome += report.outcome;
  result_.tablesCompared += report.tablesCompared;
  result_.tablesVerified += report.tablesVerified;
  result_.recordsVerified += report.recordsVerified;
  result_.endFailed = result_.endFailed || report.endFailed;
  // Only this worker's own table, when ticked in its report, sets the copied count of the run's
  // row.
  for (const TStatusRow& reported : report.status)
    if (reported.table == row.table && reported.ticked) row.copied = reported.copied;
  for (const auto& finished : report.tables) {
    Tell(finished.name, finished.processed, finished.copied);
    result_.finished.push_back(finished);
  }
}

}  // namespace

// The line is the table name, kErrorMarker and the worker's end text in parentheses; "signal 9"
// ends it with "(signal 9)".
std::string UnexpectedEndLine(const std::string& table, const std::string& howItEnded) {
  return " <-Tabela-> " + table + kErrorMarker + "prenos tabele se je nepričakovano končal (" +
         howItEnded + ")";
}

TTableJobsResult CopyTablesByJobs(const TTransferArguments& arguments, int jobs,
                                  std::vector<TStatusRow> rows, const std::string& folder,
                                  TProgressPrinter& progress, TErrorLog& errorLog,
                                  std::ostream& out, std::ostream& err) {
  // A new TableJobs for each call, so the counters and result start empty every time.
  return TableJobs(arguments, folder, progress, errorLog, out, err).Run(jobs, std::move(rows));
}

}  // namespace selvane::cli
