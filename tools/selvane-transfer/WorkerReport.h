#pragma once

// What a process started by a run with --jobs tells that run: its error-log lines with their
// kind, each table's final counts, its status rows, its run's outcome and its verification,
// one record per line of a file, written as they arise (so that what a process wrote before
// it died is still read), and a last line saying the process got to its end. Fields are
// separated by tabs, the free text (a table name, a log line) last; log lines are one line
// already (ErrorLogFile.h).

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Report.h"
#include "transfer/common/RunOutcome.h"

namespace selvane::cli {

struct TWorkerReport {
  struct TLogLine {
    bool warning = false;
    std::string text;
  };
  std::vector<TLogLine> log;
  std::vector<TProgressPrinter::TTableOutcome> tables;
  std::vector<TStatusRow> status;
  // The companies whose copy began (a company run).
  std::vector<std::string> companies;
  TRunOutcome outcome;
  int tablesCompared = 0;
  int tablesVerified = 0;
  std::int64_t recordsVerified = 0;
  bool endFailed = false;
  // The process got to its end and said so; without it the rest is what it wrote before.
  bool finished = false;
  bool complete = false;
};

// The writing side, in the process.
class WorkerReportFile {
 public:
  // Fails with std::runtime_error when the file cannot be made.
  explicit WorkerReportFile(const std::string& path);

  void Log(bool warning, const std::string& line);
  void TableFinished(const TProgressPrinter::TTableOutcome& table);
  void Status(const TStatusRow& row);
  void CompanyStarted(const std::string& company);
  // The run's outcome, its tables included (each one record).
  void Outcome(const TRunOutcome& outcome);
  void Verified(int compared, int verified, std::int64_t records);
  void EndFailed();
  void Finished(bool complete);

 private:
  void Write(const std::string& record);
  std::ofstream file_;
};

// The reading side: whatever the file holds, nothing when it is missing.
TWorkerReport ReadWorkerReport(const std::string& path);

}  // namespace selvane::cli
