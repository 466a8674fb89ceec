// window-shot OUTDIR: renders the main window with each of its pages, and the two dialogs,
// into PNG files in OUTDIR. Run it under Xvfb (or QT_QPA_PLATFORM=offscreen).
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>
#include <cstdio>

#include "app/Application.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/Program.h"
#include "app/ProgramSettings.h"
#include "app/SQLPrijava.h"
#include "desktop/Session.h"

namespace {

bool Save(QWidget& widget, const QString& path) {
  QCoreApplication::processEvents();
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  selvane::TApplication application(argc, argv);
  selvane::Session().SetAliasLocations(selvane::AliasLocations());
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-shot OUTDIR\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.exists() && !QDir().mkpath(out.path())) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  selvane::TProgram program;
  selvane::TOsnovniF& window = program.OsnovniF();
  window.show();
  bool ok = true;
  for (int i = 0; i < window.PageControl1->count(); ++i) {
    window.PageControl1->setCurrentIndex(i);
    ok &= Save(window, out.filePath(QStringLiteral("osnovni-%1-%2.png")
                                        .arg(i + 1)
                                        .arg(window.PageControl1->widget(i)->objectName())));
  }
  window.PageControl1->setCurrentIndex(0);
  for (QWidget* dialog : {static_cast<QWidget*>(&program.KreiraSQLDBF()),
                          static_cast<QWidget*>(&program.SQLPrijavaF())}) {
    dialog->show();
    ok &= Save(*dialog, out.filePath(dialog->objectName() + QStringLiteral(".png")));
    dialog->hide();
  }
  return ok ? 0 : 1;
}
