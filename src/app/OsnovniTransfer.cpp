// The transfer button, the abort button and the progress a person can see, over the
// transfer run of the transfer library. A run owns the window from its start to its end.

// Before any Qt header: Qt's "slots" keyword macro would rewrite a member of that name.
#include "odbcdataset/OEDataSet.h"
// clang-format off
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSettings>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTime>

#include "app/Controls.h"
#include "app/Numbers.h"
#include "app/Osnovni.h"
#include "app/QtUiSeams.h"
#include "app/RunMessage.h"
#include "app/StatusGrid.h"
#include "core/Component.h"
#include "dataset/Field.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "transfer/common/StatusTable.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/dialects/Identifier.h"
#include "transfer/ends/TransferObjects.h"
#include "transfer/common/TransferProgress.h"
#include "transfer/run/TransferRun.h"
// clang-format on

namespace selvane {

namespace {

constexpr const char* kCompanyBoxesNotBoth =
    "Za Selvane podjetij mora biti \"Vsa podjetja\" označeno na obeh straneh!";
constexpr const char* kCloseDuringRun =
    "Prenos še teče.\r\n\r\nAli ga želite prekiniti? Kar je že prepisano, ostane shranjeno, "
    "nato se okno zapre.";

// The items of the "Tip Banke podatkov" radio groups, by kind.
constexpr const char* kKindNames[] = {"InterBase", "SQL Server", "Paradox"};

QString Rate(double recordsPerSecond) {
  return GroupedCount(static_cast<std::int64_t>(recordsPerSecond)) + QStringLiteral(" zapisov/s");
}

std::string KindText(TDatabaseKind kind) {
  return kind < std::size(kKindNames) ? kKindNames[kind] : "?";
}

}  // namespace

void TOsnovniF::bPrenosClick() {
  // A press during a run (the accelerator, a script) starts nothing: the run owns the window.
  if (running_) return;
  ResetProgress();
  if (cbLevoPodjetja->isChecked() != cbDesnoPodjetja->isChecked()) {
    // One side's companies have nowhere to come from or go to: each box governs its own side,
    // so a company run needs both.
    MessageDlg(kCompanyBoxesNotBoth, TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
    return;
  }
  BindTransferRoute();
  if (!cbLevoPodjetja->isChecked() && !SidesChosen()) return;

  SetRunning(true);
  struct EndRun {
    TOsnovniF& window;
    ~EndRun() { window.SetRunning(false); }
  } endRun{*this};
  RunTransfer();
}

bool TOsnovniF::SidesChosen() {
  std::vector<std::string> missing;
  for (const TSideIndex side : {SourceSide(), DestSide()})
    if (Sides[side].NameList->currentText().isEmpty()) missing.push_back(SideCaption(side));
  if (missing.empty()) return true;
  const std::string where = missing.size() == 2
                                ? "Na straneh \"IZ\" in \"V\" ni izbrana banka podatkov."
                                : "Na strani \"" + missing[0] + "\" ni izbrana banka podatkov.";
  MessageDlg(where + "\r\nIzberite jo na strani \"Nastavitve\", nato znova pritisnite \"Prenos\".",
             TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK);
  return false;
}

void TOsnovniF::SetRunning(bool running) {
  running_ = running;
  // Everything that picks the run's ends, tables or options; the pages stay readable.
  for (QWidget* control : std::initializer_list<QWidget*>{
           bPrenos, bPrenosSmer, bKreiraSQLDB, bCreateDS, bRemoveDS, gbLevo, gbDesno,
           fAppendVObstojece, cbDropExistTable, bSelectAll, bDeSelectAll, wwDBGrid1, DBNavigator2,
           wwDBGrid2, cbPrikazPodjetijSam, cbPrikazTabelSam, cbPrikazTabelSamRecords,
           cbPreveriPrenos, cbKljuciIndeksi})
    control->setEnabled(!running);
  bPrekini->setEnabled(running);
  // Escape stops the run wherever the focus stands in the window.
  if (running)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool TOsnovniF::eventFilter(QObject* watched, QEvent* event) {
  if (running_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->window() == this) {
      bPrekiniClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TOsnovniF::closeEvent(QCloseEvent* event) {
  if (!running_) {
    QSettings settings;
    SaveChoices(settings);
    event->accept();
    return;
  }
  // The run pumps this event; it goes on while the operator decides.
  event->ignore();
  if (closeAfterRun_) return;
  if (MessageDlg(kCloseDuringRun, TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) ==
      TModalResult::mrYes) {
    closeAfterRun_ = true;
    bPrekiniClick();
  }
}

std::string TOsnovniF::RouteText() const {
  auto end = [](TDatabaseKind kind, const QComboBox* list) {
    return KindText(kind) + " \"" + list->currentText().toStdString() + "\"";
  };
  std::string text = end(CurrentKind, CurrentNameList) + " -> " + end(DestKind, DestNameList);
  if (cbLevoPodjetja->isChecked())
    text = "Vsa podjetja: " + KindText(CurrentKind) + " -> " + KindText(DestKind);
  return text;
}

void TOsnovniF::Note(const std::string& line, bool once) {
  if (once && !notes_.insert(line).second) return;
  mError->appendPlainText(QString::fromStdString(line));
}

void TOsnovniF::RunTransfer() {
  AbortRequested = false;
  runOutcome_ = {};
  dialectLogged_.clear();
  verified_ = {};
  verified_.Ran = cbPreveriPrenos->isChecked();
  runFailure_.clear();
  processedBefore_ = 0;
  progressTable_.clear();
  progressProcessed_ = 0;
  progressDone_ = 0;
  PageControl1->setCurrentWidget(tsTabele);
  // Short counts are coloured once this run has written them.
  statusGrid_->SetRunTables({});

  const std::string startTime =
      QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
  const std::string route = RouteText();
  Note("===== " + startTime + " Prenos: " + route + " =====", false);
  runClock_.start();
  bool finished = true;
  try {
    if (cbLevoPodjetja->isChecked()) {
      // A refused company run has told the operator why; there is nothing to call finished.
      finished = TransferCompanies();
    } else {
      CompanyRun = false;
      RecountTickedTables();
      TransferDatabase(TTransferMode::tmSingle);
    }
  } catch (const std::exception& e) {
    // Whatever no step caught stops the run here, never the window: the status table is put
    // back to browsing, so that the next press and the next choice work on it.
    runFailure_ = e.what();
    try {
      if (tTabele->Active() && tTabele->State() != TDataSetState::dsBrowse) tTabele->Cancel();
    } catch (const std::exception&) {
    }
    const std::string table = progressTable_.empty() ? "" : " <-Tabela-> " + progressTable_;
    ErrorLog.Append(table + kErrorMarker + "prenos se je ustavil zaradi napake: '" + runFailure_ +
                    "'");
  }
  const double seconds = static_cast<double>(runClock_.nsecsElapsed()) / 1e9;

  std::set<std::string> ran;
  if (tTabele->Active() && tTabele->State() == TDataSetState::dsBrowse) {
    try {
      for (tTabele->First(); !tTabele->Eof(); tTabele->Next())
        if (tTabele->FieldByName(kStatusTransferField).AsString() == kTransferYes)
          ran.insert(tTabele->FieldByName(kStatusTableNameField).AsString());
      tTabele->First();
    } catch (const std::exception&) {
    }
  }
  statusGrid_->SetRunTables(std::move(ran));
  statusGrid_->Reload();
  if (!finished && runFailure_.empty()) return;

  ShowFinalProgress(seconds);
  const TRunMessage message = RunMessage(runOutcome_, verified_, !runFailure_.empty());
  std::string shownRoute = route;
  if (!dialectLogged_.empty()) shownRoute += " (" + dialectLogged_ + ")";
  // One blank line between runs.
  if (!mStatus->document()->isEmpty()) mStatus->appendPlainText(QString());
  mStatus->appendPlainText(QString::fromStdString(
      RunStatusText({startTime, shownRoute, runOutcome_, seconds, verified_, message.Text})));
  if (closeAfterRun_) {
    // The operator closed the window and chose to stop: what arrived is committed, the
    // window goes without a box.
    closeAfterRun_ = false;
    SetRunning(false);
    close();
    return;
  }
  MessageDlg(message.Text, message.Type, TMsgDlgButtons::mbOK);
}

void TOsnovniF::RecountTickedTables() {
  if (!tTabele->Active()) return;
  const bool odbc = IsOdbcKind(CurrentKind);
  // The listing left the source open; one that is not is opened by the run, which says so
  // when it cannot.
  if (odbc ? SourceConnection == nullptr || SourceStatement == nullptr ||
                 !SourceConnection->Connected()
           : SourceDatabase == nullptr || SourceQuery == nullptr || !SourceDatabase->Connected())
    return;
  TIdentifierRules rules;
  if (odbc) {
    rules = IdentifierRulesOfConnection(*SourceConnection);
    SourceStatement->SetHdbc(SourceConnection);
  } else {
    SourceQuery->Close();
    SourceQuery->SetDatabaseName(SourceDatabase->DatabaseName());
  }
  auto count = [&](const std::string& name) {
    const std::string sql = "SELECT COUNT(*) FROM " + (odbc ? QuoteIdentifier(name, rules)
                                                            : QuoteIdentifier(name, CurrentKind));
    if (odbc) {
      SourceStatement->Close();
      SourceStatement->SetSQL(sql);
      SourceStatement->Execute();
      SourceStatement->FetchNext();
      const std::int32_t value = SourceStatement->ColInteger(1);
      SourceStatement->Close();
      return value;
    }
    SourceQuery->Close();
    SourceQuery->SQL().Clear();
    SourceQuery->SQL().Add(sql);
    SourceQuery->Open();
    const std::int32_t value = SourceQuery->Fields(0).AsInteger();
    SourceQuery->Close();
    return value;
  };
  for (tTabele->First(); !tTabele->Eof(); tTabele->Next()) {
    if (tTabele->FieldByName(kStatusTransferField).AsString() != kTransferYes) continue;
    std::int32_t now = 0;
    try {
      now = count(tTabele->FieldByName(kStatusTableNameField).AsString());
    } catch (const std::exception&) {
      // A table that cannot be counted cannot be read either: the run names it and the cause.
      continue;
    }
    TField& listed = tTabele->FieldByName(kStatusRecordCountField);
    if (!listed.IsNull() && listed.AsInteger() == now) continue;
    tTabele->Edit();
    listed.SetAsInteger(now);
    tTabele->Post();
  }
  tTabele->First();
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
  hooks.OnVerified = [this](const std::string&, const TVerifyResult& result) {
    ++(result.Verified() ? verified_.Matched : verified_.Differing);
  };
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
  for (QProgressBar* bar : {ProgressBar1, ProgressBar2, ProgressBar3}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFormat(QString());
  }
}

// The bars: the current table's records against its count, the tables done of the ticked
// ones, and the rate of the whole run: records read over the time since the press (a
// destination that takes its records in batches counts them as copied only batch by batch).
void TOsnovniF::ShowProgress(const TTransferProgress& p) {
  // A new table (or a new company's run, which counts its tables from 0 again).
  if (p.TableName != progressTable_ || p.TablesDone < progressDone_) {
    processedBefore_ += progressProcessed_;
    progressTable_ = p.TableName;
  }
  progressProcessed_ = p.Processed;
  progressDone_ = p.TablesDone;
  ProgressBar1->setRange(0, std::max(p.TableRecordCount, p.Processed));
  ProgressBar1->setValue(p.Processed);
  ProgressBar1->setFormat(QString::fromStdString(p.TableName) + QStringLiteral(": %v / %m"));
  ProgressBar2->setRange(0, std::max(1, p.TablesTicked));
  ProgressBar2->setValue(p.TablesDone);
  ProgressBar2->setFormat(QStringLiteral("%v / %m"));
  ProgressBar3->setRange(0, 1);
  ProgressBar3->setValue(1);
  const double seconds = static_cast<double>(runClock_.nsecsElapsed()) / 1e9;
  ProgressBar3->setFormat(
      Rate(seconds > 0 ? static_cast<double>(processedBefore_ + progressProcessed_) / seconds : 0));
}

// At the end the table bar counts the tables copied whole (a table the abort stopped in is not
// done), and the rate is of the whole press.
void TOsnovniF::ShowFinalProgress(double seconds) {
  ProgressBar2->setRange(0, std::max(1, runOutcome_.TablesTicked));
  ProgressBar2->setValue(runOutcome_.TablesCopied);
  ProgressBar2->setFormat(QString::number(runOutcome_.TablesCopied) + QStringLiteral(" / ") +
                          QString::number(runOutcome_.TablesTicked));
  ProgressBar3->setRange(0, 1);
  ProgressBar3->setValue(1);
  ProgressBar3->setFormat(
      Rate(seconds > 0 ? static_cast<double>(runOutcome_.RecordsCopied) / seconds : 0));
}

void TOsnovniF::TransferDatabase(TTransferMode mode) {
  TTransferObjects objects = RunObjects();
  TTransferRun run(objects, BoundEnds(), ChosenOptions(), RunHooks());
  run.SetCompanyRun(CompanyRun);
  run.SetCompanyHeaderLogged(CompanyHeaderLogged);
  run.TransferDatabase(mode);
  runOutcome_ += run.Outcome();
  CompanyHeaderLogged = run.CompanyHeaderLogged();
}

}  // namespace selvane
