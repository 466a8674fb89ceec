// The transfer button, the abort button and the progress a person can see, over the
// transfer run of the transfer library.

// Before any Qt header: Qt's "slots" keyword macro would rewrite a member of that name.
#include "odbcdataset/OEDataSet.h"
// clang-format off
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTime>

#include "app/Numbers.h"
#include "app/Osnovni.h"
#include "app/QtUiSeams.h"
#include "app/RunMessage.h"
#include "core/Component.h"
#include "odbc/Dbc.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/ends/TransferObjects.h"
#include "transfer/common/TransferProgress.h"
#include "transfer/run/TransferRun.h"
// clang-format on

namespace selvane {

namespace {

constexpr const char* kCompanyBoxesNotBoth =
    "Za Selvane podjetij mora biti \"Vsa podjetja\" označeno na obeh straneh!";

QString Rate(double recordsPerSecond) {
  return GroupedCount(static_cast<std::int64_t>(recordsPerSecond)) + QStringLiteral(" zapisov/s");
}

}  // namespace

void TOsnovniF::bPrenosClick() {
  AbortRequested = false;
  runOutcome_ = {};
  dialectLogged_.clear();
  BindTransferRoute();
  PageControl1->setCurrentWidget(tsTabele);
  wwDBGrid1->setEnabled(false);
  // The grid comes back however the run ends.
  struct EnableGrid {
    QTableView* grid;
    ~EnableGrid() { grid->setEnabled(true); }
  } enableGrid{wwDBGrid1};
  if (cbLevoPodjetja->isChecked() != cbDesnoPodjetja->isChecked()) {
    // One side's companies have nowhere to come from or go to: each box governs its own side,
    // so a company run needs both.
    MessageDlg(kCompanyBoxesNotBoth, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
    return;
  }
  if (cbLevoPodjetja->isChecked()) {
    // A refused company run has told the operator why; there is nothing to call finished.
    if (!TransferCompanies()) return;
  } else {
    CompanyRun = false;
    TransferDatabase(TTransferMode::tmSingle);
  }
  wwDBGrid1->setEnabled(true);
  ShowOutcome();
}

void TOsnovniF::ShowOutcome() {
  const TRunMessage message = RunMessage(runOutcome_);
  mStatus->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) +
                           MessageText(message.Text));
  MessageDlg(message.Text, message.Type, TMsgDlgButtons::mbOK);
}

TTransferObjects TOsnovniF::RunObjects() {
  if (!ErrorLog.OnAppend)
    ErrorLog.OnAppend = [this](const std::string& line) {
      mError->appendPlainText(QString::fromStdString(line));
    };
  return TTransferObjects{*tLevo,       *oedsLevo,  *tDesno,  *oedsDesno, *qLevo,
                          *oehstmtLevo, *oeCatalog, *tTabele, ErrorLog};
}

// The window's side of every run: its own opening operations (with their message boxes), its
// abort button and its progress bars.
TTransferHooks TOsnovniF::RunHooks() {
  TTransferHooks hooks;
  hooks.OpenDesktopDatabase = [this](TDatabase& database, const std::string& alias,
                                     TDatabaseKind kind, bool setAlias) {
    return OpenDesktopDatabase(database, alias, kind, setAlias);
  };
  hooks.ConnectDataSource = [this](THdbc& connection, const std::string& name, bool useName) {
    return ConnectDataSource(connection, name, useName);
  };
  hooks.AbortRequested = [this] { return AbortRequested; };
  hooks.OnProgress = [this](const TTransferProgress& p) { ShowProgress(p); };
  // Once a press, and again when a company's server speaks another dialect than the last.
  hooks.OnDestinationDialect = [this](const TDialect& dialect) {
    if (dialect.Name == dialectLogged_) return;
    dialectLogged_ = dialect.Name;
    mError->appendPlainText(QString::fromStdString(DialectLine(dialect)));
  };
  return hooks;
}

TTransferEnds TOsnovniF::BoundEnds() const {
  TTransferEnds ends;
  ends.SourceKind = CurrentKind;
  ends.DestKind = DestKind;
  ends.SourceName = CurrentNameList->currentText().toStdString();
  ends.DestName = DestNameList->currentText().toStdString();
  ends.SourceDatabase = SourceDatabase;
  ends.DestDatabase = DestDatabase;
  ends.SourceConnection = SourceConnection;
  ends.DestConnection = DestConnection;
  return ends;
}

TTransferOptions TOsnovniF::ChosenOptions() const {
  TTransferOptions options;
  options.DropExisting = cbDropExistTable->isChecked();
  options.AppendToExisting = fAppendVObstojece->isChecked();
  options.Verify = cbPreveriPrenos->isChecked();
  options.Keys = cbKljuciIndeksi->isChecked();
  return options;
}

void TOsnovniF::ResetProgress() {
  ProgressBar1->setRange(0, 100);
  ProgressBar2->setRange(0, 100);
  ProgressBar3->setRange(0, 100);
}

// The bars: the current table's records against its count, the tables done of the ticked
// ones, and the rate of the whole run.
void TOsnovniF::ShowProgress(const TTransferProgress& p) {
  ProgressBar1->setRange(0, std::max(p.TableRecordCount, p.Processed));
  ProgressBar1->setValue(p.Processed);
  ProgressBar1->setFormat(QString::fromStdString(p.TableName) + QStringLiteral(": %v / %m"));
  ProgressBar2->setRange(0, std::max(1, p.TablesTicked));
  ProgressBar2->setValue(p.TablesDone);
  ProgressBar2->setFormat(QStringLiteral("%v / %m"));
  ProgressBar3->setRange(0, 1);
  ProgressBar3->setValue(1);
  ProgressBar3->setFormat(Rate(p.RecordsPerSecond));
}

void TOsnovniF::TransferDatabase(TTransferMode mode) {
  TTransferObjects objects = RunObjects();
  TTransferRun run(objects, BoundEnds(), ChosenOptions(), RunHooks());
  run.SetCompanyRun(CompanyRun);
  run.SetCompanyHeaderLogged(CompanyHeaderLogged);
  ResetProgress();
  run.TransferDatabase(mode);
  runOutcome_ += run.Outcome();
  CompanyHeaderLogged = run.CompanyHeaderLogged();
}

}  // namespace selvane
