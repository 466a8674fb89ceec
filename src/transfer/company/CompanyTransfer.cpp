#include "transfer/company/CompanyTransfer.h"

#include <memory>

#include "core/StringList.h"
#include "core/UiSeams.h"
#include "desktop/Database.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/company/CompanyArrival.h"
#include "transfer/company/CompanyDatabaseName.h"
#include "transfer/company/CompanyTable.h"
#include "transfer/ends/SourceEnd.h"
#include "transfer/ends/SqlDatabase.h"
#include "transfer/ends/TableList.h"

namespace selvane {
namespace {

constexpr const char* kCompanyField = "Podjetje";
constexpr const char* kDatabaseField = "Database";
constexpr const char* kServerNameField = "ServerName";
constexpr const char* kDatabaseNameField = "DatabaseName";
constexpr const char* kSqlServerDriver = "SQL Server";

// In a company run the name lists are out of use, so no alias can be relied on: the engine is
// told the driver of the kind, and the company's line is the database's only parameter.
void UseCompanyDatabase(TDatabase& database, const std::string& setting, TDatabaseKind kind,
                        const std::string& interBasePassword) {
  database.Close();
  database.SetAliasName("");
  database.SetDriverName(kind == dkInterBase ? kInterBaseDriver : kParadoxDriver);
  database.Params().Clear();
  database.Params().Add(setting);
  AddLoginParams(database.Params(), kind, interBasePassword);
}

// By driver and server alone: a data source chosen earlier in the list would otherwise come
// first in the connect string and win over the company's server.
void UseCompanyServer(THdbc& connection, const std::string& server, const std::string& database) {
  connection.Disconnect();
  connection.SetDataSource("");
  connection.Attributes().Clear();
  connection.Attributes().Add(ConnectAttribute("SERVER", server));
  connection.Attributes().Add(ConnectAttribute("DATABASE", database));
  connection.SetDriver(kSqlServerDriver);
}

// Moves to the company's row; false when the table has none.
bool FindCompanyRow(TTable& companies, const std::string& company) {
  for (companies.First(); !companies.Eof(); companies.Next())
    if (companies.FieldByName(kCompanyField).AsString() == company) return true;
  return false;
}

std::string ArrivalMark(TTable& companies) {
  const TField* mark = companies.FindField(kCompanyArrivalField);
  return mark && !mark->IsNull() ? mark->AsString() : std::string();
}

// On disk at once: a run killed the moment after must still find what it did. The rows are
// read again, so the row is found again before it is read.
void WriteNow(TTable& companies, const std::string& company) {
  companies.FlushChanges();
  FindCompanyRow(companies, company);
}

void MarkArrival(TTable& companies, const std::string& company, const char* mark) {
  if (!FindCompanyRow(companies, company)) return;
  companies.Edit();
  companies.FieldByName(kCompanyArrivalField).SetAsString(mark);
  companies.Post();
  WriteNow(companies, company);
}

// The cause a company's connection would not open for, from one more attempt with the same
// settings: the opening hook told the operator, the error log must say it too. Nothing when it
// opened this time.
std::string ConnectFailure(THdbc& connection) {
  try {
    connection.Disconnect();
    connection.Connect();
  } catch (const std::exception& e) {
    return std::string(": ") + e.what();
  }
  try {
    connection.Disconnect();
  } catch (const std::exception&) {
  }
  return "";
}

}  // namespace

std::string ConnectAttribute(const std::string& name, const std::string& value) {
  return name + "=" + BracedAttributeValue(value);
}

bool CompanyTransferServes(TDatabaseKind sourceKind, TDatabaseKind destKind) {
  return !IsOdbcKind(sourceKind) && IsOdbcKind(destKind);
}

TCompanyTransfer::TCompanyTransfer(TTransferObjects& objects, TTransferEnds ends,
                                   TTransferOptions options, TTable& sourceCompanies,
                                   TTable& destCompanies, TSqlDatabaseCreation& creation,
                                   TTransferHooks hooks)
    : Hooks(std::move(hooks)),
      objects_(objects),
      ends_(std::move(ends)),
      options_(options),
      sourceCompanies_(sourceCompanies),
      destCompanies_(destCompanies),
      creation_(creation) {}

bool TCompanyTransfer::Run(const TCompanyTransferSettings& settings) {
  if (!CompanyTransferServes(ends_.SourceKind, ends_.DestKind)) {
    MessageDlg(kCompanyKindsRefused, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
    return false;
  }
  const bool sourceOpen =
      OpenCompanyTable(sourceCompanies_, settings.SourceCompanyFile, ends_.SourceKind);
  const bool destOpen = OpenCompanyTable(destCompanies_, settings.DestCompanyFile, ends_.DestKind);
  if (!sourceOpen || !destOpen) {
    MessageDlg(kCompanyTablesNotOpen, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
    return false;
  }

  const bool record = RecordArrival || Resume;
  if (record) RecordArrivalField(destCompanies_, settings.DestCompanyFile);
  if (!Resume) {
    destCompanies_.First();
    while (!destCompanies_.IsEmpty()) destCompanies_.Delete();
  }

  TStringList usedNames;
  int position = 0;
  sourceCompanies_.First();
  for (; !sourceCompanies_.Eof(); sourceCompanies_.Next()) {
    const std::string company = sourceCompanies_.FieldByName(kCompanyField).AsString();
    const std::string setting = sourceCompanies_.FieldByName(kDatabaseField).AsString();
    const std::string derived = DeriveDatabaseName(setting, usedNames);
    if (!Shard.Takes(++position)) continue;
    const std::string earlier =
        FindCompanyRow(destCompanies_, company) ? ArrivalMark(destCompanies_) : std::string();
    if (earlier == kCompanyArrived) {
      if (OnCompanySkipped) OnCompanySkipped(company);
      continue;
    }
    if (FindCompanyRow(destCompanies_, company))
      destCompanies_.Edit();
    else
      destCompanies_.Append();
    destCompanies_.FieldByName(kCompanyField).SetAsString(company);
    destCompanies_.FieldByName(kServerNameField).SetAsString(settings.ServerName);
    destCompanies_.FieldByName(kDatabaseNameField).SetAsString(derived);
    // Marked before the database is made, so that a run that dies at any point after is
    // known to have made it (or to have been about to); a creation that fails takes it back.
    if (record) destCompanies_.FieldByName(kCompanyArrivalField).SetAsString(kCompanyNotArrived);
    destCompanies_.Post();
    WriteNow(destCompanies_, company);
    // As the row keeps it: a name longer than the field arrives shortened.
    const std::string database = destCompanies_.FieldByName(kDatabaseNameField).AsString();
    // A database an earlier run made (or was making when it died) is there still, and is
    // taken as it is; any other of that name is somebody else's and is refused.
    const bool created =
        earlier == kCompanyNotArrived
            ? CreateOrFindSqlDatabase(creation_, settings.ServerName, database, settings.DataPath,
                                      0) != TDatabaseCreation::Failed
            : CreateSqlDatabase(creation_, settings.ServerName, database, settings.DataPath, 0);
    if (!created) {
      // Only the mark this run wrote is taken back: an earlier run's database may still be
      // there although the server could not be asked now.
      if (record && earlier != kCompanyNotArrived) MarkArrival(destCompanies_, company, "");
      if (OnCompanyArrival) OnCompanyArrival(company, false);
      continue;
    }
    const bool arrived = TransferCompany(company, settings.InterBasePassword);
    if (record && arrived) MarkArrival(destCompanies_, company, kCompanyArrived);
    if (OnCompanyArrival) OnCompanyArrival(company, arrived);
  }
  return true;
}

bool TCompanyTransfer::TransferCompany(const std::string& company,
                                       const std::string& interBasePassword) {
  TTransferHooks hooks = Hooks;
  hooks.ApplyCompanySettings = [this, &interBasePassword](TTransferRun& r) {
    ApplyCompanySettings(r, interBasePassword);
  };
  hooks.RefillStatusTable = [this](TTransferRun& r) { RefillStatusTable(r); };
  // Which end did not open, for the company's line: the hooks tell the operator why, but a
  // company that got nothing must be in the error log too.
  bool sourceOpened = true;
  bool destOpened = true;
  if (hooks.OpenDesktopDatabase)
    hooks.OpenDesktopDatabase = [open = hooks.OpenDesktopDatabase, &sourceOpened](
                                    TDatabase& database, const std::string& alias,
                                    TDatabaseKind kind, bool setAlias) {
      sourceOpened = open(database, alias, kind, setAlias);
      return sourceOpened;
    };
  if (hooks.ConnectDataSource)
    hooks.ConnectDataSource = [connect = hooks.ConnectDataSource, &destOpened](
                                  THdbc& connection, const std::string& name, bool useName) {
      destOpened = connect(connection, name, useName);
      return destOpened;
    };
  TTransferRun run(objects_, ends_, options_, std::move(hooks));
  run.SetCompanyRun(true);
  run.SetCompanyName(company);
  run.SetCompanyHeaderLogged(false);
  TCompanyArrival arrival(objects_.ErrorLog);
  arrival.Watch(run);
  if (OnCompanyStarted) OnCompanyStarted(run);
  run.TransferDatabase(TTransferMode::tmCompany);
  if (!sourceOpened)
    run.AppendError(" <-Database-> " + sourceCompanies_.FieldByName(kDatabaseField).AsString() +
                    kErrorMarker + kCompanySourceNotOpened);
  if (!destOpened)
    run.AppendError(" <-Server-> " + destCompanies_.FieldByName(kServerNameField).AsString() +
                    " <-Database-> " + destCompanies_.FieldByName(kDatabaseNameField).AsString() +
                    kErrorMarker + kCompanyDestNotOpened +
                    ConnectFailure(*run.Ends().DestConnection));
  const bool arrived = arrival.Arrived(run);
  if (run.CompanyHeaderLogged()) objects_.ErrorLog.Append(kCompanySeparator);
  if (OnCompanyFinished) OnCompanyFinished(run);
  return arrived;
}

// Run() lets only a desktop source and a SQL Server destination through.
void TCompanyTransfer::ApplyCompanySettings(TTransferRun& run,
                                            const std::string& interBasePassword) {
  const TTransferEnds& ends = run.Ends();
  UseCompanyDatabase(*ends.SourceDatabase, sourceCompanies_.FieldByName(kDatabaseField).AsString(),
                     ends.SourceKind, interBasePassword);
  UseCompanyServer(*ends.DestConnection, destCompanies_.FieldByName(kServerNameField).AsString(),
                   destCompanies_.FieldByName(kDatabaseNameField).AsString());
}

void TCompanyTransfer::RefillStatusTable(TTransferRun& run) {
  TTransferObjects& objects = run.Objects();
  EmptyStatusTable(objects.StatusTable, objects.Query);
  // Counted, so that a table that cannot be read or created shows what it holds and that
  // not all of it arrived; a table that cannot be listed is told.
  TTableListHooks hooks;
  hooks.NotListed = [&run](const std::string& table, const std::string& cause) {
    run.AppendError(NotListedLine(table, cause));
  };
  // A company's source is a desktop database (Run() lets no other through): it counts on the
  // query.
  const std::unique_ptr<TSourceEnd> source = MakeSourceEnd(run.Ends(), objects);
  source->ListTables({objects.StatusTable, &objects.Query, nullptr, &objects.Catalog}, true, hooks);
  objects.StatusTable.First();
}

}  // namespace selvane
