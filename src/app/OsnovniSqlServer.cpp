// The window's SQL Server side: the data source lists, connecting with the login dialog as a
// second chance, the database creation dialog, and adding and removing the system data source.

#include <QComboBox>
#include <QLineEdit>

#include "app/Controls.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/SQLPrijava.h"
#include "core/Exception.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "transfer/OpenDatabase.h"

namespace selvane {
namespace {

constexpr const char* kNoDataSources =
    "Na sistemu ni SQL Server DataSource(ov).\r\nZaprite vse programe in namestite SQL Server "
    "DataSource(e)!";
constexpr const char* kCreatedDataSourceName = "MSZelmora";
constexpr const char* kSqlServerDriver = "SQL Server";

}  // namespace

void TOsnovniF::AttachDialogs(TKreiraSQLDBF& kreiraSQLDB, TSQLPrijavaF& sqlPrijava) {
  kreiraSQLDBF_ = &kreiraSQLDB;
  sqlPrijavaF_ = &sqlPrijava;
  kreiraSQLDB.SetErrorLog(ErrorLog);
  kreiraSQLDB.OnCreateDataSource = [this] { bCreateDSClick(); };
  kreiraSQLDB.OnDatabaseCreated = [this](const std::string& server) {
    (LeftToRight ? eDesnoSQLServer : eLevoSQLServer)->setText(QString::fromStdString(server));
  };
  sqlPrijava.SetCreationDialog(kreiraSQLDB);
}

void TOsnovniF::FillDataSourceList() {
  CurrentNameList->clear();
  const std::vector<std::string> names = SqlServerDataSources(*oeAdministrator);
  for (const std::string& name : names) CurrentNameList->addItem(QString::fromStdString(name));
  if (names.empty()) {
    MessageDlg(kNoDataSources, TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
    return;
  }
  // Nothing is chosen: the operator's choice is what connects.
  CurrentNameList->setCurrentIndex(-1);
}

bool TOsnovniF::ShowLoginDialog(THdbc& connection) {
  if (sqlPrijavaF_ == nullptr) return false;
  sqlPrijavaF_->LoginHdbc = &connection;
  return sqlPrijavaF_->exec() == QDialog::Accepted && connection.Connected();
}

bool TOsnovniF::ConnectDataSource(THdbc& connection, const std::string& dataSource, bool useName) {
  return selvane::ConnectDataSource(connection, dataSource, useName,
                                    [this](THdbc& c) { return ShowLoginDialog(c); });
}

bool TOsnovniF::CreateSqlDatabase(const std::string& server, const std::string& database,
                                  const std::string& path, std::int32_t size) {
  if (kreiraSQLDBF_ == nullptr)
    throw Exception("The database creation dialog is not attached to the window");
  return kreiraSQLDBF_->CreateSqlDatabase(server, database, path, size);
}

void TOsnovniF::bKreiraSQLDBClick() {
  if (kreiraSQLDBF_ != nullptr) kreiraSQLDBF_->exec();
}

void TOsnovniF::RefillDataSourceLists() {
  oeAdministrator->SetDataSourceType(TDataSourceType::dsDefault);
  oeAdministrator->SetPrompt(false);
  oeAdministrator->RefreshDataSources();
  if (IsOdbcKind(LeftKind)) rgLevoTipBPClick();
  if (IsOdbcKind(RightKind)) rgDesnoTipBPClick();
}

void TOsnovniF::bCreateDSClick() {
  const std::string server = kreiraSQLDBF_ ? kreiraSQLDBF_->eServer->text().toStdString() : "";
  const std::string database = kreiraSQLDBF_ ? kreiraSQLDBF_->eDatabase->text().toStdString() : "";
  try {
    oeAdministrator->SetDataSourceType(TDataSourceType::dsSystem);
    oeAdministrator->SetDataSource(kCreatedDataSourceName);
    oeAdministrator->SetDriver(kSqlServerDriver);
    TStringList attributes;
    attributes.Add("SERVER=" + server);
    attributes.Add("DATABASE=" + database);
    oeAdministrator->SetAttributes(attributes);
    oeAdministrator->SetPrompt(true);
    // Whether the operator confirmed or cancelled the driver's window is the installer's
    // business; only a failure to reach it is reported.
    oeAdministrator->CreateDataSource();
  } catch (const std::exception& e) {
    MessageDlg("Kreiranje DataSource(a) ni bilo uspešno!\r\n\r\n" + std::string(e.what()),
               TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
    return;
  }
  RefillDataSourceLists();
}

void TOsnovniF::bRemoveDSClick() {
  const QComboBox* list = LeftToRight ? cbLevoImeBP : cbDesnoImeBP;
  oeAdministrator->SetDataSource(list->currentText().toStdString());
  if (!IsOdbcKind(LeftToRight ? LeftKind : RightKind)) {
    MessageDlg("Brišeš lahko samo SQL Server DataSource!", TMsgDlgType::mtInformation,
               TMsgDlgButtons::mbOK);
    return;
  }
  if (MessageDlg("Ali res želiš brisati DS: '" + oeAdministrator->DataSource() + "'?",
                 TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) != TModalResult::mrYes)
    return;
  try {
    oeAdministrator->SetDataSourceType(TDataSourceType::dsSystem);
    oeAdministrator->SetDriver(oeAdministrator->DriverOf(oeAdministrator->DataSource()));
    oeAdministrator->DeleteDataSource();
  } catch (const std::exception& e) {
    MessageDlg("Brisanje DataSource(a) ni bilo uspešno!\r\n\r\n" + std::string(e.what()),
               TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
    return;
  }
  RefillDataSourceLists();
}

}  // namespace selvane
