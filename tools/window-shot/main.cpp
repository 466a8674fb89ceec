// window-shot OUTDIR [--samples]: renders the main window into PNG files in OUTDIR, to look at
// how it renders and to catch a layout that cuts a caption. Run it under Xvfb (xvfb-run) or
// with QT_QPA_PLATFORM=offscreen.
//
// Without --samples: every page of the window and the two dialogs, as the window starts, and
// the window's place against the free area of its screen ("window: ...").
// With --samples, in the environment of the sample databases (. selvane.env, made by
// scripts/samples.sh): the window on the alias SAMPLES and the data source SelvaneSamples, its
// pages before, during (its controls disabled) and after a copy with "Drop obstoječih tabel"
// and "Preveri prenesene zapise", after a second copy
// without it, and after a copy stopped by the abort button; every message box on the way; then
// "Kreira DS" through the setup window and "Briše DS" of the data source it made.
//
// Each picture's file is printed as it is written, each message box's text as "box: TEXT".
// The exit status is 1 when a picture could not be written, a page cut a caption (each such
// control is printed as "clipped: ...") or a step did not do what it should; 0 otherwise.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <string>

#include "app/Application.h"
#include "app/KreiraSQLDB.h"
#include "app/LayoutCheck.h"
#include "app/Osnovni.h"
#include "app/Program.h"
#include "app/ProgramSettings.h"
#include "app/SQLPrijava.h"
#include "app/StartOptions.h"
#include "desktop/Session.h"

namespace {

using selvane::TOsnovniF;

class Shots {
 public:
  explicit Shots(const QDir& out) : out_(out) {}

  void Save(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    const QString path =
        out_.filePath(QStringLiteral("%1-%2.png").arg(++count_, 2, 10, QLatin1Char('0')).arg(name));
    if (!widget.grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ok_ = false;
      return;
    }
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
  }

  // The window with one page current, pictured and checked for cut captions.
  void Page(TOsnovniF& window, QWidget* page, const QString& stage) {
    window.PageControl1->setCurrentWidget(page);
    QCoreApplication::processEvents();
    Save(window, stage + QLatin1Char('-') + page->objectName());
    for (const std::string& line : selvane::ClippedCaptions(window)) {
      std::printf("clipped: %s %s: %s\n", qPrintable(stage), qPrintable(page->objectName()),
                  line.c_str());
      ok_ = false;
    }
  }

  void Fail(const std::string& what) {
    std::printf("failed: %s\n", what.c_str());
    ok_ = false;
  }

  bool Ok() const { return ok_; }

 private:
  QDir out_;
  int count_ = 0;
  bool ok_ = true;
};

// Answers every message box and setup window that comes up, after picturing it: Yes where
// there is one (the removal asks), else OK.
class Answerer {
 public:
  explicit Answerer(Shots& shots) : shots_(shots) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
    poll_.start(20);
  }
  void SetStage(const QString& stage) { stage_ = stage; }
  int Boxes() const { return boxes_; }

 private:
  void Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        ++boxes_;
        std::printf("box: %s\n", qPrintable(box->text().replace(QLatin1Char('\n'), " / ")));
        shots_.Save(*box, stage_ + QStringLiteral("-box"));
        QAbstractButton* answer = box->button(QMessageBox::Yes);
        if (answer == nullptr) answer = box->button(QMessageBox::Ok);
        if (answer == nullptr && !box->buttons().isEmpty()) answer = box->buttons().first();
        if (answer) answer->click();
        return;
      }
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog && dialog->objectName() == QLatin1String("odbcSetupDialog")) {
        shots_.Save(*dialog, stage_ + QStringLiteral("-setup"));
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
          buttons->button(QDialogButtonBox::Ok)->click();
        return;
      }
    }
  }

  Shots& shots_;
  QTimer poll_;
  QString stage_;
  int boxes_ = 0;
};

bool Listed(const QComboBox* list, const QString& name) { return list->findText(name) >= 0; }

void StartingWindow(selvane::TProgram& program, Shots& shots) {
  TOsnovniF& window = program.OsnovniF();
  // Whatever the scale, the whole window, title bar included, stands on the screen.
  QCoreApplication::processEvents();
  const QRect frame = window.frameGeometry();
  const QRect free = window.screen()->availableGeometry();
  std::printf("window: %dx%d at %d,%d; free area of the screen: %dx%d at %d,%d\n", frame.width(),
              frame.height(), frame.x(), frame.y(), free.width(), free.height(), free.x(),
              free.y());
  if (!free.contains(frame)) shots.Fail("the window does not fit the free area of its screen");
  for (int i = 0; i < window.PageControl1->count(); ++i)
    shots.Page(window, window.PageControl1->widget(i), QStringLiteral("start"));
  window.PageControl1->setCurrentIndex(0);
  for (QWidget* dialog : {static_cast<QWidget*>(&program.KreiraSQLDBF()),
                          static_cast<QWidget*>(&program.SQLPrijavaF())}) {
    dialog->show();
    shots.Save(*dialog, dialog->objectName());
    dialog->hide();
  }
}

// One press of "&Prenos"; `during` runs at the run's first pump of window messages.
void Transfer(TOsnovniF& window, Answerer& answerer, const QString& stage,
              const std::function<void()>& during) {
  answerer.SetStage(stage);
  if (during) QTimer::singleShot(0, &window, during);
  window.bPrenos->click();
}

void SampleRun(selvane::TProgram& program, Shots& shots, Answerer& answerer) {
  TOsnovniF& window = program.OsnovniF();
  for (const std::string& problem :
       window.PresetSides(selvane::TStartOptions{"SAMPLES", "SelvaneSamples"}))
    shots.Fail(problem);
  shots.Page(window, window.tsNastavitve, QStringLiteral("before"));
  shots.Page(window, window.tsTabele, QStringLiteral("before"));

  // The first copy is read back too, so that its box tells what the check found.
  window.cbDropExistTable->setChecked(true);
  window.cbPreveriPrenos->setChecked(true);
  Transfer(window, answerer, QStringLiteral("first"), [&] {
    // The run owns the window: everything that would change it is disabled, "Prekini" is not.
    for (QWidget* locked :
         {static_cast<QWidget*>(window.bPrenos), static_cast<QWidget*>(window.gbLevo),
          static_cast<QWidget*>(window.gbDesno), static_cast<QWidget*>(window.cbDropExistTable),
          static_cast<QWidget*>(window.wwDBGrid1)})
      if (locked->isEnabled())
        shots.Fail(locked->objectName().toStdString() + " is enabled during the run");
    if (!window.bPrekini->isEnabled()) shots.Fail("bPrekini is disabled during the run");
    shots.Page(window, window.tsNastavitve, QStringLiteral("during"));
    shots.Page(window, window.tsTabele, QStringLiteral("during"));
  });
  window.cbPreveriPrenos->setChecked(false);
  answerer.SetStage(QStringLiteral("after"));
  for (QWidget* page : {window.tsTabele, window.tsStatus, window.tsNapake})
    shots.Page(window, page, QStringLiteral("after"));

  // Again without dropping: every table exists, nothing is copied, and the window says so.
  window.cbDropExistTable->setChecked(false);
  Transfer(window, answerer, QStringLiteral("again"), {});
  for (QWidget* page : {window.tsTabele, window.tsNapake})
    shots.Page(window, page, QStringLiteral("again"));

  // Dropped and stopped at once by the abort button.
  window.cbDropExistTable->setChecked(true);
  Transfer(window, answerer, QStringLiteral("aborted"), [&] { window.bPrekini->click(); });
  for (QWidget* page : {window.tsTabele, window.tsStatus, window.tsNapake})
    shots.Page(window, page, QStringLiteral("aborted"));

  // A data source through the project's setup window, then removed again.
  const QString made = QStringLiteral("MSZelmora");
  answerer.SetStage(QStringLiteral("kreira-ds"));
  window.PageControl1->setCurrentWidget(window.tsNastavitve);
  window.bCreateDS->click();
  if (!Listed(window.cbDesnoImeBP, made))
    shots.Fail("\"Kreira DS\" did not add MSZelmora to the right side's list");
  window.cbDesnoImeBP->setCurrentIndex(window.cbDesnoImeBP->findText(made));
  answerer.SetStage(QStringLiteral("brise-ds"));
  window.bRemoveDS->click();
  if (Listed(window.cbDesnoImeBP, made))
    shots.Fail("\"Briše DS\" left MSZelmora in the right side's list");
  if (answerer.Boxes() == 0) shots.Fail("no message box was shown");
}

}  // namespace

int main(int argc, char** argv) {
  selvane::TApplication application(argc, argv);
  selvane::Session().SetAliasLocations(selvane::AliasLocations());
  const bool samples = argc == 3 && std::string(argv[2]) == "--samples";
  if (argc != 2 && !samples) {
    std::fprintf(stderr, "usage: window-shot OUTDIR [--samples]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.exists() && !QDir().mkpath(out.path())) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  // The pictures show the window as it starts for a new user: no remembered choices.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, out.filePath("config"));
  Shots shots(out);
  // Before the window: its start-up may already have something to say.
  Answerer answerer(shots);
  answerer.SetStage(QStringLiteral("start"));
  selvane::TProgram program;
  program.OsnovniF().show();
  if (samples)
    SampleRun(program, shots, answerer);
  else
    StartingWindow(program, shots);
  return shots.Ok() ? 0 : 1;
}
