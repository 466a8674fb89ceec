/*
 * Writes and reads the report file a --jobs process leaves for its run. The process's
 * WorkerReportFile turns each event into one tab-separated line whose first field names its kind,
 * flushed as soon as it is written. The run's ReadWorkerReport reads the same file back line by
 * line. It picks the record by that first field, skips lines of an unknown kind or with the wrong
 * number of fields, and lets a later line of the same kind overwrite a single-valued part.
 */
#include "WorkerReport.h"

#include <sstream>
#include <stdexcept>

#include "ErrorLogFile.h"
#include "RunReport.h"

namespace selvane::cli {
namespace {

// The first `count` tab-separated fields of `line`, and the rest after them as one.
std::vector<std::string> Fields(const std::string& line, std::size_t count) {
  // Splits at the first `count` tabs and keeps everything after them, tabs included, as the last
  // field. For "table\t3\t2\tA\tB" with count 3 this gives "table", "3", "2" and "A\tB". A line
  // with fewer tabs comes back shorter than count + 1, which is how the readers below spot it.
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() < count) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string::npos) break;
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(std::min(start, line.size())));
  return fields;
}

std::int64_t Number(const std::string& text) {
  try {
    // std::stoll throws both when the text holds no number and when the number is out of range;
    // either way the caller gets one runtime_error that quotes the text.
    return std::stoll(text);
  } catch (const std::exception&) {
    throw std::runtime_error("a report of a --jobs process holds \"" + text +
                             "\" where a number belongs");
  }
}

}  // namespace

WorkerReportFile::WorkerReportFile(const std::string& path)
    : file_(path, std::ios::binary | std::ios::trunc) {
  if (!file_) throw std::runtime_error("cannot write the report file " + path);
}

// Each record is flushed on its own, so the file already holds every record written so far if the
// process dies before its end.
void WorkerReportFile::Write(const std::string& record) { file_ << record << "\n" << std::flush; }

void WorkerReportFile::Log(bool warning, const std::string& line) {
  Write(std::string("log\t") + (warning ? "W" : "E") + "\t" + OneLine(line));
}

void WorkerReportFile::TableFinished(const TProgressPrinter::TTableOutcome& table) {
  Write("table\t" + std::to_string(table.processed) + "\t" + std::to_string(table.copied) + "\t" +
        OneLine(table.name));
}

void WorkerReportFile::Status(const TStatusRow& row) {
  Write("status\t" + std::to_string(row.ticked ? 1 : 0) + "\t" + std::to_string(row.records) +
        "\t" + std::to_string(row.copied) + "\t" + OneLine(row.table));
}

void WorkerReportFile::CompanyStarted(const std::string& company) {
  Write("company\t" + OneLine(company));
}

void WorkerReportFile::Outcome(const TRunOutcome& o) {
  std::ostringstream record;
  record << "outcome\t" << o.TablesTicked << "\t" << o.TablesCopied << "\t" << o.TablesRefused
         << "\t" << o.TablesFailed << "\t" << o.RecordsCopied << "\t" << o.RecordsRefused << "\t"
         << o.DatabasesNotOpened << "\t" << (o.Aborted ? 1 : 0);
  // JSON's dump is one line: a line break inside a name is written as \n.
  for (const TTableOutcome& table : o.Tables)
    Write("result\t" +
          TableJson(table).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  Write(record.str());
  // Keys, indexes and counters refused: a record of its own, after the outcome it adds to.
  Write("objects\t" + std::to_string(o.ObjectsRefused));
}

void WorkerReportFile::Verified(int compared, int verified, std::int64_t records) {
  Write("verified\t" + std::to_string(compared) + "\t" + std::to_string(verified) + "\t" +
        std::to_string(records));
}

void WorkerReportFile::EndFailed() { Write("endfailed"); }

void WorkerReportFile::Finished(bool complete) {
  Write(std::string("finished\t") + (complete ? "1" : "0"));
}

TWorkerReport ReadWorkerReport(const std::string& path) {
  TWorkerReport report;
  // A missing file leaves the stream failed, the loop never runs and the report stays at its
  // defaults.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  auto int32 = [](const std::string& text) { return static_cast<std::int32_t>(Number(text)); };
  while (std::getline(in, line)) {
    // A line without a tab is its own kind, which is how "endfailed" is recognised.
    const std::string kind = line.substr(0, line.find('\t'));
    if (kind == "log") {
      const auto f = Fields(line, 2);
      if (f.size() == 3) report.log.push_back({f[1] == "W", f[2]});
    } else if (kind == "table") {
      const auto f = Fields(line, 3);
      if (f.size() == 4) report.tables.push_back({f[3], int32(f[1]), int32(f[2])});
    } else if (kind == "status") {
      const auto f = Fields(line, 4);
      if (f.size() == 5) report.status.push_back({f[4], f[1] == "1", int32(f[2]), int32(f[3])});
    } else if (kind == "company") {
      const auto f = Fields(line, 1);
      if (f.size() == 2) report.companies.push_back(f[1]);
    } else if (kind == "outcome") {
      const auto f = Fields(line, 8);
      // A malformed outcome line is dropped and leaves what an earlier one set.
      if (f.size() != 9) continue;
      TRunOutcome& o = report.outcome;
      o.TablesTicked = int32(f[1]);
      o.TablesCopied = int32(f[2]);
      o.TablesRefused = int32(f[3]);
      o.TablesFailed = int32(f[4]);
      o.RecordsCopied = Number(f[5]);
      o.RecordsRefused = Number(f[6]);
      o.DatabasesNotOpened = int32(f[7]);
      o.Aborted = f[8] == "1";
    } else if (kind == "result") {
      const auto f = Fields(line, 1);
      if (f.size() != 2) continue;
      try {
        report.outcome.Tables.push_back(TableFromJson(nlohmann::ordered_json::parse(f[1])));
      } catch (const std::exception&) {
        // A line cut short by the process's end: its table is told by the run instead.
      }
    } else if (kind == "objects") {
      const auto f = Fields(line, 1);
      if (f.size() == 2) report.outcome.ObjectsRefused = int32(f[1]);
    } else if (kind == "verified") {
      const auto f = Fields(line, 3);
      if (f.size() != 4) continue;
      report.tablesCompared = int32(f[1]);
      report.tablesVerified = int32(f[2]);
      report.recordsVerified = Number(f[3]);
    } else if (kind == "endfailed") {
      report.endFailed = true;
    } else if (kind == "finished") {
      report.finished = true;
      // Only the exact line "finished\t1" counts as complete; "finished" followed by anything else
      // means finished but not complete.
      report.complete = line == "finished\t1";
    }
  }
  return report;
}

}  // namespace selvane::cli
