#include "Transfer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "CommandLineSeams.h"
#include "CompanyJobs.h"
#include "ErrorLogFile.h"
#include "Interrupt.h"
#include "Passwords.h"
#include "PrivateFolder.h"
#include "Report.h"
#include "RunReport.h"
#include "TableChoice.h"
#include "TableJobs.h"
#include "WorkerReport.h"
#include "core/UiSeams.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/Catalog.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "odbcdataset/OEDataSet.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/company/CompanyTable.h"
#include "transfer/company/CompanyTransfer.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/ends/OpenDatabase.h"
#include "transfer/ends/SourceEnd.h"
#include "transfer/ends/SqlDatabase.h"
#include "transfer/ends/TableList.h"
#include "transfer/ends/TransferObjects.h"
#include "transfer/run/TransferRun.h"
#include "transfer/run/TransferSession.h"

namespace selvane::cli {
namespace {

// A SQL Server end gets its user and password, and a connection string its driver and
// attributes, before anything connects.
void PrepareConnection(THdbc& connection, const TEndArgument& end, const std::string& password) {
  connection.SetUserName(end.user);
  connection.SetPassword(password);
  if (end.IsConnectionString()) {
    connection.SetDriver(end.driver);
    TStringList attributes;
    for (const std::string& line : end.attributes) attributes.Add(line);
    connection.SetAttributes(attributes);
  }
}

std::string EndText(const TEndArgument& end) {
  static const std::map<TDatabaseKind, std::string> kinds = {
      {dkParadox, "paradox"}, {dkInterBase, "interbase"}, {dkSqlServer, "sqlserver"}};
  return kinds.at(end.kind) + ":" + (end.IsConnectionString() ? "DRIVER=" + end.driver : end.name);
}

std::vector<TStatusRow> StatusRows(TTable& status) {
  std::vector<TStatusRow> rows;
  auto integer = [&](const char* field) {
    return status.FieldByName(field).IsNull() ? 0 : status.FieldByName(field).AsInteger();
  };
  for (status.First(); !status.Eof(); status.Next())
    rows.push_back({status.FieldByName(kStatusTableNameField).AsString(),
                    status.FieldByName(kStatusTransferField).AsString() == kTransferYes,
                    integer(kStatusRecordCountField), integer(kStatusRecordTransferedField)});
  return rows;
}

// The closing lines; the exit status. Warnings (every record arrived, but not exactly as the
// source holds or claims it) are told and do not fail the run.
int Summary(std::ostream& out, const ErrorLogFile& logFile, const TErrorLog& errorLog,
            bool complete, bool verifyOnly = false) {
  complete = complete && errorLog.Errors() == 0 && !Interrupted();
  if (Interrupted()) out << "Stopped by Ctrl-C.\n";
  if (logFile.Lines() > 0) {
    out << "Error log: " << logFile.Lines() << (logFile.Lines() == 1 ? " line" : " lines");
    if (errorLog.Warnings() > 0)
      out << " (" << errorLog.Warnings() << (errorLog.Warnings() == 1 ? " warning" : " warnings")
          << ")";
    out << " appended to " << logFile.Path() << "\n";
  }
  // The error log is mentioned only when this run wrote to it (an abort writes its line).
  if (!complete)
    out << (logFile.Lines() > 0
                ? "Not everything arrived; see the messages above and the error log.\n"
                : "Not everything arrived; see the messages above.\n");
  else if (verifyOnly)
    out << "Every chosen table at the destination matches its source.\n";
  else if (errorLog.Warnings() > 0)
    out << "Every ticked table and record arrived; see the warnings in the error log.\n";
  else
    out << "Every ticked table and record arrived.\n";
  return complete ? 0 : 1;
}

// What the steps of one command-line run share.
struct TCommandLineRun {
  const TTransferArguments& arguments;
  std::ostream& out;
  std::ostream& err;
  // Each end's password, handed to the engine or the driver and nowhere else.
  std::string sourcePassword;
  std::string destPassword;
  TTransferSession& session;
  ErrorLogFile& logFile;
  // Live progress on a terminal; any progress at all.
  bool live = false;
  bool show = false;
  // An end did not open (its hook has said why).
  bool endFailed = false;
  // --verify: tables read back and compared, those that matched, and their records.
  int tablesCompared = 0;
  int tablesVerified = 0;
  std::int64_t recordsVerified = 0;
  // A process started by a run with --jobs: what it did goes here, not to the terminal.
  std::unique_ptr<WorkerReportFile> report = nullptr;
  // This run's own folder (the status table's), where a run with --jobs keeps its processes'
  // files.
  std::string folder = {};
  // The run's or the company's opening line, until the destination names its dialect.
  THeldHeader header{out};
  // The dialect a run with --jobs found when it asked the destination before starting.
  std::string probedDialect = {};
  // A run (or a company's) whose destination is its source's database, or some of whose
  // tables are the source's own: refused, exit status 2.
  bool sourceIsDestination = false;
  // The tables --table, --exclude and --tables-from choose.
  TTableChoice choice = {};
  // --report: what the run did, gathered as it goes.
  TRunReport* runReport = nullptr;
};

// The exit status of a run whose destination is its source: nothing of the source was
// touched, and the run says so rather than "Not everything arrived" alone.
constexpr int kSourceIsDestination = 2;

void TellSourceIsDestination(const TCommandLineRun& run) {
  run.err << "selvane-transfer: the destination is the source's own database (see the error "
             "log); nothing was dropped, created or written there\n";
}

// Leaves ticked exactly the rows chosen; false, after saying which, when the source has no
// table of a name given plainly. A pattern that matches nothing is a warning.
bool TickChosen(TCommandLineRun& run) {
  TTable& status = run.session.StatusTable;
  std::vector<std::string> names;
  for (status.First(); !status.Eof(); status.Next())
    names.push_back(status.FieldByName(kStatusTableNameField).AsString());
  const TChosenTables chosen = ChooseTables(run.choice, names);
  for (status.First(); !status.Eof(); status.Next()) {
    const bool wanted =
        ChosenTable(run.choice, status.FieldByName(kStatusTableNameField).AsString());
    status.Edit();
    status.FieldByName(kStatusTransferField).SetAsString(wanted ? kTransferYes : kTransferNo);
    status.Post();
  }
  for (const std::string& pattern : chosen.unmatchedPatterns) {
    run.err << "selvane-transfer: warning: the pattern " << pattern
            << " matches no table of the source\n";
    run.session.ErrorLog.AppendWarning(
        WarningLine(pattern, "vzorec se ne ujema z nobeno tabelo izvora"));
    if (run.runReport) run.runReport->AddWarning("the pattern " + pattern + " matches no table");
  }
  for (const std::string& name : chosen.missingNames)
    run.err << "selvane-transfer: the source has no table " << name << "\n";
  return chosen.missingNames.empty();
}

// With --verify, what the reading back found.
void ReportVerified(const TCommandLineRun& run) {
  if (!run.arguments.verify && !run.arguments.verifyOnly) return;
  run.out << "Verified: " << run.tablesVerified << " of " << run.tablesCompared
          << (run.tablesCompared == 1 ? " table" : " tables") << " read back match their source ("
          << run.recordsVerified << " records)\n";
}

// Each end's password; false, after saying why, when one could not be read.
bool ReadPasswords(const TTransferArguments& arguments, std::string& source, std::string& dest,
                   std::ostream& err) {
  try {
    source = ResolvePassword(arguments.source, "--from");
    dest = ResolvePassword(arguments.dest, "--to");
    return true;
  } catch (const EUsage& e) {
    err << "selvane-transfer: " << e.what() << "\n";
    return false;
  }
}

// How the run opens its ends without a window: a desktop end by its alias with its own
// password, a data source as the window connects it (questions answered No), a connection
// string and each company's server as given. Ctrl-C is the abort button.
TTransferHooks CommandLineHooks(TCommandLineRun& run) {
  TTransferHooks hooks;
  hooks.OpenDesktopDatabase = [&run](TDatabase& database, const std::string& alias,
                                     TDatabaseKind kind, bool setAlias) {
    const std::string& password =
        &database == &run.session.SourceDatabase ? run.sourcePassword : run.destPassword;
    const bool opened = OpenDesktopDatabase(database, alias, kind, setAlias, password);
    run.endFailed = run.endFailed || !opened;
    return opened;
  };
  hooks.ConnectDataSource = [&run](THdbc& connection, const std::string& name, bool useName) {
    const TEndArgument& end =
        &connection == &run.session.SourceConnection ? run.arguments.source : run.arguments.dest;
    bool connected = false;
    // A connection string, and each company's server and database, connect with the user
    // and password given for the end, which the library's opening would replace.
    if (!useName || end.IsConnectionString()) {
      try {
        connection.Disconnect();
        connection.Connect();
        connected = true;
      } catch (const std::exception& e) {
        run.err << "selvane-transfer: " << PlainLines(e.what()) << "\n";
      }
    } else {
      connected = ConnectDataSource(connection, name, useName, {});
    }
    run.endFailed = run.endFailed || !connected;
    return connected;
  };
  hooks.OnDestinationDialect = [&run](const TDialect& dialect) {
    if (run.runReport) run.runReport->SetDestinationDialect(dialect.Name);
    run.header.Show(dialect.Name);
  };
  hooks.AbortRequested = [] { return Interrupted(); };
  hooks.OnVerified = [&run](const std::string&, const TVerifyResult& result) {
    ++run.tablesCompared;
    if (!result.Verified()) return;
    ++run.tablesVerified;
    run.recordsVerified += result.Records;
  };
  return hooks;
}

// The source's tables into the status table, as choosing the source in the window lists
// them, and the ones named ticked. False, after saying why, when the source could not be
// listed or lacks a named table.
bool ListSourceTables(TCommandLineRun& run) {
  const TEndArgument& source = run.arguments.source;
  TTransferSession& session = run.session;
  std::vector<std::pair<std::string, std::string>> notListed;
  TTableListHooks listing;
  listing.NotListed = [&](const std::string& table, const std::string& cause) {
    notListed.emplace_back(table, cause);
  };
  // A process of a run with --jobs counts only its own table; the run has listed the others.
  if (run.report)
    listing.Takes = [&run](const std::string& table) { return ChosenTable(run.choice, table); };
  TTransferObjects objects = session.Objects();
  const std::unique_ptr<TSourceEnd> end = MakeSourceEnd(
      session.Ends(source.kind, source.name, run.arguments.dest.kind, run.arguments.dest.name),
      objects);
  if (!OpenAndListTables(
          *end, {run.sourcePassword, {}},
          {session.StatusTable, &session.CountQuery, &session.ListStatement, &session.Catalog},
          listing)) {
    run.err << "selvane-transfer: the source " << EndText(source) << " could not be opened\n";
    return false;
  }
  // A table that could not be listed does not arrive: an error, unless --table left it out
  // anyway, when it is only told.
  for (const auto& [table, cause] : notListed) {
    run.err << "selvane-transfer: the table " << table << " could not be listed: " << cause << "\n";
    if (ChosenTable(run.choice, table))
      session.ErrorLog.Append(NotListedLine(table, cause));
    else
      session.ErrorLog.AppendWarning(WarningLine(table, "ni na seznamu tabel: " + cause));
  }
  return (run.choice.everything && run.choice.exclude.empty()) || TickChosen(run);
}

// The run's opening line, held until an ODBC destination has named its dialect (a desktop
// destination's dialect is its kind, which the line names already).
void HoldHeader(TCommandLineRun& run) {
  run.header.Hold((run.arguments.verifyOnly ? "Comparing " : "Copying ") +
                  EndText(run.arguments.source) + " -> " + EndText(run.arguments.dest));
  if (!IsOdbcKind(run.arguments.dest.kind)) run.header.Show();
}

// Copies the ticked tables; the outcome of each table as the progress saw it.
std::vector<TProgressPrinter::TTableOutcome> CopyTickedTables(TCommandLineRun& run,
                                                              TTransferRun& transfer) {
  TProgressPrinter progress(run.out, run.live, run.show);
  transfer.Hooks.OnProgress = [&](const TTransferProgress& p) { progress.Update(p); };
  if (!run.report) HoldHeader(run);
  {
    InterruptAsAbort interruptAsAbort;
    transfer.TransferDatabase(TTransferMode::tmSingle);
  }
  run.header.Show();
  progress.Finish();
  return progress.Finished();
}

// The status table as it ended; true when every ticked table and record arrived.
bool ReportArrived(TCommandLineRun& run,
                   const std::vector<TProgressPrinter::TTableOutcome>& outcomes) {
  const std::vector<TStatusRow> rows = StatusRows(run.session.StatusTable);
  run.out << "\n";
  PrintStatusTable(run.out, rows);
  bool complete = !run.endFailed;
  for (const TStatusRow& row : rows)
    if (row.ticked && row.copied != row.records) complete = false;
  for (const auto& table : outcomes)
    if (table.copied != table.processed) complete = false;
  return complete;
}

// Where every company of the destination company table went; true when each arrived whole.
// `transferred`: those whose copy began; `arrived`: of them, those of which everything arrived.
bool ListCompanies(std::ostream& out, const std::string& file, TTable& destCompanies,
                   const std::set<std::string>& transferred, const std::set<std::string>& arrived,
                   const std::set<std::string>& arrivedEarlier) {
  bool complete = true;
  out << "\nCompanies (" << file << "):\n";
  for (destCompanies.First(); !destCompanies.Eof(); destCompanies.Next()) {
    const std::string company = destCompanies.FieldByName("Podjetje").AsString();
    const bool earlier = arrivedEarlier.count(company) != 0;
    const bool copied = transferred.count(company) != 0;
    const bool whole = earlier || arrived.count(company) != 0;
    complete = complete && whole;
    out << "  " << company << ": database " << destCompanies.FieldByName("DatabaseName").AsString()
        << (earlier  ? ", arrived in an earlier run"
            : whole  ? ""
            : copied ? ", not everything arrived"
                     : ", not created, skipped")
        << "\n";
  }
  return complete;
}

// Company mode (TCompanyTransfer): every company gets a database on the server and its tables
// copied; the status table of each is printed as the company finishes, and at the end where
// every company went. True when every company was created and copied in full.
bool RunCompanies(TCommandLineRun& run, const TTransferEnds& ends, const TTransferOptions& options,
                  const TTransferHooks& hooks) {
  const TTransferArguments& arguments = run.arguments;
  std::ostream& out = run.out;
  TTable sourceCompanies;
  TTable destCompanies;
  THdbc creationConnection;
  creationConnection.SetDriver("SQL Server");
  THstmt creationStatement;
  creationStatement.SetHdbc(&creationConnection);
  TSqlDatabaseCreation creation{creationConnection,  creationStatement, run.session.ErrorLog,
                                arguments.dest.user, run.destPassword,  {}};
  TTransferObjects runObjects = run.session.Objects();
  TCompanyTransfer companies(runObjects, ends, options, sourceCompanies, destCompanies, creation,
                             hooks);

  bool complete = true;
  std::set<std::string> transferred;
  std::optional<TProgressPrinter> progress;
  companies.Hooks.OnProgress = [&](const TTransferProgress& p) { progress->Update(p); };
  companies.OnCompanyStarted = [&](TTransferRun& company) {
    transferred.insert(company.CompanyName());
    if (run.report) run.report->CompanyStarted(company.CompanyName());
    out << "\n";
    run.header.Hold("Company " + company.CompanyName() + ": database " +
                    destCompanies.FieldByName("DatabaseName").AsString() + " on " +
                    destCompanies.FieldByName("ServerName").AsString());
    progress.emplace(out, run.live, run.show);
  };
  companies.Shard = arguments.shard;
  // A plain company run leaves the company table's layout as it found it.
  // A process of a run with --jobs writes a company table of its own, which that run reads.
  companies.RecordArrival = !run.report && (arguments.resume || arguments.shard.Count != 1);
  companies.Resume = arguments.resume;
  std::set<std::string> arrived;
  companies.OnCompanyArrival = [&](const std::string& company, bool whole) {
    if (whole) arrived.insert(company);
  };
  std::set<std::string> arrivedEarlier;
  companies.OnCompanySkipped = [&](const std::string& company) {
    arrivedEarlier.insert(company);
    out << "\nCompany " << company << ": arrived in an earlier run, skipped\n" << std::flush;
  };
  companies.OnCompanyFinished = [&](TTransferRun& company) {
    run.sourceIsDestination = run.sourceIsDestination || company.Outcome().SourceIsDestination();
    if (run.runReport)
      run.runReport->AddSection(company.CompanyName(),
                                destCompanies.FieldByName("DatabaseName").AsString(),
                                company.Outcome());
    // A process of a run with --jobs hands its company's tables to that run.
    if (run.report) run.report->Outcome(company.Outcome());
    run.header.Show();
    progress->Finish();
    // Records: what the source holds (each company's listing counts them), so that a table
    // that could not be read or created shows short, never as an empty table copied whole.
    const std::vector<TStatusRow> rows = StatusRows(run.session.StatusTable);
    for (const TStatusRow& row : rows)
      if (row.ticked && row.copied != row.records) complete = false;
    for (const auto& table : progress->Finished())
      if (table.copied != table.processed) complete = false;
    PrintStatusTable(out, rows);
  };

  TCompanyTransferSettings settings;
  settings.SourceCompanyFile = arguments.sourceCompanyTable;
  settings.DestCompanyFile = arguments.destCompanyTable;
  settings.ServerName = arguments.server;
  settings.DataPath = arguments.dataPath;
  // The companies' InterBase databases open with the source's password, as in the window.
  settings.InterBasePassword = run.sourcePassword;
  bool ran = false;
  {
    InterruptAsAbort interruptAsAbort;
    ran = companies.Run(settings);
  }
  if (!ran) return false;
  if (!run.report)
    complete = ListCompanies(out, arguments.destCompanyTable, destCompanies, transferred, arrived,
                             arrivedEarlier) &&
               complete;
  else
    complete = complete && !transferred.empty() && arrived.size() == transferred.size();
  sourceCompanies.Close();
  destCompanies.Close();
  return complete;
}

// A company run's --jobs: the companies by processes of their own, then the company list and
// the summary. Nothing when the run goes without them.
std::optional<int> CompaniesByJobs(TCommandLineRun& run) {
  const TTransferArguments& arguments = run.arguments;
  if (arguments.jobs <= 1) return std::nullopt;
  const auto result = CopyCompaniesByJobs(arguments, arguments.jobs, run.folder,
                                          run.session.ErrorLog, run.out, run.err);
  if (!result) return std::nullopt;
  std::set<std::string> copied;
  std::set<std::string> arrived;
  for (const auto& company : result->companies) {
    if (company.copied) copied.insert(company.name);
    if (company.arrived) arrived.insert(company.name);
  }
  TTable destCompanies;
  bool complete = result->complete;
  if (OpenCompanyTable(destCompanies, arguments.destCompanyTable, dkSqlServer))
    complete =
        ListCompanies(run.out, arguments.destCompanyTable, destCompanies, copied, arrived, {}) &&
        complete;
  else
    complete = false;
  destCompanies.Close();
  for (const auto& company : result->companies) {
    if (!company.started) run.out << "  " << company.name << ": not started, the run was stopped\n";
    if (run.runReport && company.started)
      run.runReport->AddSection(company.name, company.database, company.outcome);
  }
  run.tablesCompared = result->tablesCompared;
  run.tablesVerified = result->tablesVerified;
  run.recordsVerified = result->recordsVerified;
  ReportVerified(run);
  return Summary(run.out, run.logFile, run.session.ErrorLog, complete);
}

// A process of a run with --jobs: its table's counts, status row, outcome and verification
// into its report. The exit status.
int ReportAsWorker(TCommandLineRun& run, TTransferRun& transfer) {
  WorkerReportFile& report = *run.report;
  if (Interrupted()) {
    // Stopped before its copy began: its table was not reached, and the run that started
    // this process tells the stop.
    TRunOutcome notReached;
    notReached.TablesTicked = 1;
    notReached.Aborted = true;
    report.Outcome(notReached);
    report.Finished(false);
    return 1;
  }
  const auto outcomes = CopyTickedTables(run, transfer);
  bool complete = !run.endFailed && transfer.Outcome().EverythingArrived();
  for (const auto& table : outcomes) {
    report.TableFinished(table);
    complete = complete && table.copied == table.processed;
  }
  for (const TStatusRow& row : StatusRows(run.session.StatusTable)) {
    if (!row.ticked) continue;
    report.Status(row);
    complete = complete && row.copied == row.records;
  }
  report.Outcome(transfer.Outcome());
  report.Verified(run.tablesCompared, run.tablesVerified, run.recordsVerified);
  if (run.endFailed) report.EndFailed();
  complete = complete && run.session.ErrorLog.Errors() == 0 && !Interrupted();
  report.Finished(complete);
  return complete ? 0 : 1;
}

// Whether the destination opens, and as what, asked without a word to the terminal: a
// destination that does not open is left to the run, which says why once.
struct TDestinationProbe {
  bool opened = false;
  bool sqlite = false;
  std::string dialect;  // an ODBC destination's
};

TDestinationProbe ProbeDestination(TCommandLineRun& run) {
  std::ostream quiet(nullptr);
  ScopedUiSeams silent(CommandLineSeams(quiet));
  const TEndArgument& dest = run.arguments.dest;
  TDestinationProbe probe;
  try {
    if (IsOdbcKind(dest.kind)) {
      THdbc connection;
      PrepareConnection(connection, dest, run.destPassword);
      if (dest.IsConnectionString())
        connection.Connect();
      else if (!ConnectDataSource(connection, dest.name, true, {}))
        return probe;
      const TDialect dialect = DialectOfConnection(connection);
      probe.sqlite = dialect.Kind == TDialectKind::Sqlite;
      probe.dialect = dialect.Name;
      connection.Disconnect();
    } else {
      TDatabase database;
      database.SetDatabaseName("cliProbe");
      database.SetLoginPrompt(false);
      if (!OpenDesktopDatabase(database, dest.name, dest.kind, true, run.destPassword))
        return probe;
      database.Close();
    }
    probe.opened = true;
  } catch (const std::exception&) {
  }
  return probe;
}

// How many tables go at once: what --jobs asks, no more than there are tables, and one at a
// time where an end takes one process or one writer at a time (said once).
int TableJobsFor(TCommandLineRun& run, int ticked) {
  const int asked = run.arguments.jobs;
  if (asked <= 1 || ticked <= 1) return 1;
  auto oneAtATime = [&](const std::string& why) {
    run.err << "selvane-transfer: --jobs " << asked << ": " << why
            << "; the tables are copied one after another\n";
    return 1;
  };
  if (run.arguments.source.kind == dkInterBase || run.arguments.dest.kind == dkInterBase)
    return oneAtATime(
        "an InterBase database is opened by one process at a time (the embedded engine locks "
        "its file)");
  const TDestinationProbe probe = ProbeDestination(run);
  if (!probe.opened) return 1;
  run.probedDialect = probe.dialect;
  if (probe.sqlite) return oneAtATime("a SQLite database takes one writer at a time");
  return std::min(asked, ticked);
}

// The ticked tables by up to `jobs` processes, then the status table and the summary as a run
// without --jobs prints them. The exit status.
int CopyByJobs(TCommandLineRun& run, int jobs) {
  TProgressPrinter progress(run.out, run.live, run.show);
  HoldHeader(run);
  // The processes' connections name the dialect to their reports only.
  run.header.Show(run.probedDialect);
  const TTableJobsResult result =
      CopyTablesByJobs(run.arguments, jobs, StatusRows(run.session.StatusTable), run.folder,
                       progress, run.session.ErrorLog, run.out, run.err);
  progress.Finish();
  run.out << "\n";
  PrintStatusTable(run.out, result.rows);
  bool complete = !result.endFailed && result.outcome.EverythingArrived();
  for (const TStatusRow& row : result.rows)
    if (row.ticked && row.copied != row.records) complete = false;
  for (const auto& table : result.finished)
    if (table.copied != table.processed) complete = false;
  run.tablesCompared = result.tablesCompared;
  run.tablesVerified = result.tablesVerified;
  run.recordsVerified = result.recordsVerified;
  if (run.runReport) run.runReport->AddSection({}, {}, result.outcome);
  ReportVerified(run);
  return Summary(run.out, run.logFile, run.session.ErrorLog, complete, run.arguments.verifyOnly);
}

// --plan: what the run would do, printed (and kept for the report); nothing is changed. The
// exit status: 0 when nothing would be refused.
int Plan(TCommandLineRun& run, TTransferRun& transfer) {
  run.header.Hold("Plan for " + EndText(run.arguments.source) + " -> " +
                  EndText(run.arguments.dest));
  const TRunPlan plan = transfer.PlanDatabase();
  run.header.Show(plan.DestinationDialect);
  if (run.runReport) run.runReport->SetPlan(plan);
  if (!plan.Opened) {
    run.out << "Plan: an end did not open; nothing can be planned.\n";
    return 1;
  }
  std::ostream& out = run.out;
  int refused = 0;
  out << "Plan (nothing is changed): " << plan.Tables.size()
      << (plan.Tables.size() == 1 ? " table" : " tables") << "\n";
  for (const TTablePlan& table : plan.Tables) {
    out << "\nTable " << table.Name << ": " << Grouped(table.SourceRecords) << " records"
        << (table.Exists ? "; the destination holds a table of this name" : "") << "\n";
    if (!table.Create.empty()) out << "  " << table.Create << "\n";
    for (const TColumnPlan& column : table.Columns)
      out << "  " << column.Name << " " << column.SourceType << " -> " << column.Type << "  ("
          << column.Rule << ")\n";
    for (const std::string& refusal : table.Refusals) out << "  refused: " << refusal << "\n";
    for (const std::string& warning : table.Warnings) out << "  warning: " << warning << "\n";
    refused += table.Refusals.empty() ? 0 : 1;
  }
  out << "\n"
      << (refused == 0 ? std::string("Nothing would be refused.")
                       : std::to_string(refused) + (refused == 1 ? " table" : " tables") +
                             " would not arrive whole.")
      << "\n";
  return refused == 0 ? 0 : 1;
}

// One run once the passwords are known: the status table in `statusFolder`, the ends and
// hooks over the session, then the companies or the listed tables. The exit status.
int TransferWithPasswords(TCommandLineRun& run, const std::string& statusFolder) {
  const TTransferArguments& arguments = run.arguments;
  TTransferSession& session = run.session;
  if (run.report) {
    // A warning has been counted by the time its line is told.
    session.ErrorLog.OnAppend = [&run, warnings = 0](const std::string& line) mutable {
      const bool warning = run.session.ErrorLog.Warnings() > warnings;
      warnings = run.session.ErrorLog.Warnings();
      run.report->Log(warning, line);
    };
  } else {
    session.ErrorLog.OnAppend = [&run](const std::string& line) { run.logFile.Append(line); };
  }
  CreateStatusTable(session.StatusTable, statusFolder);
  PrepareConnection(session.SourceConnection, arguments.source, run.sourcePassword);
  PrepareConnection(session.DestConnection, arguments.dest, run.destPassword);

  const TTransferEnds ends = session.Ends(arguments.source.kind, arguments.source.name,
                                          arguments.dest.kind, arguments.dest.name);
  TTransferOptions options;
  options.DropExisting = arguments.dropExisting;
  options.AppendToExisting = arguments.appendToExisting;
  options.Verify = arguments.verify;
  options.Keys = !arguments.noKeys;
  options.BlobLimit = arguments.blobLimit;
  options.VerifyOnly = arguments.verifyOnly;
  const TTransferHooks hooks = CommandLineHooks(run);

  if (arguments.companies) {
    if (!run.report) {
      if (const auto status = CompaniesByJobs(run)) return *status;
    }
    const bool complete = RunCompanies(run, ends, options, hooks);
    if (run.report) {
      run.report->Verified(run.tablesCompared, run.tablesVerified, run.recordsVerified);
      if (run.endFailed) run.report->EndFailed();
      const bool arrived =
          complete && !run.endFailed && session.ErrorLog.Errors() == 0 && !Interrupted();
      run.report->Finished(arrived);
      return arrived ? 0 : 1;
    }
    ReportVerified(run);
    const int status = Summary(run.out, run.logFile, session.ErrorLog, complete && !run.endFailed);
    if (!run.sourceIsDestination) return status;
    TellSourceIsDestination(run);
    return kSourceIsDestination;
  }
  if (!ListSourceTables(run)) return 1;
  TTransferObjects objects = session.Objects();
  if (!run.report && !arguments.plan) {
    int ticked = 0;
    for (const TStatusRow& row : StatusRows(session.StatusTable)) ticked += row.ticked ? 1 : 0;
    if (const int jobs = TableJobsFor(run, ticked); jobs > 1) {
      // The processes would each refuse their table; the run refuses once, before any starts.
      TTransferRun check(objects, ends, options, hooks);
      if (check.DestinationIsSource(TTransferMode::tmSingle)) {
        TellSourceIsDestination(run);
        Summary(run.out, run.logFile, session.ErrorLog, false);
        return kSourceIsDestination;
      }
      return CopyByJobs(run, jobs);
    }
  }
  TTransferRun transfer(objects, ends, options, hooks);
  if (run.report) return ReportAsWorker(run, transfer);
  if (arguments.plan) return Plan(run, transfer);
  const auto outcomes = CopyTickedTables(run, transfer);
  if (run.runReport) run.runReport->AddSection({}, {}, transfer.Outcome());
  // The run's own tally also knows the tables that got nothing although the source is empty.
  const bool complete = ReportArrived(run, outcomes) && transfer.Outcome().EverythingArrived();
  ReportVerified(run);
  const int status =
      Summary(run.out, run.logFile, session.ErrorLog, complete, arguments.verifyOnly);
  if (!transfer.Outcome().SourceIsDestination()) return status;
  TellSourceIsDestination(run);
  return kSourceIsDestination;
}

}  // namespace

namespace {

// The run itself; `counts` gets the error log's errors and warnings as the run leaves it.
int TransferAndCount(const TTransferArguments& arguments, std::ostream& out, std::ostream& err,
                     bool terminal, TRunReport* runReport, std::pair<int, int>& counts) {
  std::string sourcePassword;
  std::string destPassword;
  if (!ReadPasswords(arguments, sourcePassword, destPassword, err)) return 2;
  TTableChoice choice;
  choice.include = arguments.tables;
  choice.exclude = arguments.excludes;
  choice.everything = arguments.tables.empty() && arguments.tablesFrom.empty();

  ScopedUiSeams seams(CommandLineSeams(err));
  try {
    if (!arguments.tablesFrom.empty())
      for (const std::string& line : ReadTableList(arguments.tablesFrom))
        choice.include.push_back(line);
    PrivateFolder statusFolder;
    TTransferSession session("cliSource", "cliDest");
    struct CountAtEnd {
      const TErrorLog& log;
      std::pair<int, int>& counts;
      ~CountAtEnd() { counts = {log.Errors(), log.Warnings()}; }
    } countAtEnd{session.ErrorLog, counts};
    ErrorLogFile logFile(arguments.errorLog, err);
    TCommandLineRun run{arguments, out, err, sourcePassword, destPassword, session, logFile};
    run.live = terminal && arguments.progress == TTransferArguments::Progress::Auto;
    run.show = arguments.progress != TTransferArguments::Progress::None;
    run.folder = statusFolder.WithSeparator();
    run.choice = choice;
    run.runReport = runReport;
    if (!arguments.workerReport.empty())
      run.report = std::make_unique<WorkerReportFile>(arguments.workerReport);
    return TransferWithPasswords(run, statusFolder.WithSeparator());
  } catch (const std::exception& e) {
    err << "selvane-transfer: " << PlainLines(e.what()) << "\n";
    return 1;
  }
}

}  // namespace

int RunTransfer(const TTransferArguments& arguments, std::ostream& out, std::ostream& err,
                bool terminal) {
  // A process of a run with --jobs takes Ctrl-C (the run's stop passed on) as the abort
  // button from its start, before it has anything to leave behind.
  std::optional<InterruptAsAbort> stopFromTheStart;
  if (!arguments.workerReport.empty()) stopFromTheStart.emplace();
  std::optional<TRunReport> runReport;
  if (!arguments.report.empty() && arguments.workerReport.empty()) runReport.emplace(arguments);
  std::pair<int, int> counts{0, 0};
  int status =
      TransferAndCount(arguments, out, err, terminal, runReport ? &*runReport : nullptr, counts);
  // A report that was asked for and could not be written fails a run that went well.
  if (runReport &&
      !runReport->Write(arguments.report, status, Interrupted(), counts.first, counts.second,
                        err) &&
      status == 0)
    status = 1;
  return status;
}

}  // namespace selvane::cli
