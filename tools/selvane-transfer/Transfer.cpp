#include "Transfer.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "Passwords.h"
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
#include "transfer/ErrorLog.h"
#include "transfer/OpenDatabase.h"
#include "transfer/SqlDatabase.h"
#include "transfer/StatusTable.h"
#include "transfer/TableList.h"
#include "transfer/TransferObjects.h"
#include "transfer/TransferRun.h"

namespace selvane::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;
extern "C" void OnInterrupt(int) { interrupted = 1; }

// Ctrl-C asks the run to stop, for as long as the object lives.
class InterruptAsAbort {
 public:
  InterruptAsAbort() {
    interrupted = 0;
    previous_ = std::signal(SIGINT, OnInterrupt);
  }
  ~InterruptAsAbort() { std::signal(SIGINT, previous_); }
  InterruptAsAbort(const InterruptAsAbort&) = delete;
  InterruptAsAbort& operator=(const InterruptAsAbort&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

std::string PlainLines(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Nothing is shown and nobody is asked: messages are printed, questions answered No.
UiSeams CommandLineSeams(std::ostream& err) {
  UiSeams seams;
  seams.processMessages = [] {};
  seams.messageDlg = [&err](const std::string& text, TMsgDlgType, TMsgDlgButtons buttons) {
    err << "selvane-transfer: " << PlainLines(text) << "\n";
    return buttons == TMsgDlgButtons::mbYesNo ? TModalResult::mrNo : TModalResult::mrOK;
  };
  seams.openFileDialog = [](const FileDialogRequest&) { return std::optional<std::string>(); };
  seams.saveFileDialog = seams.openFileDialog;
  seams.showException = [&err](const std::string& message) {
    err << "selvane-transfer: " << PlainLines(message) << "\n";
  };
  return seams;
}

// The folder of this run's status table, removed with it.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/selvane-transfer-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a folder for the status table under " +
                               std::filesystem::path(pattern).parent_path().string());
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  std::string WithSeparator() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

// One entry, one line of the file: the drivers' messages carry line breaks of their own, which
// would otherwise split an entry for anyone reading the file line by line (grep, wc -l).
std::string OneLine(const std::string& entry) {
  std::string line;
  line.reserve(entry.size());
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] == '\r' || entry[i] == '\n') {
      if (entry[i] == '\r' && i + 1 < entry.size() && entry[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += entry[i];
    }
  }
  return line;
}

// Error-log lines into the named file, opened on the first line and appended to, so that a
// run without failures leaves no file and one with failures never loses an older one's lines.
class ErrorLogFile {
 public:
  ErrorLogFile(std::string path, std::ostream& err) : path_(std::move(path)), err_(err) {}
  void Append(const std::string& entry) {
    const std::string line = OneLine(entry);
    ++lines_;
    if (!file_.is_open() && !failed_) {
      file_.open(path_, std::ios::app | std::ios::binary);
      if (!file_) {
        failed_ = true;
        err_ << "selvane-transfer: cannot write the error log " << path_
             << "; its lines follow here\n";
      }
    }
    if (failed_)
      err_ << line << "\n";
    else
      file_ << line << "\n" << std::flush;
  }
  int Lines() const { return lines_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::ostream& err_;
  std::ofstream file_;
  bool failed_ = false;
  int lines_ = 0;
};

// The objects one run works through, as the window owns them.
struct RunObjects {
  TDatabase sourceDatabase;
  TDatabase destDatabase;
  THdbc sourceConnection;
  THdbc destConnection;
  TTable sourceTable;
  TTable destTable;
  TTable status;
  TQuery query;
  TQuery countQuery;
  THstmt ddlStatement;
  THstmt listStatement;
  TOECatalog catalog;
  TErrorLog errorLog;
  // The source data set of an ODBC source and the destination one of an ODBC destination.
  TwwOEDataSet sourceOdbc;
  TwwOEDataSet destOdbc;

  RunObjects() {
    // Names of their own: a database name is unique in the process.
    sourceDatabase.SetDatabaseName("cliSource");
    sourceDatabase.SetLoginPrompt(false);
    destDatabase.SetDatabaseName("cliDest");
    destDatabase.SetLoginPrompt(false);
    for (THstmt* statement : {&ddlStatement, &listStatement}) {
      statement->SetConcurrencyType(SQL_CONCUR_VALUES);
      statement->SetBlobPlacement(TBlobPlacement::bpByExec);
    }
    catalog.SetTableName("%");
    catalog.SetTableType({TTableType::ttTable});
    catalog.SetProcedureName("%");
  }
  ~RunObjects() {
    for (TDataSet* dataSet :
         std::initializer_list<TDataSet*>{&sourceTable, &destTable, &status, &query, &countQuery}) {
      try {
        dataSet->Close();
      } catch (const std::exception&) {
      }
    }
  }

  TTransferObjects Objects() {
    return TTransferObjects{sourceTable,  sourceOdbc, destTable, destOdbc, query,
                            ddlStatement, catalog,    status,    errorLog};
  }
};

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
// table of a name. Names are matched exactly, else without regard to letter case.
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
  complete = complete && errorLog.Errors() == 0 && interrupted == 0;
  if (interrupted != 0) out << "Stopped by Ctrl-C.\n";
  if (logFile.Lines() > 0) {
    out << "Error log: " << logFile.Lines() << (logFile.Lines() == 1 ? " line" : " lines");
    if (errorLog.Warnings() > 0)
      out << " (" << errorLog.Warnings() << (errorLog.Warnings() == 1 ? " warning" : " warnings")
          << ")";
    out << " appended to " << logFile.Path() << "\n";
  }
  if (!complete)
    out << "Not everything arrived; see the messages above and the error log.\n";
  else if (errorLog.Warnings() > 0)
    out << "Every ticked table and record arrived; see the warnings in the error log.\n";
  else
    out << "Every ticked table and record arrived.\n";
  return complete ? 0 : 1;
}

// Company mode (TCompanyTransfer): every company gets a database on the server and its tables
// copied; the status table of each is printed as the company finishes, and at the end where
// every company went. True when every company was created and copied in full.
bool RunCompanies(const TTransferArguments& arguments, RunObjects& objects, TTransferRun& single,
                  const std::string& destPassword, bool live, bool show, std::ostream& out) {
  TTable sourceCompanies;
  TTable destCompanies;
  THdbc creationConnection;
  creationConnection.SetDriver("SQL Server");
  THstmt creationStatement;
  creationStatement.SetHdbc(&creationConnection);
  TSqlDatabaseCreation creation{creationConnection,  creationStatement, objects.errorLog,
                                arguments.dest.user, destPassword,      {}};
  TTransferObjects runObjects = objects.Objects();
  TCompanyTransfer companies(runObjects, single.Ends(), single.Options(), sourceCompanies,
                             destCompanies, creation);
  companies.OpenDesktopDatabase = single.OpenDesktopDatabase;
  companies.ConnectDataSource = single.ConnectDataSource;
  companies.AbortRequested = single.AbortRequested;

  bool complete = true;
  std::set<std::string> transferred;
  std::optional<TProgressPrinter> progress;
  companies.OnProgress = [&](const TTransferProgress& p) { progress->Update(p); };
  companies.OnCompanyStarted = [&](TTransferRun& run) {
    transferred.insert(run.CompanyName());
    out << "\nCompany " << run.CompanyName() << ": database "
        << destCompanies.FieldByName("DatabaseName").AsString() << " on "
        << destCompanies.FieldByName("ServerName").AsString() << "\n"
        << std::flush;
    progress.emplace(out, live, show);
  };
  companies.OnCompanyFinished = [&](TTransferRun&) {
    progress->Finish();
    // Company runs list without counting, so the records are those the copy took up.
    std::vector<TStatusRow> rows;
    for (const auto& table : progress->Finished()) {
      rows.push_back({table.name, true, table.processed, table.copied});
      if (table.copied != table.processed) complete = false;
    }
    PrintStatusTable(out, rows);
  };

  TCompanyTransferSettings settings;
  settings.SourceCompanyFile = arguments.sourceCompanyTable;
  settings.DestCompanyFile = arguments.destCompanyTable;
  settings.ServerName = arguments.server;
  settings.DataPath = arguments.dataPath;
  bool ran = false;
  {
    InterruptAsAbort interruptAsAbort;
    ran = companies.Run(settings);
  }
  if (!ran) return false;

  out << "\nCompanies (" << arguments.destCompanyTable << "):\n";
  for (destCompanies.First(); !destCompanies.Eof(); destCompanies.Next()) {
    const std::string company = destCompanies.FieldByName("Podjetje").AsString();
    const bool copied = transferred.count(company) != 0;
    complete = complete && copied;
    out << "  " << company << ": database " << destCompanies.FieldByName("DatabaseName").AsString()
        << (copied ? "" : ", not created, skipped") << "\n";
  }
  sourceCompanies.Close();
  destCompanies.Close();
  return complete;
}

}  // namespace

int RunTransfer(const TTransferArguments& arguments, std::ostream& out, std::ostream& err,
                bool terminal) {
  std::string sourcePassword;
  std::string destPassword;
  try {
    sourcePassword = ResolvePassword(arguments.source, "--from");
    destPassword = ResolvePassword(arguments.dest, "--to");
  } catch (const EUsage& e) {
    err << "selvane-transfer: " << e.what() << "\n";
    return 2;
  }

  ScopedUiSeams seams(CommandLineSeams(err));
  try {
    PrivateFolder statusFolder;
    RunObjects objects;
    ErrorLogFile logFile(arguments.errorLog, err);
    objects.errorLog.OnAppend = [&](const std::string& line) { logFile.Append(line); };
    CreateStatusTable(objects.status, statusFolder.WithSeparator());

    const TEndArgument& source = arguments.source;
    const TEndArgument& dest = arguments.dest;
    PrepareConnection(objects.sourceConnection, source, sourcePassword);
    PrepareConnection(objects.destConnection, dest, destPassword);

    // ---- the run ----
    TTransferEnds ends;
    ends.Route = RouteOf(source.kind, dest.kind);
    ends.SourceKind = source.kind;
    ends.DestKind = dest.kind;
    ends.SourceName = source.name;
    ends.DestName = dest.name;
    ends.SourceDatabase = &objects.sourceDatabase;
    ends.DestDatabase = &objects.destDatabase;
    ends.SourceConnection = &objects.sourceConnection;
    ends.DestConnection = &objects.destConnection;
    TTransferOptions options;
    options.DropExisting = arguments.dropExisting;
    options.AppendToExisting = arguments.appendToExisting;

    TTransferObjects runObjects = objects.Objects();
    TTransferRun run(runObjects, ends, options);
    bool endFailed = false;
    const std::map<const TDatabase*, std::string> desktopPasswords = {
        {&objects.sourceDatabase, sourcePassword}, {&objects.destDatabase, destPassword}};
    run.OpenDesktopDatabase = [&](TDatabase& database, const std::string& alias, TDatabaseKind kind,
                                  bool setAlias) {
      if (setAlias) {
        // The alias and, for InterBase, the user and this end's own password.
        database.Close();
        database.SetAliasName(alias);
        database.Params().Clear();
        if (kind == dkInterBase) {
          database.Params().Add("USER NAME=SYSDBA");
          database.Params().Add("PASSWORD=" + desktopPasswords.at(&database));
        }
      }
      const bool opened = OpenDesktopDatabase(database, alias, kind, false);
      endFailed = endFailed || !opened;
      return opened;
    };
    const std::map<const THdbc*, const TEndArgument*> connectionEnds = {
        {&objects.sourceConnection, &source}, {&objects.destConnection, &dest}};
    run.ConnectDataSource = [&](THdbc& connection, const std::string& name, bool useName) {
      bool connected = false;
      // A connection string, and each company's server and database, connect with the user
      // and password given for the end, which the library's opening would replace.
      if (!useName || connectionEnds.at(&connection)->IsConnectionString()) {
        try {
          connection.Disconnect();
          connection.Connect();
          connected = true;
        } catch (const std::exception& e) {
          err << "selvane-transfer: " << PlainLines(e.what()) << "\n";
        }
      } else {
        connected = ConnectDataSource(connection, name, useName, {});
      }
      endFailed = endFailed || !connected;
      return connected;
    };
    run.AbortRequested = [] { return interrupted != 0; };
    const bool live = terminal && arguments.progress == TTransferArguments::Progress::Auto;
    const bool show = arguments.progress != TTransferArguments::Progress::None;

    if (arguments.companies) {
      // The companies' InterBase databases open with the setting's password, as in the window.
      if (source.kind == dkInterBase)
        setenv("SELVANE_INTERBASE_PASSWORD", sourcePassword.c_str(), 1);
      const bool complete = RunCompanies(arguments, objects, run, destPassword, live, show, out);
      return Summary(out, logFile, objects.errorLog, complete && !endFailed);
    }

    // ---- the source's tables, as choosing it in the window lists them ----
    bool listed = false;
    std::vector<std::pair<std::string, std::string>> notListed;
    TTableListHooks listing;
    listing.NotListed = [&](const std::string& table, const std::string& cause) {
      notListed.emplace_back(table, cause);
    };
    if (IsOdbcKind(source.kind)) {
      listed = ListOdbcTables(objects.sourceConnection, objects.listStatement, objects.catalog,
                              source.name, objects.status, {}, listing);
    } else {
      // The listing opens the source as the window does, with the setting's password.
      if (source.kind == dkInterBase)
        setenv("SELVANE_INTERBASE_PASSWORD", sourcePassword.c_str(), 1);
      listed = ListDesktopTables(objects.sourceDatabase, objects.countQuery, source.name,
                                 source.kind, objects.status, listing);
    }
    if (!listed) {
      err << "selvane-transfer: the source " << EndText(source) << " could not be opened\n";
      return 1;
    }
    // A table that could not be listed does not arrive: an error, unless --table left it out
    // anyway, when it is only told.
    for (const auto& [table, cause] : notListed) {
      err << "selvane-transfer: the table " << table << " could not be listed: " << cause << "\n";
      if (Named(arguments.tables, table) || arguments.tables.empty())
        objects.errorLog.Append(NotListedLine(table, cause));
      else
        objects.errorLog.AppendWarning(WarningLine(table, "ni na seznamu tabel: " + cause));
    }
    if (!arguments.tables.empty() && !TickOnly(objects.status, arguments.tables, err)) return 1;

    TProgressPrinter progress(out, live, show);
    run.OnProgress = [&](const TTransferProgress& p) { progress.Update(p); };
    out << "Copying " << EndText(source) << " -> " << EndText(dest) << "\n" << std::flush;
    {
      InterruptAsAbort interruptAsAbort;
      run.TransferDatabase(TTransferMode::tmSingle);
    }
    progress.Finish();

    // ---- what arrived ----
    const std::vector<TStatusRow> rows = StatusRows(objects.status);
    out << "\n";
    PrintStatusTable(out, rows);
    bool complete = !endFailed;
    for (const TStatusRow& row : rows)
      if (row.ticked && row.copied != row.records) complete = false;
    for (const auto& table : progress.Finished())
      if (table.copied != table.processed) complete = false;
    return Summary(out, logFile, objects.errorLog, complete);
  } catch (const std::exception& e) {
    err << "selvane-transfer: " << PlainLines(e.what()) << "\n";
    return 1;
  }
}

}  // namespace selvane::cli
