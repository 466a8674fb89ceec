/*
 * Builds the JSON run report and writes it atomically. TRunReport collects sections (one per
 * company, or one for a plain run) through AddSection, alongside the plan, warnings and
 * destination dialect it carries. Json combines these with the arguments, wall-clock timestamps,
 * the steady-clock duration and summed totals into an ordered document. TableJson and
 * TableFromJson convert a table outcome in both directions, so a report written by one process can
 * be read back by another. Write dumps the document to a temporary file beside the target, syncs
 * it to disk and renames it over the target.
 */
#include "RunReport.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>

#include "transfer/common/DatabaseKind.h"
#include "version/Version.h"

namespace selvane::cli {
namespace {

using json = nlohmann::ordered_json;

// Kind names as the report spells them; at() throws for any kind not listed.
const std::map<TDatabaseKind, std::string> kKindNames = {
    {dkParadox, "paradox"}, {dkInterBase, "interbase"}, {dkSqlServer, "sqlserver"}};

// An end as the operator named it; a password never is part of it.
json EndJson(const TEndArgument& end, const std::string& dialect) {
  // The dialect is null rather than an empty string when none is known.
  json value = {{"kind", kKindNames.at(end.kind)}};
  value["dialect"] = dialect.empty() ? json(nullptr) : json(dialect);
  // An end given as a connection string has a null name and carries its driver and attributes
  // instead.
  if (end.IsConnectionString()) {
    value["name"] = nullptr;
    value["driver"] = end.driver;
    value["attributes"] = end.attributes;
  } else {
    value["name"] = end.name;
  }
  // Only ODBC kinds carry a user, and no password field is ever written.
  if (IsOdbcKind(end.kind)) value["user"] = end.user;
  return value;
}

json OptionsJson(const TTransferArguments& a) {
  json options = {{"tables", a.tables},
                  {"exclude", a.excludes},
                  {"tablesFrom", a.tablesFrom.empty() ? json(nullptr) : json(a.tablesFrom)},
                  {"drop", a.dropExisting},
                  {"append", a.appendToExisting},
                  {"verify", a.verify},
                  {"verifyOnly", a.verifyOnly},
                  {"plan", a.plan},
                  {"blobLimit", a.blobLimit},
                  {"jobs", a.jobs},
                  {"errorLog", a.errorLog}};
  // The companies key is always present: an object on a company run, and null otherwise. The shard
  // is written as "Index/Count", for example "2/4".
  if (a.companies)
    options["companies"] = {
        {"sourceCompanyTable", a.sourceCompanyTable},
        {"destCompanyTable", a.destCompanyTable},
        {"server", a.server},
        {"dataPath", a.dataPath},
        {"shard", std::to_string(a.shard.Index) + "/" + std::to_string(a.shard.Count)},
        {"resume", a.resume}};
  else
    options["companies"] = nullptr;
  return options;
}

json OutcomeJson(const TRunOutcome& o) {
  return {{"tablesTicked", o.TablesTicked},
          {"tablesCopied", o.TablesCopied},
          {"tablesRefused", o.TablesRefused},
          {"tablesFailed", o.TablesFailed},
          {"recordsCopied", o.RecordsCopied},
          {"recordsRefused", o.RecordsRefused},
          {"databasesNotOpened", o.DatabasesNotOpened},
          {"aborted", o.Aborted}};
}

json PlanJson(const TRunPlan& plan) {
  json tables = json::array();
  for (const TTablePlan& t : plan.Tables) {
    json columns = json::array();
    for (const TColumnPlan& c : t.Columns)
      columns.push_back(
          {{"name", c.Name}, {"sourceType", c.SourceType}, {"type", c.Type}, {"rule", c.Rule}});
    tables.push_back({{"name", t.Name},
                      {"sourceRecords", t.SourceRecords},
                      {"create", t.Create.empty() ? json(nullptr) : json(t.Create)},
                      {"columns", columns},
                      {"exists", t.Exists},
                      {"refusals", t.Refusals},
                      {"warnings", t.Warnings}});
  }
  return {
      {"opened", plan.Opened}, {"destinationDialect", plan.DestinationDialect}, {"tables", tables}};
}

}  // namespace

std::string ProgramVersion() { return VersionText(); }

std::string IsoUtc(std::chrono::system_clock::time_point time) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  // Milliseconds since the epoch are split into whole seconds for gmtime_r and a remainder for the
  // fraction: 12,345 ms gives 12 seconds and ".345".
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(milliseconds % 1000));
  return text;
}

// recordsPerSecond is derived from read records over seconds, and is 0 when no time was measured:
// 5,000 records read in 2.5 s gives 2000.
json TableJson(const TTableOutcome& t) {
  json value = {
      {"name", t.Name},
      {"state", TableStateName(t.State)},
      {"sourceRecords", t.SourceRecords},
      {"read", t.Read},
      {"copied", t.Copied},
      {"refused", t.Refused},
      {"created", t.Created},
      {"dropped", t.Dropped},
      {"appended", t.Appended},
      {"errors", t.Errors},
      {"warnings", t.Warnings},
      {"seconds", t.Seconds},
      {"recordsPerSecond", t.Seconds > 0 ? static_cast<double>(t.Read) / t.Seconds : 0.0}};
  // A table without verification gets an explicit null, which TableFromJson checks before reading
  // any verification keys.
  if (!t.Verification) {
    value["verification"] = nullptr;
    return value;
  }
  const TVerifyResult& v = *t.Verification;
  json checksums = json::array();
  for (const TColumnChecksums& c : v.Checksums)
    checksums.push_back({{"column", c.Column},
                         {"source", c.Source},
                         {"destination", c.Destination},
                         {"sourceValues", c.SourceValues},
                         {"destinationValues", c.DestinationValues},
                         {"equal", c.Source == c.Destination}});
  // A checksum's equal flag compares the source and destination strings.
  value["verification"] = {{"verified", v.Verified()},
                           {"recordsCompared", v.Records},
                           {"differences", v.Mismatches},
                           {"compared", v.Compared},
                           {"checksums", checksums}};
  return value;
}

// Reverses TableJson, reading the keys it writes. at() throws on a missing key or an unknown state
// name. recordsPerSecond, verified and each checksum's equal are not read back, since they are
// derived from the other fields.
TTableOutcome TableFromJson(const json& value) {
  static const std::map<std::string, TTableState> states = {
      {"copied", TTableState::Copied},          {"refused", TTableState::Refused},
      {"failed", TTableState::Failed},          {"stopped", TTableState::Stopped},
      {"not-reached", TTableState::NotReached}, {"compared", TTableState::Compared}};
  TTableOutcome t;
  t.Name = value.at("name").get<std::string>();
  t.State = states.at(value.at("state").get<std::string>());
  t.SourceRecords = value.at("sourceRecords").get<std::int64_t>();
  t.Read = value.at("read").get<std::int64_t>();
  t.Copied = value.at("copied").get<std::int64_t>();
  t.Refused = value.at("refused").get<std::int64_t>();
  t.Created = value.at("created").get<bool>();
  t.Dropped = value.at("dropped").get<bool>();
  t.Appended = value.at("appended").get<bool>();
  t.Errors = value.at("errors").get<int>();
  t.Warnings = value.at("warnings").get<std::map<std::string, int>>();
  t.Seconds = value.at("seconds").get<double>();
  const json& v = value.at("verification");
  if (v.is_null()) return t;
  TVerifyResult result;
  result.Records = v.at("recordsCompared").get<std::int64_t>();
  result.Mismatches = v.at("differences").get<std::int64_t>();
  result.Compared = v.at("compared").get<bool>();
  for (const json& c : v.at("checksums"))
    result.Checksums.push_back(
        {c.at("column").get<std::string>(), c.at("source").get<std::string>(),
         c.at("destination").get<std::string>(), c.at("sourceValues").get<std::int64_t>(),
         c.at("destinationValues").get<std::int64_t>()});
  t.Verification = result;
  return t;
}

// The wall clock gives the timestamps and the steady clock the duration, so a clock change during
// the run does not distort seconds.
TRunReport::TRunReport(const TTransferArguments& arguments)
    : arguments_(arguments),
      started_(std::chrono::system_clock::now()),
      startedSteady_(std::chrono::steady_clock::now()) {}

void TRunReport::AddSection(const std::string& company, const std::string& database,
                            const TRunOutcome& outcome) {
  sections_.push_back({company, database, outcome});
}

json TRunReport::Json(int exitStatus, bool interrupted, int errors, int warnings) const {
  const auto finished = std::chrono::system_clock::now();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startedSteady_).count();
  // Paradox and InterBase report a fixed dialect. Other kinds report none unless a connected
  // destination named one in destinationDialect_.
  static const std::map<TDatabaseKind, std::string> desktopDialects = {{dkParadox, "Paradox"},
                                                                       {dkInterBase, "InterBase"}};
  auto fixedDialect = [&](const TEndArgument& end) {
    const auto found = desktopDialects.find(end.kind);
    return found == desktopDialects.end() ? std::string() : found->second;
  };
  json sections = json::array();
  TRunOutcome total;
  for (const TSection& s : sections_) {
    json tables = json::array();
    for (const TTableOutcome& t : s.outcome.Tables) tables.push_back(TableJson(t));
    sections.push_back({{"company", s.company.empty() ? json(nullptr) : json(s.company)},
                        {"database", s.database.empty() ? json(nullptr) : json(s.database)},
                        {"tables", tables},
                        {"outcome", OutcomeJson(s.outcome)}});
    // The top-level outcome is the sum of every section's outcome, to which the run-level fields
    // are then added.
    total += s.outcome;
  }
  // Plan takes precedence over verify-only, and either one takes precedence over the default copy
  // mode.
  const std::string mode = arguments_.plan         ? "plan"
                           : arguments_.verifyOnly ? "verify-only"
                                                   : "copy";
  json outcome = OutcomeJson(total);
  outcome["interrupted"] = interrupted;
  outcome["errorLogErrors"] = errors;
  outcome["errorLogWarnings"] = warnings;
  // complete follows only the exit status handed in: 0 is complete and anything else is not.
  outcome["complete"] = exitStatus == 0;
  outcome["exitStatus"] = exitStatus;
  // The document's keys keep this order because ordered_json keeps insertion order.
  return {{"format", "selvane-transfer-report"},
          {"formatVersion", 1},
          {"program", {{"name", "selvane-transfer"}, {"version", ProgramVersion()}}},
          {"mode", mode},
          {"started", IsoUtc(started_)},
          {"finished", IsoUtc(finished)},
          {"seconds", seconds},
          {"source", EndJson(arguments_.source, fixedDialect(arguments_.source))},
          {"destination",
           EndJson(arguments_.dest, destinationDialect_.empty() ? fixedDialect(arguments_.dest)
                                                                : destinationDialect_)},
          {"options", OptionsJson(arguments_)},
          {"warnings", warnings_},
          {"sections", sections},
          {"plan", plan_ ? PlanJson(*plan_) : json(nullptr)},
          {"outcome", outcome}};
}

bool TRunReport::Write(const std::string& path, int exitStatus, bool interrupted, int errors,
                       int warnings, std::ostream& err) const {
  // A byte that is not UTF-8 (in a name read from a damaged file) becomes U+FFFD rather than
  // costing the report.
  const std::string text =
      Json(exitStatus, interrupted, errors, warnings)
          .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
      "\n";
  // Beside the target, so that the rename stays on one file system.
  const std::string temporary = path + ".part-" + std::to_string(getpid());
  // On disk before the rename, so that a crash after it cannot leave an empty report.
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  // written is true only if the file opened and the full write, the flush and the fsync all
  // succeeded; a short write counts as failure.
  const bool written = file != nullptr &&
                       std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  // The file is closed whether or not writing succeeded.
  if (file != nullptr) std::fclose(file);
  if (!written) {
    err << "selvane-transfer: the report " << path << " could not be written\n";
    std::error_code ignored;
    // The partial temporary file is removed, and the outcome of that removal is ignored, so the
    // original message stands.
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  std::error_code error;
  // The rename replaces any existing report in one step, so a reader sees either the old report or
  // the new one and never a part of it.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    err << "selvane-transfer: the report " << path << " could not be written: " << error.message()
        << "\n";
    // The error code is reused for the cleanup, whose own outcome is not checked.
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace selvane::cli
