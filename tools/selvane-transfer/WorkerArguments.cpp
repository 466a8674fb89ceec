/*
 * Builds the command line each process of a --jobs run is started with. CommonArguments writes
 * both ends through AddEnd, then the run's copy options and the process's report file;
 * TableWorkerArguments narrows that to one table and CompanyWorkerArguments to one company shard.
 * EndArgumentText turns an end back into the KIND:NAME text that the end options take.
 */
#include "WorkerArguments.h"

#include <map>

#include "TableChoice.h"

namespace selvane::cli {
namespace {

void AddEnd(std::vector<std::string>& args, const std::string& option, const TEndArgument& end) {
  args.insert(args.end(), {option, EndArgumentText(end)});
  // A connection string's UID came back as the user already; a data source's user is given
  // apart, so that the process logs in as the run does.
  if (IsOdbcKind(end.kind) && !end.IsConnectionString())
    args.insert(args.end(), {option + "-user", end.user});
  // A password from a setting adds no option; an environment or file source passes only the
  // variable or file name, so the password itself never appears on a command line.
  switch (end.password.from) {
    case TPasswordSource::From::Setting:
      break;
    case TPasswordSource::From::Environment:
      args.insert(args.end(), {option + "-password-env", end.password.name});
      break;
    case TPasswordSource::From::File:
      args.insert(args.end(), {option + "-password-file", end.password.name});
      break;
  }
}

// Everything but the tables or companies and the run's own output.
std::vector<std::string> CommonArguments(const TTransferArguments& run,
                                         const std::string& reportFile) {
  std::vector<std::string> args;
  AddEnd(args, "--from", run.source);
  AddEnd(args, "--to", run.dest);
  if (run.dropExisting) args.push_back("--drop");
  if (run.appendToExisting) args.push_back("--append");
  if (run.verify) args.push_back("--verify");
  if (run.verifyOnly) args.push_back("--verify-only");
  if (run.noKeys) args.push_back("--no-keys");
  // Only a positive limit is passed on; zero or less adds no option.
  if (run.blobLimit > 0) args.insert(args.end(), {"--blob-limit", std::to_string(run.blobLimit)});
  args.insert(args.end(), {"--worker-report", reportFile});
  return args;
}

}  // namespace

std::string EndArgumentText(const TEndArgument& end) {
  static const std::map<TDatabaseKind, std::string> kinds = {
      {dkParadox, "paradox"}, {dkInterBase, "interbase"}, {dkSqlServer, "sqlserver"}};
  // at() throws std::out_of_range for a kind outside these three. A Paradox end named Data gives
  // "paradox:Data".
  std::string text = kinds.at(end.kind) + ":";
  if (!end.IsConnectionString()) return text + end.name;
  // The parts are joined with semicolons and the user is added last. For example, driver D,
  // attributes {"A=1", "B=2"} and user u on SQL Server give "sqlserver:DRIVER=D;A=1;B=2;UID=u".
  text += "DRIVER=" + end.driver;
  for (const std::string& attribute : end.attributes) text += ";" + attribute;
  return text + ";UID=" + end.user;
}

std::vector<std::string> TableWorkerArguments(const TTransferArguments& run,
                                              const std::string& table,
                                              const std::string& reportFile) {
  std::vector<std::string> args = CommonArguments(run, reportFile);
  // Table processes are always given no progress, whatever the run's own setting.
  args.insert(args.end(), {"--table", ExactTablePattern(table), "--progress", "none"});
  return args;
}

std::vector<std::string> CompanyWorkerArguments(const TTransferArguments& run, int position,
                                                int companies, const std::string& destCompanyTable,
                                                const std::string& reportFile) {
  std::vector<std::string> args = CommonArguments(run, reportFile);
  args.insert(args.end(),
              {"--companies", run.sourceCompanyTable, destCompanyTable, "--server", run.server});
  // The data path is passed only when the run has one.
  if (!run.dataPath.empty()) args.insert(args.end(), {"--data-path", run.dataPath});
  // Position 2 of 5 companies gives "--shard 2/5". Any progress setting other than None becomes
  // "lines".
  args.insert(args.end(),
              {"--shard", std::to_string(position) + "/" + std::to_string(companies), "--progress",
               run.progress == TTransferArguments::Progress::None ? "none" : "lines"});
  return args;
}

}  // namespace selvane::cli
