// The window's SQL Server side: the data source lists, connecting with the login dialog as a
// second chance, the database creation dialog, and adding and removing the system data source.

#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <optional>

#include "app/Controls.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/ProgramSettings.h"
#include "app/SQLPrijava.h"
#include "core/Exception.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/ends/OpenDatabase.h"

namespace selvane {
namespace {

// The name given to the system data source that bCreateDSClick adds.
constexpr const char* kCreatedDataSourceName = "MSZelmora";
// Passed to the administrator as the driver for that data source.
constexpr const char* kSqlServerDriver = "SQL Server";

// The items of the "Tip Banke podatkov" radio groups, by kind.
constexpr std::array<const char*, 3> kKindNames = {"InterBase", "SQL Server", "Paradox"};

// Looks the name up by the kind's value; any value from 3 upward gives "?" rather than reading
// past the array.
std::string KindName(TDatabaseKind kind) {
  return kind < kKindNames.size() ? kKindNames[kind] : "?";
}

}  // namespace

// Keeps pointers to both dialogs, so they must stay alive while the window uses them. A newly
// created database's server goes into the destination side's server edit: the right one when
// LeftToRight is set, otherwise the left one.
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

// Fills whichever list CurrentNameList points to; the caller chooses the side first.
void TOsnovniF::FillDataSourceList() {
  CurrentNameList->clear();
  const std::vector<std::string> names = SqlServerDataSources(*oeAdministrator);
  for (const std::string& name : names) CurrentNameList->addItem(QString::fromStdString(name));
  // An empty list is reported once on the log, together with the files that were searched, and
  // stays empty.
  if (names.empty()) {
    std::string files;
    for (const std::string& file : DataSourceFiles()) files += (files.empty() ? "" : ", ") + file;
    Note(kWarningMarker +
             std::string("Na sistemu ni SQL Server DataSource(ov). Iskane datoteke: ") + files +
             ".",
         true);
    return;
  }
  // Nothing is chosen: the operator's choice is what connects.
  CurrentNameList->setCurrentIndex(-1);
}

bool TOsnovniF::ShowLoginDialog(THdbc& connection) {
  // Without an attached login dialog there is no second chance, so this returns false.
  if (sqlPrijavaF_ == nullptr) return false;
  sqlPrijavaF_->LoginHdbc = &connection;
  // Accepting the dialog is not enough: the connection must actually be connected.
  return sqlPrijavaF_->exec() == QDialog::Accepted && connection.Connected();
}

bool TOsnovniF::ConnectDataSource(THdbc& connection, const std::string& dataSource, bool useName) {
  // The login dialog is passed as the fallback used when connecting by data source alone fails.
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
  if (running_) return;
  if (kreiraSQLDBF_ != nullptr) kreiraSQLDBF_->exec();
}

void TOsnovniF::RefillDataSourceLists() {
  // The type is reset to default with no prompt before refreshing, because creating and removing
  // switch it to system.
  oeAdministrator->SetDataSourceType(TDataSourceType::dsDefault);
  oeAdministrator->SetPrompt(false);
  oeAdministrator->RefreshDataSources();
  // Only ODBC sides rerun their kind handler and refill their lists; the other sides' lists are
  // left untouched.
  if (IsOdbcKind(LeftKind)) rgLevoTipBPClick();
  if (IsOdbcKind(RightKind)) rgDesnoTipBPClick();
}

void TOsnovniF::bCreateDSClick() {
  if (running_) return;
  // With no dialog attached, both values are empty and the attributes become "SERVER=" and
  // "DATABASE=".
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
    // The prompt shows the driver's own window, so the operator can still edit the attributes.
    oeAdministrator->SetPrompt(true);
    // Whether the operator confirmed or cancelled the driver's window is the installer's
    // business; only a failure to reach it is reported.
    oeAdministrator->CreateDataSource();
  } catch (const std::exception& e) {
    MessageDlg("Kreiranje DataSource(a) ni bilo uspešno!\r\n\r\n" + std::string(e.what()),
               TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
    return;
  }
  // Only a call that did not throw refreshes the lists.
  RefillDataSourceLists();
}

void TOsnovniF::bRemoveDSClick() {
  if (running_) return;
  // The data source of a SQL Server side with one chosen, the source side's before the
  // destination's; the operator is told which side and which data source before anything goes.
  std::optional<TSideIndex> chosen;
  // The source side is checked first. For example, if the source is an InterBase side and the
  // destination a SQL Server side with a data source chosen, the destination is the one picked.
  for (const TSideIndex side : {SourceSide(), DestSide()})
    if (IsOdbcKind(KindOf(side)) && !Sides[side].NameList->currentText().isEmpty()) {
      chosen = side;
      break;
    }
  // When nothing qualifies, the message states each side's kind, and for an ODBC side that no data
  // source is chosen.
  if (!chosen) {
    std::string text = "Brišeš lahko samo SQL Server DataSource!\r\n";
    for (const TSideIndex side : {sdLeft, sdRight}) {
      text += "\r\n" + std::string(side == sdLeft ? "Leva" : "Desna") + " stran (" +
              SideCaption(side) + "): " + KindName(KindOf(side));
      if (IsOdbcKind(KindOf(side))) text += ", noben DataSource ni izbran";
      text += ".";
    }
    MessageDlg(text, TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK);
    return;
  }
  // The administrator takes the name before the question, and answering No leaves that name set on
  // it.
  oeAdministrator->SetDataSource(Sides[*chosen].NameList->currentText().toStdString());
  if (MessageDlg("Ali res želiš brisati DS: '" + oeAdministrator->DataSource() +
                     "'?\r\n\r\nDataSource je izbran na " + (*chosen == sdLeft ? "levi" : "desni") +
                     " strani (" + SideCaption(*chosen) + ").",
                 TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) != TModalResult::mrYes)
    return;
  try {
    oeAdministrator->SetDataSourceType(TDataSourceType::dsSystem);
    // The driver is looked up from the chosen data source's own name and not taken from
    // kSqlServerDriver.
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
