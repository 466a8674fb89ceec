#include "transfer/CompanyTransfer.h"

#include "core/StringList.h"
#include "core/UiSeams.h"
#include "desktop/Database.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "transfer/CompanyDatabaseName.h"
#include "transfer/CompanyTable.h"
#include "transfer/ErrorLog.h"
#include "transfer/SqlDatabase.h"
#include "transfer/StatusTable.h"
#include "transfer/TableList.h"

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

  destCompanies_.First();
  while (!destCompanies_.IsEmpty()) destCompanies_.Delete();

  TStringList usedNames;
  sourceCompanies_.First();
  while (!sourceCompanies_.Eof()) {
    const std::string company = sourceCompanies_.FieldByName(kCompanyField).AsString();
    const std::string setting = sourceCompanies_.FieldByName(kDatabaseField).AsString();
    destCompanies_.Append();
    destCompanies_.FieldByName(kCompanyField).SetAsString(company);
    destCompanies_.FieldByName(kServerNameField).SetAsString(settings.ServerName);
    destCompanies_.FieldByName(kDatabaseNameField)
        .SetAsString(DeriveDatabaseName(setting, usedNames));
    destCompanies_.Post();
    // As the row keeps it: a name longer than the field arrives shortened.
    const std::string database = destCompanies_.FieldByName(kDatabaseNameField).AsString();
    if (CreateSqlDatabase(creation_, settings.ServerName, database, settings.DataPath, 0))
      TransferCompany(company, settings.InterBasePassword);
    sourceCompanies_.Next();
  }
  return true;
}

void TCompanyTransfer::TransferCompany(const std::string& company,
                                       const std::string& interBasePassword) {
  TTransferHooks hooks = Hooks;
  hooks.ApplyCompanySettings = [this, &interBasePassword](TTransferRun& r) {
    ApplyCompanySettings(r, interBasePassword);
  };
  hooks.RefillStatusTable = [this](TTransferRun& r) { RefillStatusTable(r); };
  TTransferRun run(objects_, ends_, options_, std::move(hooks));
  run.SetCompanyRun(true);
  run.SetCompanyName(company);
  run.SetCompanyHeaderLogged(false);
  if (OnCompanyStarted) OnCompanyStarted(run);
  run.TransferDatabase(TTransferMode::tmCompany);
  if (run.CompanyHeaderLogged()) objects_.ErrorLog.Append(kCompanySeparator);
  if (OnCompanyFinished) OnCompanyFinished(run);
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
  CountDesktopTables(*run.Ends().SourceDatabase, objects.Query, run.Ends().SourceKind,
                     objects.StatusTable, hooks);
  objects.StatusTable.First();
}

}  // namespace selvane
