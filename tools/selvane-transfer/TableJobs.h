#pragma once

// --jobs N for tables: the ticked tables are copied by up to N processes of this program at
// once, each given one table (WorkerArguments.h) and so its own connection to each end, its
// own status table and its own Ctrl-C. Everything the processes share is on disk or on a
// server, never in memory: the desktop engine's objects, the embedded InterBase engine and
// the message seams stay one process's own.
//
// As each process ends, its table is told whole, in the order the tables finish: the
// process's messages, its error-log lines (appended to the run's error log, so that a table's
// lines stay together), and its progress line, numbered as the run's. Ctrl-C or SIGTERM is
// passed on to every running process, which stops as the abort button does (what arrived is
// committed and counted); no table is started after it, and the run logs one abort line, as a
// run without --jobs does, in place of the processes' own.
//
// A process that ends without its report (killed, crashed) leaves one error-log line naming
// its table and how it ended; its table counts as not arrived.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Report.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/RunOutcome.h"

namespace selvane::cli {

struct TTableJobsResult {
  // The rows handed in, each ticked row's copied count as its process reported it.
  std::vector<TStatusRow> rows;
  TRunOutcome outcome;
  int tablesCompared = 0;
  int tablesVerified = 0;
  std::int64_t recordsVerified = 0;
  // A process could not open an end (it said why).
  bool endFailed = false;
  // Each table's final counts, in the order the tables finished.
  std::vector<TProgressPrinter::TTableOutcome> finished;
};

// Copies the ticked `rows` (the status table as the run listed it) by up to `jobs` processes;
// their files are kept in `folder`.
TTableJobsResult CopyTablesByJobs(const TTransferArguments& arguments, int jobs,
                                  std::vector<TStatusRow> rows, const std::string& folder,
                                  TProgressPrinter& progress, TErrorLog& errorLog,
                                  std::ostream& out, std::ostream& err);

// The line a table gets whose process ended without its report.
std::string UnexpectedEndLine(const std::string& table, const std::string& howItEnded);

}  // namespace selvane::cli
