#pragma once

// --report FILE.json: what a run did, for a person or a job runner to keep and check later
// (the format is described in docs/report.md, its JSON Schema in docs/report.schema.json).
// The report is built up as the run goes and written once at its end, whatever ended it (the
// last table, Ctrl-C, a lost connection, an end that did not open), to a file beside the
// target that is then renamed over it: a reader finds the earlier report or the whole new
// one, never half of one.

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "Arguments.h"
#include "transfer/common/RunOutcome.h"
#include "transfer/run/TransferPlan.h"

namespace selvane::cli {

// One table's outcome as the report holds it, and back (a --jobs process hands its tables to
// its run this way).
nlohmann::ordered_json TableJson(const TTableOutcome& table);
TTableOutcome TableFromJson(const nlohmann::ordered_json& json);

class TRunReport {
 public:
  explicit TRunReport(const TTransferArguments& arguments);

  // What the destination speaks, once known (an ODBC destination's driver names it).
  void SetDestinationDialect(const std::string& dialect) { destinationDialect_ = dialect; }
  // A line the operator was shown as a warning about the run as a whole (a pattern that
  // matched nothing).
  void AddWarning(const std::string& text) { warnings_.push_back(text); }
  // The tables of the run, or of one company of a company run.
  void AddSection(const std::string& company, const std::string& database,
                  const TRunOutcome& outcome);
  void SetPlan(const TRunPlan& plan) { plan_ = plan; }

  // The whole report, ended now.
  nlohmann::ordered_json Json(int exitStatus, bool interrupted, int errors, int warnings) const;
  // Writes it to `path`, atomically; false, after saying why on `err`, when it could not be.
  bool Write(const std::string& path, int exitStatus, bool interrupted, int errors, int warnings,
             std::ostream& err) const;

 private:
  struct TSection {
    std::string company;
    std::string database;
    TRunOutcome outcome;
  };
  const TTransferArguments& arguments_;
  std::chrono::system_clock::time_point started_;
  std::chrono::steady_clock::time_point startedSteady_;
  std::string destinationDialect_;
  std::vector<std::string> warnings_;
  std::vector<TSection> sections_;
  std::optional<TRunPlan> plan_;
};

// The version of this program.
std::string ProgramVersion();

// A time as UTC ISO 8601 with milliseconds: 2026-12-13T19:20:00.123Z.
std::string IsoUtc(std::chrono::system_clock::time_point time);

}  // namespace selvane::cli
