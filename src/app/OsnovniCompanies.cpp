// The window's company tables: the open, create and copy buttons of the "Podjetja" groups and
// the grid of the page "Podjetja".

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "app/CompanyGridModel.h"
#include "app/Funkcije.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/ProgramSettings.h"
#include "core/Exception.h"
#include "desktop/Table.h"
#include "transfer/company/CompanyCopy.h"
#include "transfer/company/CompanyTable.h"
#include "transfer/company/CompanyTransfer.h"
#include "transfer/ends/SqlDatabase.h"

namespace selvane {
namespace {

// Shown as a warning when OpenCompanyTable rejects the chosen file; kNotCreated is shown as an
// error when CreateCompanyTable fails.
constexpr const char* kWrongLayout = "Tabela podjetij nima pravega formata!";
constexpr const char* kNotCreated = "Kreiranje tabele ni bilo uspešno!";

// Display updates of a company table stay suspended while a dialog decides what it becomes,
// however the handler ends.
class SuspendedControls {
 public:
  // Each guard makes exactly one DisableControls and one EnableControls call, also when the
  // handler returns early or an exception leaves it. Copying is deleted so that a second
  // destructor cannot re-enable the table.
  explicit SuspendedControls(TTable& table) : table_(table) { table_.DisableControls(); }
  ~SuspendedControls() { table_.EnableControls(); }
  SuspendedControls(const SuspendedControls&) = delete;
  SuspendedControls& operator=(const SuspendedControls&) = delete;

 private:
  // A reference, so the table must outlive the guard; the handlers keep the guard inside a block
  // that ends before the table could go away.
  TTable& table_;
};

}  // namespace

// The grid gets its model once here, and each button click runs through RunHandler. The button
// members are read at connect time, so BuildControls must already have created them.
void TOsnovniF::ConnectCompanyHandlers() {
  dsPodjetja = new TCompanyGridModel(this);
  wwDBGrid2->setModel(dsPodjetja);
  // The lambda captures the button, so one handler serves both sides and tells them apart by the
  // sender.
  for (QToolButton* button : {sbLevoPodjetja, sbDesnoPodjetja})
    QObject::connect(button, &QToolButton::clicked, this, [this, button] {
      RunHandler([this, button] { sbLevoPodjetjaClick(button); });
    });
  for (QToolButton* button : {sbLevoPodjetjaCreate, sbDesnoPodjetjaCreate})
    QObject::connect(button, &QToolButton::clicked, this, [this, button] {
      RunHandler([this, button] { sbLevoPodjetjaCreateClick(button); });
    });
  // Only the right side's group has a copy button, so there is no left counterpart to connect.
  QObject::connect(sbDesnoPodjetjaPrepis, &QToolButton::clicked, this,
                   [this] { RunHandler([this] { sbDesnoPodjetjaPrepisClick(); }); });
}

// Sets all three Current* members together, and the handlers read them afterwards. For example,
// sdRight selects tDesnoPodjetja, KindOf(sdRight) and eDesnoPodjetja.
void TOsnovniF::TakeCompanySide(TSideIndex side) {
  CurrentCompanyTable = side == sdLeft ? tLevoPodjetja : tDesnoPodjetja;
  CurrentKind = KindOf(side);
  CurrentCompanyEdit = side == sdLeft ? eLevoPodjetja : eDesnoPodjetja;
}

// Any std::exception becomes false. Column widths are given in characters and turned into pixels;
// for example, 12 characters at an average width of 7 px gives 84 px.
bool TOsnovniF::ShowCompanyTable(TTable& table, TDatabaseKind kind) {
  try {
    // The widths are worked out before the model switches tables, so if this throws, the grid
    // keeps the data set it showed before.
    const auto widths = CompanyColumnWidths(table, kind);
    dsPodjetja->SetDataSet(&table);
    const int charWidth = QFontMetrics(wwDBGrid2->font()).averageCharWidth();
    for (const TColumnWidth& width : widths)
      wwDBGrid2->setColumnWidth(width.FieldIndex, width.Characters * charWidth);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TOsnovniF::sbLevoPodjetjaClick(QToolButton* sender) {
  if (running_) return;
  // Any sender other than the right open button counts as the left side.
  TakeCompanySide(sender == sbDesnoPodjetja ? sdRight : sdLeft);
  TTable& table = *CurrentCompanyTable;
  OpenDialog1.fileName = CompanyTableFileName(CurrentKind);
  OpenDialog1.filter = CompanyTableFilter(CurrentKind);
  {
    SuspendedControls suspended(table);
    const std::optional<std::string> path = OpenFileDialog(OpenDialog1);
    // A cancelled dialog changes nothing: the table, the edit and the grid stay as they were.
    if (!path) return;
    // The early returns inside this block skip the grid reload at the end, and the guard still
    // re-enables the table.
    if (!OpenCompanyTable(table, *path, CurrentKind)) {
      MessageDlg(kWrongLayout, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
      return;
    }
    // Opening the table already checked its layout; unless automatic display is ticked, the table
    // is closed again and only its path is kept in the edit.
    if (cbPrikazPodjetijSam->isChecked())
      ShowCompanyTable(table, CurrentKind);
    else
      table.Close();
    CurrentCompanyEdit->setText(QString::fromStdString(*path));
  }
  dsPodjetja->Reload();
}

void TOsnovniF::sbLevoPodjetjaCreateClick(QToolButton* sender) {
  if (running_) return;
  TakeCompanySide(sender == sbDesnoPodjetjaCreate ? sdRight : sdLeft);
  TTable& table = *CurrentCompanyTable;
  SaveDialog1.fileName = CompanyTableFileName(CurrentKind);
  SaveDialog1.filter = CompanyTableFilter(CurrentKind);
  {
    SuspendedControls suspended(table);
    const std::optional<std::string> path = SaveFileDialog(SaveDialog1);
    if (!path) return;
    if (!CreateCompanyTable(table, *path, CurrentKind)) {
      // The edit is cleared so that the side names no file that failed to be created.
      CurrentCompanyEdit->clear();
      MessageDlg(kNotCreated, TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
      return;
    }
    if (cbPrikazPodjetijSam->isChecked())
      ShowCompanyTable(table, CurrentKind);
    else
      table.Close();
    CurrentCompanyEdit->setText(QString::fromStdString(*path));
  }
  dsPodjetja->Reload();
}

void TOsnovniF::sbDesnoPodjetjaPrepisClick() {
  if (running_) return;
  // Always the right side: its table together with whatever path its edit holds right now.
  CopySqlCompanyTable(*tDesnoPodjetja, eDesnoPodjetja->text().toStdString(), CompanyCopyTarget());
  dsPodjetja->Reload();
}

bool TOsnovniF::TransferCompanies() {
  // With LeftToRight true, the source file comes from eLevoPodjetja, and the destination file,
  // server and data path come from the right side's edits. With it false, every one of them swaps
  // sides.
  const bool leftIsSource = LeftToRight;
  QLineEdit* sourceFile = leftIsSource ? eLevoPodjetja : eDesnoPodjetja;
  QLineEdit* destFile = leftIsSource ? eDesnoPodjetja : eLevoPodjetja;
  QLineEdit* destServer = leftIsSource ? eDesnoSQLServer : eLevoSQLServer;
  QLineEdit* destPath = leftIsSource ? eDesnoPotZaPodatke : eLevoPotZaPodatke;
  const TCompanyTransferSettings settings{
      sourceFile->text().toStdString(), destFile->text().toStdString(),
      destServer->text().toStdString(), destPath->text().toStdString(), InterBasePassword()};

  // The databases are created as the creation dialog would, with its user and password.
  if (!kreiraSQLDBF_) throw Exception("Okno za kreiranje banke podatkov ni pripravljeno.");
  // The new databases go through the creation dialog's connection and statement handles, so
  // AttachDialogs must have run first.
  TSqlDatabaseCreation creation{kreiraSQLDBF_->Hdbc(),
                                kreiraSQLDBF_->Hstmt(),
                                ErrorLog,
                                kreiraSQLDBF_->eUserName->text().toStdString(),
                                kreiraSQLDBF_->ePassword->text().toStdString(),
                                {}};
  TTransferObjects objects = RunObjects();
  // Both company tables are passed whatever the direction; which one is read is decided by the
  // settings built above.
  TCompanyTransfer run(objects, BoundEnds(), ChosenOptions(), *tLevoPodjetja, *tDesnoPodjetja,
                       creation, RunHooks());
  ResetProgress();
  // Each company clears the header flag as it starts. When it finishes, its outcome is added into
  // runOutcome_ and its own header flag is carried back.
  run.OnCompanyStarted = [this](TTransferRun&) {
    CompanyRun = true;
    CompanyHeaderLogged = false;
  };
  run.OnCompanyFinished = [this](TTransferRun& company) {
    runOutcome_ += company.Outcome();
    CompanyHeaderLogged = company.CompanyHeaderLogged();
  };
  // If Run throws, the reload below is skipped; if it returns false, the grid is still reloaded.
  const bool ran = run.Run(settings);
  // The run rewrote the destination company table and moved both tables' cursors.
  dsPodjetja->Reload();
  return ran;
}

}  // namespace selvane
