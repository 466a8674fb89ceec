// What a desktop user expects of the window beyond the copy: the log saved and cleared, the
// choices and the window's place remembered per user, the window inside the screen, and a tab
// order that follows what the eye reads.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <filesystem>

#include "app/Controls.h"
#include "app/Funkcije.h"
#include "app/Osnovni.h"
#include "core/UiSeams.h"

namespace selvane {
namespace {

// Room the window manager's frame and title bar take around the window.
constexpr QSize kFrameAllowance(16, 48);

// The choices, by their keys in the settings file.
struct RememberedBox {
  const char* key;
  QCheckBox* TOsnovniF::*box;
};
constexpr RememberedBox kBoxes[] = {
    {"izbira/appendVObstojece", &TOsnovniF::fAppendVObstojece},
    {"izbira/dropObstojecihTabel", &TOsnovniF::cbDropExistTable},
    {"parametri/samodejniPrikazPodjetij", &TOsnovniF::cbPrikazPodjetijSam},
    {"parametri/samodejniPrikazTabel", &TOsnovniF::cbPrikazTabelSam},
    {"parametri/prikazStevilaZapisov", &TOsnovniF::cbPrikazTabelSamRecords},
    {"parametri/preveriPreneseneZapise", &TOsnovniF::cbPreveriPrenos},
    {"parametri/kljuciInIndeksi", &TOsnovniF::cbKljuciIndeksi},
};

}  // namespace

void TOsnovniF::SaveLog() {
  FileDialogRequest request;
  request.title = "Shrani dnevnik napak";
  request.initialDir = HomeDirectory();
  request.fileName = "selvane-napake.txt";
  request.defaultExt = "*.txt";
  request.filter = "Besedilo (*.txt)|*.txt|Vse datoteke|*";
  const std::optional<std::string> path = SaveFileDialog(request);
  if (!path) return;
  std::error_code error;
  if (std::filesystem::exists(*path, error) &&
      MessageDlg("Datoteka '" + *path + "' že obstaja.\r\n\r\nJo želite zamenjati?",
                 TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) != TModalResult::mrYes)
    return;
  QFile file(QString::fromStdString(*path));
  const QByteArray text = (mError->toPlainText() + QLatin1Char('\n')).toUtf8();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
      !file.flush())
    MessageDlg(
        "Dnevnika ni mogoče shraniti v '" + *path + "'.\r\n\r\n" + file.errorString().toStdString(),
        TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
}

void TOsnovniF::ClearLog() {
  mError->clear();
  // A missing configuration is told again when it is met again.
  notes_.clear();
}

QMenu* TOsnovniF::LogMenu() {
  QMenu* menu = mError->createStandardContextMenu();
  menu->setObjectName(QStringLiteral("LogMenu"));
  menu->addSeparator();
  QAction* save = menu->addAction(QString::fromUtf8("Shrani dnevnik ..."));
  save->setObjectName(QStringLiteral("actShraniNapake"));
  QObject::connect(save, &QAction::triggered, this, [this] { RunHandler([this] { SaveLog(); }); });
  QAction* clear = menu->addAction(QString::fromUtf8("Počisti dnevnik"));
  clear->setObjectName(QStringLiteral("actPocistiNapake"));
  clear->setEnabled(!mError->document()->isEmpty());
  QObject::connect(clear, &QAction::triggered, this, [this] { ClearLog(); });
  return menu;
}

void TOsnovniF::SaveChoices(QSettings& settings) const {
  settings.setValue(QStringLiteral("okno/geometrija"), saveGeometry());
  settings.setValue(QStringLiteral("izbira/levoNaDesno"), LeftToRight);
  settings.setValue(QStringLiteral("izbira/levoTip"), rgLevoTipBP->ItemIndex());
  settings.setValue(QStringLiteral("izbira/desnoTip"), rgDesnoTipBP->ItemIndex());
  settings.setValue(QStringLiteral("izbira/levoBaza"), cbLevoImeBP->currentText());
  settings.setValue(QStringLiteral("izbira/desnoBaza"), cbDesnoImeBP->currentText());
  for (const RememberedBox& remembered : kBoxes)
    settings.setValue(QString::fromLatin1(remembered.key), (this->*remembered.box)->isChecked());
  settings.sync();
}

void TOsnovniF::RestoreChoices(QSettings& settings) {
  for (const RememberedBox& remembered : kBoxes) {
    const QVariant value = settings.value(QString::fromLatin1(remembered.key));
    if (value.isValid()) (this->*remembered.box)->setChecked(value.toBool());
  }
  // The kinds first (each fills its list), then the direction, then the databases: the
  // destination's before the source's, whose choice lists its tables.
  auto kind = [&](const char* key, TRadioGroup* group) {
    bool ok = false;
    const int index = settings.value(QString::fromLatin1(key)).toInt(&ok);
    if (ok && index >= 0 && index < group->ItemCount()) group->SetItemIndex(index);
  };
  kind("izbira/levoTip", rgLevoTipBP);
  kind("izbira/desnoTip", rgDesnoTipBP);
  const QVariant leftToRight = settings.value(QStringLiteral("izbira/levoNaDesno"));
  if (leftToRight.isValid() && leftToRight.toBool() != LeftToRight) bPrenosSmerClick();
  auto database = [&](const char* key, QComboBox* list, TSideIndex side) {
    const int entry =
        list->findText(settings.value(QString::fromLatin1(key)).toString(), Qt::MatchFixedString);
    if (entry < 0 || settings.value(QString::fromLatin1(key)).toString().isEmpty()) return;
    list->setCurrentIndex(entry);
    side == sdLeft ? cbLevoImeBPChange() : cbDesnoImeBPChange();
  };
  const bool leftIsSource = LeftToRight;
  database(leftIsSource ? "izbira/desnoBaza" : "izbira/levoBaza",
           leftIsSource ? cbDesnoImeBP : cbLevoImeBP, leftIsSource ? sdRight : sdLeft);
  database(leftIsSource ? "izbira/levoBaza" : "izbira/desnoBaza",
           leftIsSource ? cbLevoImeBP : cbDesnoImeBP, leftIsSource ? sdLeft : sdRight);
  const QByteArray geometry = settings.value(QStringLiteral("okno/geometrija")).toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  FitToScreen();
}

void TOsnovniF::FitToScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const QSize room = (free.size() - kFrameAllowance).expandedTo(QSize(1, 1));
  resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
  // Centred, but never with the title bar above or the left edge before the free area.
  QRect frame(QPoint(), size() + kFrameAllowance);
  frame.moveCenter(free.center());
  move(std::max(frame.left(), free.left()), std::max(frame.top(), free.top()));
}

void TOsnovniF::SetTabOrder() {
  std::vector<QWidget*> order = {fAppendVObstojece, cbDropExistTable};
  auto side = [&](TRadioGroup* kind, std::initializer_list<QWidget*> rest) {
    for (int i = 0; i < kind->ItemCount(); ++i) order.push_back(kind->Item(i));
    order.insert(order.end(), rest);
  };
  side(rgLevoTipBP, {cbLevoImeBP, cbLevoPodjetja, eLevoPodjetja, sbLevoPodjetjaCreate,
                     sbLevoPodjetja, eLevoSQLServer, eLevoPotZaPodatke});
  side(rgDesnoTipBP, {cbDesnoImeBP, cbDesnoPodjetja, eDesnoPodjetja, sbDesnoPodjetjaCreate,
                      sbDesnoPodjetja, sbDesnoPodjetjaPrepis, eDesnoSQLServer, eDesnoPotZaPodatke});
  order.insert(order.end(),
               {wwDBGrid2, bSelectAll, bDeSelectAll, wwDBGrid1, mStatus, cbPrikazPodjetijSam,
                cbPrikazTabelSam, cbPrikazTabelSamRecords, cbPreveriPrenos, cbKljuciIndeksi, mError,
                bShraniNapake, bPocistiNapake, bPrenos, bPrenosSmer, bKreiraSQLDB, bCreateDS,
                bRemoveDS, bPrekini});
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace selvane
