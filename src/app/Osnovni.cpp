#include "app/Osnovni.h"

#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

#include "app/Controls.h"
#include "app/Funkcije.h"
#include "core/Component.h"

namespace selvane {
namespace {

// Runs `handler` for every emission of `signal`, through the default error report, so that
// no failure crosses Qt's event loop.
template <class Sender, class Signal, class Handler>
void On(Sender* sender, Signal signal, QObject* context, Handler handler) {
  QObject::connect(sender, signal, context, [handler]() { RunHandler(handler); });
}

}  // namespace

TOsnovniF::TOsnovniF(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OsnovniF"));
  setWindowTitle(QStringLiteral("Selvane"));
  BuildControls();
  CreateDesktopObjects();
  CreateOdbcObjects();
  SetUpStatusGrid();
  ErrorLog.OnAppend = [this](const std::string& line) {
    mError->appendPlainText(QString::fromStdString(line));
  };

  OpenDialog1.title = "Odpiranje tabele podjetij";
  OpenDialog1.defaultExt = "*.db";
  SaveDialog1.defaultExt = "*.db";

  Sides[sdLeft] = {dbLevo, hdbcLevo, qLevo, oehstmtLevo, cbLevoImeBP};
  Sides[sdRight] = {dbDesno, hdbcDesno, qDesno, oehstmtDesno, cbDesnoImeBP};

  ConnectHandlers();
  ConnectCompanyHandlers();
  RunHandler([this] { FormCreate(); });
  SetTabOrder();
  FitToScreen();
}

TOsnovniF::~TOsnovniF() = default;  // engine_ and odbc_ close what is open as they go

void TOsnovniF::ConnectHandlers() {
  On(bPrenosSmer, &QPushButton::clicked, this, [this] { bPrenosSmerClick(); });
  On(bPrekini, &QPushButton::clicked, this, [this] { bPrekiniClick(); });
  On(bPrenos, &QPushButton::clicked, this, [this] { bPrenosClick(); });
  On(bKreiraSQLDB, &QPushButton::clicked, this, [this] { bKreiraSQLDBClick(); });
  On(bCreateDS, &QPushButton::clicked, this, [this] { bCreateDSClick(); });
  On(bRemoveDS, &QPushButton::clicked, this, [this] { bRemoveDSClick(); });
  On(bSelectAll, &QPushButton::clicked, this, [this] { bSelectAllClick(bSelectAll); });
  On(bDeSelectAll, &QPushButton::clicked, this, [this] { bSelectAllClick(bDeSelectAll); });
  On(rgLevoTipBP, &TRadioGroup::Click, this, [this] { rgLevoTipBPClick(); });
  On(rgDesnoTipBP, &TRadioGroup::Click, this, [this] { rgDesnoTipBPClick(); });
  // activated comes only from the operator's choice; filling a list or selecting from code
  // must not open anything.
  On(cbLevoImeBP, &QComboBox::activated, this, [this] { cbLevoImeBPChange(); });
  On(cbDesnoImeBP, &QComboBox::activated, this, [this] { cbDesnoImeBPChange(); });
  // clicked, unlike toggled, is not raised when the handler itself sets the other box.
  On(cbLevoPodjetja, &QCheckBox::clicked, this, [this] { cbLevoPodjetjaClick(cbLevoPodjetja); });
  On(cbDesnoPodjetja, &QCheckBox::clicked, this, [this] { cbLevoPodjetjaClick(cbDesnoPodjetja); });
  On(bShraniNapake, &QPushButton::clicked, this, [this] { SaveLog(); });
  On(bPocistiNapake, &QPushButton::clicked, this, [this] { ClearLog(); });
  QObject::connect(mError, &QPlainTextEdit::customContextMenuRequested, this,
                   [this](const QPoint& at) {
                     QMenu* menu = LogMenu();
                     menu->setAttribute(Qt::WA_DeleteOnClose);
                     menu->popup(mError->viewport()->mapToGlobal(at));
                   });
}

void TOsnovniF::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || focusGiven_) return;
  focusGiven_ = true;
  // The operator starts where the window starts to be read: the source side's kind, on the
  // item that is chosen.
  const TRadioGroup* kind = LeftToRight ? rgLevoTipBP : rgDesnoTipBP;
  if (QRadioButton* chosen = kind->Item(kind->ItemIndex())) chosen->setFocus(Qt::OtherFocusReason);
}

void TOsnovniF::FormCreate() {
  // The window is drawn in the desktop's font at the desktop's size: nothing is set here.

  // Nothing is open yet: the databases, connections and tables are closed as they are created.
  cbLevoPodjetja->setChecked(false);
  cbLevoPodjetjaClick(cbLevoPodjetja);
  eLevoPodjetja->clear();
  eLevoSQLServer->clear();
  eLevoPotZaPodatke->clear();
  // Choosing the item runs the kind handler as a click would; it then runs once more.
  rgLevoTipBP->SetItemIndex(dkParadox);
  rgLevoTipBPClick();

  cbDesnoPodjetja->setChecked(false);
  cbLevoPodjetjaClick(cbDesnoPodjetja);
  eDesnoPodjetja->clear();
  eDesnoSQLServer->clear();
  eDesnoPotZaPodatke->clear();
  rgDesnoTipBP->SetItemIndex(dkSqlServer);
  rgDesnoTipBPClick();

  cbPrikazPodjetijSam->setChecked(true);
  cbPrikazTabelSam->setChecked(true);
  cbPrikazTabelSamRecords->setChecked(true);
  bPrekini->setEnabled(false);

  LeftToRight = false;
  bPrenosSmerClick();

  OpenDialog1.initialDir = HomeDirectory();
  SaveDialog1.initialDir = HomeDirectory();
}

void TOsnovniF::bPrenosSmerClick() {
  if (running_) return;
  if (LeftToRight) {
    LeftToRight = false;
    bPrenosSmer->setText(QStringLiteral("<---"));
    bPrenosSmer->setToolTip(QStringLiteral("Selvane iz Desne na Levo"));
    ApplySideRules();
    cbDesnoImeBPChange();
  } else {
    LeftToRight = true;
    bPrenosSmer->setText(QStringLiteral("--->"));
    bPrenosSmer->setToolTip(QStringLiteral("Selvane iz Leve na Desno"));
    ApplySideRules();
    cbLevoImeBPChange();
  }
}

void TOsnovniF::rgLevoTipBPClick() {
  EditedSide = sdLeft;
  ApplyDatabaseKind();
}

void TOsnovniF::rgDesnoTipBPClick() {
  EditedSide = sdRight;
  ApplyDatabaseKind();
}

void TOsnovniF::ApplyDatabaseKind() {
  if (running_) return;
  const bool left = EditedSide == sdLeft;
  const TRadioGroup* group = left ? rgLevoTipBP : rgDesnoTipBP;
  CurrentNameList = left ? cbLevoImeBP : cbDesnoImeBP;
  switch (group->ItemIndex()) {
    case dkInterBase:
    case dkParadox:
      CurrentKind = static_cast<TDatabaseKind>(group->ItemIndex());
      FillAliasList();
      break;
    case dkSqlServer:
      CurrentKind = dkSqlServer;
      FillDataSourceList();
      break;
    default:
      break;
  }
  StoreKind(EditedSide, CurrentKind);
  ApplySideRules();
}

void TOsnovniF::ApplySideRules() {
  gbLevo->setTitle(QString::fromLatin1(SideCaption(sdLeft)));
  gbDesno->setTitle(QString::fromLatin1(SideCaption(sdRight)));
  EnableServerControls(sdLeft, ServerControlsEnabled(sdLeft, cbLevoPodjetja->isChecked()));
  EnableServerControls(sdRight, ServerControlsEnabled(sdRight, cbDesnoPodjetja->isChecked()));
}

void TOsnovniF::EnableServerControls(TSideIndex side, bool enabled) {
  const std::array<QWidget*, 4> controls =
      side == sdLeft ? std::array<QWidget*, 4>{lLevoSQLServer, eLevoSQLServer, lLevoPotZaPodatke,
                                               eLevoPotZaPodatke}
                     : std::array<QWidget*, 4>{lDesnoSQLServer, eDesnoSQLServer, lDesnoPotZaPodatke,
                                               eDesnoPotZaPodatke};
  for (QWidget* control : controls) control->setEnabled(enabled);
}

void TOsnovniF::cbLevoImeBPChange() {
  EditedSide = sdLeft;
  DatabaseNameChanged(true);
}

void TOsnovniF::cbDesnoImeBPChange() {
  EditedSide = sdRight;
  DatabaseNameChanged(true);
}

void TOsnovniF::cbLevoPodjetjaClick(QCheckBox* sender) {
  if (running_) return;
  // Each box governs its own side: the other side keeps its box, its list and its choice.
  const bool left = sender == cbLevoPodjetja;
  const bool on = sender->isChecked();
  for (QWidget* companyControl :
       left ? std::array<QWidget*, 3>{eLevoPodjetja, sbLevoPodjetja, sbLevoPodjetjaCreate}
            : std::array<QWidget*, 3>{eDesnoPodjetja, sbDesnoPodjetja, sbDesnoPodjetjaCreate})
    companyControl->setEnabled(on);
  // A company run takes each company's database from the company table, not from the list.
  (left ? gbLevoImeBP : gbDesnoImeBP)->setEnabled(!on);
  (left ? cbLevoImeBP : cbDesnoImeBP)->setEnabled(!on);
  ApplySideRules();
}

void TOsnovniF::bPrekiniClick() { AbortRequested = true; }

}  // namespace selvane
