/*
 * Runs a company transfer as several worker processes of this program, one per company, and then
 * rebuilds the destination company table from what they wrote. CopyCompaniesByJobs reads the
 * company names and hands them to a CompanyJobs object, which drives RunJobs through a TJobPool
 * whose Start and Finished callbacks both work on one shared result_. Start creates a company
 * table of the job's own and launches a worker. Finish reads the worker's report and that table
 * back, and adds its counts and log lines. The destination table is emptied and refilled only
 * after Run returns, so it never holds a partial mix of old and new rows.
 */
#include "CompanyJobs.h"

#include <sys/wait.h>

#include <csignal>
#include <stdexcept>

#include "JobPool.h"
#include "WorkerArguments.h"
#include "WorkerProcess.h"
#include "WorkerReport.h"
#include "desktop/Table.h"
#include "transfer/company/CompanyTable.h"

namespace selvane::cli {
namespace {

// Column that holds a company's name, both in the source company table and in each job's own
// table.
constexpr const char* kCompanyField = "Podjetje";

// Walks the table from its first row to its end, so names come in table order, and that position
// becomes each job's index.
std::vector<std::string> CompanyNames(TTable& companies) {
  std::vector<std::string> names;
  for (companies.First(); !companies.Eof(); companies.Next())
    names.push_back(companies.FieldByName(kCompanyField).AsString());
  return names;
}

// Shared state of one jobs run. The pool callbacks reach it through `this`, so the referenced
// arguments, folder, log and streams must outlive Run.
class CompanyJobs {
 public:
  CompanyJobs(const TTransferArguments& arguments, const std::string& folder, TErrorLog& errorLog,
              std::ostream& out, std::ostream& err)
      : arguments_(arguments), folder_(folder), errorLog_(errorLog), out_(out), err_(err) {}

  TCompanyJobsResult Run(int jobs, const std::vector<std::string>& names);

 private:
  // Every file of job `index` shares this stem, counted from 1: index 0 gives folder_ +
  // "company-1", followed by ".db", ".report", ".out" or ".err".
  std::string Base(int index) const { return folder_ + "company-" + std::to_string(index + 1); }
  std::unique_ptr<WorkerProcess> Start(int index);
  void Finish(int index, const WorkerProcess& process, bool stopAsked);

  const TTransferArguments& arguments_;
  const std::string& folder_;
  TErrorLog& errorLog_;
  std::ostream& out_;
  std::ostream& err_;
  // One entry per company at the same index the pool passes, so Start and Finish index it directly
  // without a lookup.
  TCompanyJobsResult result_;
};

TCompanyJobsResult CompanyJobs::Run(int jobs, const std::vector<std::string>& names) {
  // Every company gets its entry before any job starts, so a company that a stop keeps from
  // starting still appears, with started false and no server or database.
  for (const std::string& name : names)
    result_.companies.push_back({name, "", "", false, false, false, {}});
  TJobPool pool;
  // Both callbacks capture `this`, so they run against result_ and the stored references while
  // RunJobs is in progress.
  pool.Start = [this](int index) { return Start(index); };
  pool.Finished = [this](int index, const WorkerProcess& process, bool stopAsked) {
    Finish(index, process, stopAsked);
  };
  const int count = static_cast<int>(names.size());
  // RunJobs returns how many jobs it started; fewer than the number of names means a stop left
  // some unstarted, so the run cannot be complete.
  if (RunJobs(count, jobs, pool) < count) result_.complete = false;
  return std::move(result_);
}

std::unique_ptr<WorkerProcess> CompanyJobs::Start(int index) {
  // Each job gets a new empty company table for its worker to write its row into. If the table
  // cannot be created, the exception leaves RunJobs and CopyCompaniesByJobs.
  const std::string table = Base(index) + ".db";
  {
    TTable companies;
    if (!CreateCompanyTable(companies, table, dkSqlServer))
      throw std::runtime_error("cannot make the company table " + table);
    // The table is closed within this scope, before the worker that opens it is started.
    companies.Close();
  }
  // A company is marked started only after its table exists, immediately before its worker is
  // launched.
  result_.companies[static_cast<std::size_t>(index)].started = true;
  // The worker's share is its position counted from 1 among all companies (for example, the third
  // of five gets 3 of 5). Its output and error streams go to files that are passed on only when it
  // ends.
  return std::make_unique<WorkerProcess>(
      CompanyWorkerArguments(arguments_, index + 1, static_cast<int>(result_.companies.size()),
                             table, Base(index) + ".report"),
      Base(index) + ".out", Base(index) + ".err");
}

void CompanyJobs::Finish(int index, const WorkerProcess& process, bool stopAsked) {
  TCompanyJobsResult::TCompany& company = result_.companies[static_cast<std::size_t>(index)];
  // The report's fields decide the flags below: an empty companies list means the copy never
  // began, and finished false means the worker did not reach its end.
  const TWorkerReport report = ReadWorkerReport(Base(index) + ".report");
  // Output is passed on only now, whole for each company, so the lines of workers running at the
  // same time do not interleave.
  PassOnOutput(process, out_, err_);
  // The worker's log lines are re-entered into this run's error log, and warnings stay warnings.
  for (const TWorkerReport::TLogLine& line : report.log) {
    if (line.warning)
      errorLog_.AppendWarning(line.text);
    else
      errorLog_.Append(line.text);
  }
  TTable row;
  // Server and database come from the row in the job's own table that names this company. A table
  // that does not open, or has no such row, leaves both empty, and the company then gets no
  // destination row.
  if (OpenCompanyTable(row, Base(index) + ".db", dkSqlServer)) {
    for (row.First(); !row.Eof(); row.Next()) {
      if (row.FieldByName(kCompanyField).AsString() != company.name) continue;
      company.server = row.FieldByName("ServerName").AsString();
      company.database = row.FieldByName("DatabaseName").AsString();
    }
  }
  row.Close();
  company.copied = !report.companies.empty();
  company.outcome = report.outcome;
  // Counts are added whether or not the worker finished, so tables verified before a stop still
  // count toward the run.
  result_.tablesCompared += report.tablesCompared;
  result_.tablesVerified += report.tablesVerified;
  result_.recordsVerified += report.recordsVerified;
  // Arrived needs all three conditions: for example, a worker that copied but was then stopped
  // reports finished false, so its company is not arrived.
  company.arrived = company.copied && report.finished && report.complete;
  // A finished worker keeps the run complete only if it found everything arrived, and returning
  // here skips the unexpected-end line.
  if (report.finished) {
    result_.complete = result_.complete && report.complete;
    return;
  }
  result_.complete = false;
  // Stopped by the Ctrl-C passed on before it began: as a company not started.
  const bool stoppedBeforeCopying =
      stopAsked && !company.copied && process.HowItEnded() == "signal " + std::to_string(SIGINT);
  // Every other unfinished end gets a line naming the company and how its process ended, including
  // a Ctrl-C that came after copying had begun.
  if (!stoppedBeforeCopying)
    errorLog_.Append(UnexpectedCompanyEndLine(company.name, process.HowItEnded()));
}

}  // namespace

std::string UnexpectedCompanyEndLine(const std::string& company, const std::string& howItEnded) {
  return "Podjetje: " + company + kErrorMarker + "prenos podjetja se je nepričakovano končal (" +
         howItEnded + ")";
}

std::optional<TCompanyJobsResult> CopyCompaniesByJobs(const TTransferArguments& arguments, int jobs,
                                                      const std::string& folder,
                                                      TErrorLog& errorLog, std::ostream& out,
                                                      std::ostream& err) {
  // Both tables are opened before any job runs. A layout that does not fit returns nothing, so the
  // caller goes without --jobs. dest stays open until the rows are rewritten.
  TTable source;
  TTable dest;
  if (!OpenCompanyTable(source, arguments.sourceCompanyTable, arguments.source.kind) ||
      !OpenCompanyTable(dest, arguments.destCompanyTable, dkSqlServer))
    return std::nullopt;
  const std::vector<std::string> names = CompanyNames(source);
  source.Close();
  // With fewer than two companies, nothing is returned before any job starts, leaving the run to
  // go without --jobs.
  if (names.size() < 2) return std::nullopt;

  // The run never uses more jobs than there are companies: --jobs 8 with 3 companies runs 3 at
  // once.
  TCompanyJobsResult result = CompanyJobs(arguments, folder, errorLog, out, err)
                                  .Run(std::min(jobs, static_cast<int>(names.size())), names);
  // As a run without --jobs leaves it: the earlier rows gone, one row per company that got one.
  dest.First();
  while (!dest.IsEmpty()) dest.Delete();
  // A company with neither server nor database (not started, or its worker wrote no row) gets no
  // row. The others are appended in the order of result.companies, which is the source order.
  for (const TCompanyJobsResult::TCompany& company : result.companies) {
    if (company.database.empty() && company.server.empty()) continue;
    dest.Append();
    dest.FieldByName(kCompanyField).SetAsString(company.name);
    dest.FieldByName("ServerName").SetAsString(company.server);
    dest.FieldByName("DatabaseName").SetAsString(company.database);
    dest.Post();
  }
  dest.Close();
  return result;
}

}  // namespace selvane::cli
