#include "Transfer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "CommandLineSeams.h"
#include "ErrorLogFile.h"
#include "Interrupt.h"
#include "Passwords.h"
#include "PrivateFolder.h"
#include "Report.h"
#include "core/UiSeams.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/Catalog.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "odbcdataset/OEDataSet.h"
#include "transfer/CompanyTransfer.h"
#include "transfer/Dialect.h"
#include "transfer/ErrorLog.h"
#include "transfer/OpenDatabase.h"
#include "transfer/SqlDatabase.h"
#include "transfer/StatusTable.h"
#include "transfer/TableList.h"
#include "transfer/TransferObjects.h"
#include "transfer/TransferRun.h"
#include "transfer/TransferSession.h"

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

// Names are matched exactly, else without regard to letter case.
bool SameTableName(const std::string& a, const std::string& b) {
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  return a == b || upper(a) == upper(b);
}

bool Named(const std::vector<std::string>& tables, const std::string& name) {
  for (const std::string& table : tables)
    if (SameTableName(table, name)) return true;
  return false;
}

// Leaves ticked exactly the rows named; false, after saying which, when the source has no
// table of a name.
bool TickOnly(TTable& status, const std::vector<std::string>& tables, std::ostream& err) {
  std::map<std::string, bool> found;
  for (const std::string& name : tables) found[name] = false;
  for (status.First(); !status.Eof(); status.Next()) {
    const std::string name = status.FieldByName(kStatusTableNameField).AsString();
    bool wanted = false;
    for (const std::string& table : tables)
      if (SameTableName(table, name)) wanted = found[table] = true;
    status.Edit();
    status.FieldByName(kStatusTransferField).SetAsString(wanted ? kTransferYes : kTransferNo);
    status.Post();
  }
  bool all = true;
  for (const auto& [name, seen] : found) {
    if (seen) continue;
    err << "selvane-transfer: the source has no table " << name << "\n";
    all = false;
  }
  return all;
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
            bool complete) {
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
  // The run's or the company's opening line, until the destination names its dialect.
  THeldHeader header{out};
};

// With --verify, what the reading back found.
void ReportVerified(const TCommandLineRun& run) {
  if (!run.arguments.verify) return;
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
  hooks.OnDestinationDialect = [&run](const TDialect& dialect) { run.header.Show(dialect.Name); };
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
  const bool listed =
      IsOdbcKind(source.kind)
          ? ListOdbcTables(session.SourceConnection, session.ListStatement, session.Catalog,
                           source.name, session.StatusTable, {}, listing)
          : ListDesktopTables(session.SourceDatabase, session.CountQuery, source.name, source.kind,
                              run.sourcePassword, session.StatusTable, listing);
  if (!listed) {
    run.err << "selvane-transfer: the source " << EndText(source) << " could not be opened\n";
    return false;
  }
  // A table that could not be listed does not arrive: an error, unless --table left it out
  // anyway, when it is only told.
  for (const auto& [table, cause] : notListed) {
    run.err << "selvane-transfer: the table " << table << " could not be listed: " << cause << "\n";
    if (run.arguments.tables.empty() || Named(run.arguments.tables, table))
      session.ErrorLog.Append(NotListedLine(table, cause));
    else
      session.ErrorLog.AppendWarning(WarningLine(table, "ni na seznamu tabel: " + cause));
  }
  return run.arguments.tables.empty() ||
         TickOnly(session.StatusTable, run.arguments.tables, run.err);
}

// Copies the ticked tables; the outcome of each table as the progress saw it.
std::vector<TProgressPrinter::TTableOutcome> CopyTickedTables(TCommandLineRun& run,
                                                              TTransferRun& transfer) {
  TProgressPrinter progress(run.out, run.live, run.show);
  transfer.Hooks.OnProgress = [&](const TTransferProgress& p) { progress.Update(p); };
  run.header.Hold("Copying " + EndText(run.arguments.source) + " -> " +
                  EndText(run.arguments.dest));
  // A desktop destination's dialect is its kind, which the line names already.
  if (!IsOdbcKind(run.arguments.dest.kind)) run.header.Show();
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
    out << "\n";
    run.header.Hold("Company " + company.CompanyName() + ": database " +
                    destCompanies.FieldByName("DatabaseName").AsString() + " on " +
                    destCompanies.FieldByName("ServerName").AsString());
    progress.emplace(out, run.live, run.show);
  };
  companies.Shard = arguments.shard;
  // A plain company run leaves the company table's layout as it found it.
  companies.RecordArrival = arguments.resume || arguments.shard.Count != 1;
  companies.Resume = arguments.resume;
  std::set<std::string> arrivedEarlier;
  companies.OnCompanySkipped = [&](const std::string& company) {
    arrivedEarlier.insert(company);
    out << "\nCompany " << company << ": arrived in an earlier run, skipped\n" << std::flush;
  };
  companies.OnCompanyFinished = [&](TTransferRun&) {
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

  out << "\nCompanies (" << arguments.destCompanyTable << "):\n";
  for (destCompanies.First(); !destCompanies.Eof(); destCompanies.Next()) {
    const std::string company = destCompanies.FieldByName("Podjetje").AsString();
    const bool earlier = arrivedEarlier.count(company) != 0;
    const bool copied = earlier || transferred.count(company) != 0;
    complete = complete && copied;
    out << "  " << company << ": database " << destCompanies.FieldByName("DatabaseName").AsString()
        << (earlier  ? ", arrived in an earlier run"
            : copied ? ""
                     : ", not created, skipped")
        << "\n";
  }
  sourceCompanies.Close();
  destCompanies.Close();
  return complete;
}

// One run once the passwords are known: the status table in `statusFolder`, the ends and
// hooks over the session, then the companies or the listed tables. The exit status.
int TransferWithPasswords(TCommandLineRun& run, const std::string& statusFolder) {
  const TTransferArguments& arguments = run.arguments;
  TTransferSession& session = run.session;
  session.ErrorLog.OnAppend = [&run](const std::string& line) { run.logFile.Append(line); };
  CreateStatusTable(session.StatusTable, statusFolder);
  PrepareConnection(session.SourceConnection, arguments.source, run.sourcePassword);
  PrepareConnection(session.DestConnection, arguments.dest, run.destPassword);

  const TTransferEnds ends = session.Ends(arguments.source.kind, arguments.source.name,
                                          arguments.dest.kind, arguments.dest.name);
  TTransferOptions options;
  options.DropExisting = arguments.dropExisting;
  options.AppendToExisting = arguments.appendToExisting;
  options.Verify = arguments.verify;
  const TTransferHooks hooks = CommandLineHooks(run);

  if (arguments.companies) {
    const bool complete = RunCompanies(run, ends, options, hooks);
    ReportVerified(run);
    return Summary(run.out, run.logFile, session.ErrorLog, complete && !run.endFailed);
  }
  if (!ListSourceTables(run)) return 1;
  TTransferObjects objects = session.Objects();
  TTransferRun transfer(objects, ends, options, hooks);
  const auto outcomes = CopyTickedTables(run, transfer);
  // The run's own tally also knows the tables that got nothing although the source is empty.
  const bool complete = ReportArrived(run, outcomes) && transfer.Outcome().EverythingArrived();
  ReportVerified(run);
  return Summary(run.out, run.logFile, session.ErrorLog, complete);
}

}  // namespace

int RunTransfer(const TTransferArguments& arguments, std::ostream& out, std::ostream& err,
                bool terminal) {
  std::string sourcePassword;
  std::string destPassword;
  if (!ReadPasswords(arguments, sourcePassword, destPassword, err)) return 2;

  ScopedUiSeams seams(CommandLineSeams(err));
  try {
    PrivateFolder statusFolder;
    TTransferSession session("cliSource", "cliDest");
    ErrorLogFile logFile(arguments.errorLog, err);
    TCommandLineRun run{arguments, out, err, sourcePassword, destPassword, session, logFile};
    run.live = terminal && arguments.progress == TTransferArguments::Progress::Auto;
    run.show = arguments.progress != TTransferArguments::Progress::None;
    return TransferWithPasswords(run, statusFolder.WithSeparator());
  } catch (const std::exception& e) {
    err << "selvane-transfer: " << PlainLines(e.what()) << "\n";
    return 1;
  }
}

}  // namespace selvane::cli
