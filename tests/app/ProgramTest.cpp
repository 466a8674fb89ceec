#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>

#include "app/AppTestSupport.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/Program.h"
#include "app/SQLPrijava.h"

namespace selvane {
namespace {

TEST(Program, RunsTheWindowWithBothDialogsHiddenUntilTheWindowCloses) {
  test::EnsureApplication();
  test::ScriptedUi ui;
  TProgram program(ui.Seams());
  TOsnovniF& window = program.OsnovniF();

  bool checked = false;
  QTimer::singleShot(50, [&] {
    checked = true;
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(program.KreiraSQLDBF().isVisible());
    EXPECT_FALSE(program.SQLPrijavaF().isVisible());
    window.close();
  });
  EXPECT_EQ(program.Run(), 0);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(ui.failures.empty());
}

TEST(Program, DialogsCarryTheirControlsAndStartingValues) {
  test::EnsureApplication();
  test::ScriptedUi ui;
  TProgram program(ui.Seams());

  const TKreiraSQLDBF& kreira = program.KreiraSQLDBF();
  EXPECT_EQ(kreira.windowTitle(), "Kreiranje SQL Banke podatkov");
  struct Row {
    const QLabel* label;
    const QLineEdit* edit;
    const char* caption;
    const char* value;
  };
  const Row rows[] = {{kreira.lServer, kreira.eServer, "SQL Server", "(Local)"},
                      {kreira.lDatabase, kreira.eDatabase, "Banka podatkov", "MSZelmora"},
                      {kreira.lPath, kreira.ePath, "Pot za podatke", ""},
                      {kreira.lSize, kreira.eSize, "Velikost", ""},
                      {kreira.lUserName, kreira.eUserName, "Uporabnik", "sa"},
                      {kreira.lPassword, kreira.ePassword, "Geslo", ""}};
  for (const Row& row : rows) {
    EXPECT_EQ(row.label->text(), row.caption);
    EXPECT_EQ(row.edit->text(), row.value) << row.caption;
  }
  EXPECT_EQ(kreira.ePassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(kreira.bKreira->text(), "Kreiranje");
  EXPECT_EQ(kreira.bKreira->toolTip(), "Kreiranje banke podatkov na SQL Server");
  EXPECT_EQ(kreira.bCreateDS->text(), "&Kreira DS");
  EXPECT_EQ(kreira.bCreateDS->toolTip(), "Kreiranje DataSource(a)");
  EXPECT_EQ(kreira.bPreklici->text(), QString::fromUtf8("Prekliči"));

  TSQLPrijavaF& prijava = program.SQLPrijavaF();
  EXPECT_EQ(prijava.windowTitle(), "SQL Prijava");
  EXPECT_EQ(prijava.Label3->text(), "Uporabnik");
  EXPECT_EQ(prijava.Label4->text(), "Geslo");
  EXPECT_EQ(prijava.ePassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(prijava.bPrijava->text(), "&Prijava");
  EXPECT_TRUE(prijava.bPrijava->isDefault());
  EXPECT_EQ(prijava.bCreateDS->text(), "&Konec");
  EXPECT_FALSE(prijava.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_EQ(prijava.LoginHdbc, nullptr);

  // "&Konec" leaves the dialog with the cancel result.
  QTimer::singleShot(0, [&] { prijava.bCreateDS->click(); });
  EXPECT_EQ(prijava.exec(), QDialog::Rejected);

  // The creation dialog can be left without creating anything, by a button of its own.
  TKreiraSQLDBF& kreiraDialog = program.KreiraSQLDBF();
  QTimer::singleShot(0, [&] { kreiraDialog.bPreklici->click(); });
  EXPECT_EQ(kreiraDialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(Program, TheProgramStaysUpUntilItIsStopped) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.start(SELVANE_APP_BINARY, {});
  ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
  // Two seconds with nobody to close the window: it must still be running.
  EXPECT_FALSE(process.waitForFinished(2000)) << "exited with " << process.exitCode() << ": "
                                              << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.state(), QProcess::Running);
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(10000));
}

}  // namespace
}  // namespace selvane
