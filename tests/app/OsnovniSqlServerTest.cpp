#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/Program.h"
#include "app/SQLPrijava.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "support/PrivateOdbcConfig.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

constexpr const char* kLoginFailed = "Prijava v banko podatkov ni bila uspešna!\r\n\r\n";

std::vector<std::string> Items(const QComboBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
  return out;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string PgServer() {
  return test::FixtureValue("SELVANE_PG_HOST") + ";PORT=" + test::FixtureValue("SELVANE_PG_PORT");
}

// Runs `operate` on the setup window of the project's setup library once it is up.
void WhenSetupWindowShows(std::function<void(QDialog&)> operate, bool* shown) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, operate, shown] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog == nullptr || !dialog->isVisible() || dialog->objectName() != "odbcSetupDialog")
        continue;
      poll->stop();
      poll->deleteLater();
      *shown = true;
      operate(*dialog);
      return;
    }
  });
  poll->start(10);
}

TEST(OsnovniSqlServer, OffersDataSourcesWhoseDriverIsSqlServerInAnyCaseNoneChosen) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  std::ofstream(test::PrivateOdbcDir() / "odbc.ini", std::ios::trunc)
      << "[Velike]\nDriver=SQL Server\n[Lite]\nDriver=SQLite3\n[male]\nDriver=sql server\n"
         "[Skoraj]\nDriver=SQL Servers\n[Dvojni]\nDriver=SQL Server\n";
  // A user data source of the same name is listed first, and its driver decides.
  std::ofstream(test::PrivateOdbcDir() / "user-odbc.ini", std::ios::trunc)
      << "[Dvojni]\nDriver=SQLite3\n";
  test::EnsureApplication();
  test::ScriptedUi ui;
  TProgram program(ui.Seams());
  TOsnovniF& w = program.OsnovniF();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Items(w.cbDesnoImeBP), (std::vector<std::string>{"Velike", "male"}));
  EXPECT_TRUE(w.cbDesnoImeBP->currentText().isEmpty());
  w.rgLevoTipBP->Item(dkSqlServer)->click();
  EXPECT_EQ(Items(w.cbLevoImeBP), (std::vector<std::string>{"Velike", "male"}));
  EXPECT_TRUE(w.cbLevoImeBP->currentText().isEmpty());
  // Nothing chosen, so nothing was connected.
  EXPECT_FALSE(w.hdbcLevo->Connected());
  EXPECT_TRUE(ui.failures.empty());
}

// The login dialog as the operator works it: each attempt types a password and presses
// "&Prijava"; a failed attempt asks "Ali želite poskusiti ponovno?".
TEST(OsnovniSqlServer, TheLoginDialogRetriesUntilTheOperatorStopsAndKeepsWhatWorked) {
  test::EnsureApplication();
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  struct Case {
    const char* what;
    std::vector<std::string> passwords;
    std::deque<TModalResult> answers;  // to the first question, then to each retry question
    bool connected;
  };
  const Case cases[] = {
      {"right at once", {pg.Password()}, {TModalResult::mrYes}, true},
      {"wrong, again, right",
       {"wrong", pg.Password()},
       {TModalResult::mrYes, TModalResult::mrYes},
       true},
      {"wrong, then No", {"wrong"}, {TModalResult::mrYes, TModalResult::mrNo}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedUi ui;
    ui.answers = c.answers;
    TProgram program(ui.Seams());
    TOsnovniF& w = program.OsnovniF();
    // The dialog starts from the creation dialog's user and password.
    program.KreiraSQLDBF().eUserName->setText(QString::fromStdString(pg.UserName()));
    bool shown = false;
    test::WhenModal([&](QWidget* modal) {
      shown = modal == &program.SQLPrijavaF();
      ASSERT_TRUE(shown);
      TSQLPrijavaF& dialog = program.SQLPrijavaF();
      EXPECT_EQ(dialog.eUserName->text().toStdString(), pg.UserName());
      EXPECT_TRUE(dialog.ePassword->text().isEmpty());
      EXPECT_EQ(dialog.LoginHdbc, w.hdbcLevo);
      for (const std::string& password : c.passwords) {
        dialog.ePassword->setText(QString::fromStdString(password));
        dialog.bPrijava->click();
      }
      // Still open only when the operator asked to go on and has not got in.
      if (dialog.isVisible()) dialog.bCreateDS->click();
    });
    // "sa" with no password does not get in.
    EXPECT_EQ(w.ConnectDataSource(*w.hdbcLevo, "selvane_mssql", true), c.connected);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(program.SQLPrijavaF().isVisible());
    ASSERT_EQ(ui.messages.size(), c.answers.size());
    EXPECT_EQ(ui.messages[0].text.rfind(kLoginFailed, 0), 0u);
    EXPECT_TRUE(EndsWith(ui.messages[0].text,
                         "\r\n\r\nAli želite poskusiti z drugim uporabnikom in geslom?"));
    for (std::size_t i = 1; i < ui.messages.size(); ++i) {
      EXPECT_EQ(ui.messages[i].text.rfind(kLoginFailed, 0), 0u);
      EXPECT_TRUE(EndsWith(ui.messages[i].text, "\r\n\r\nAli želite poskusiti ponovno?"));
      EXPECT_EQ(ui.messages[i].type, TMsgDlgType::mtConfirmation);
    }
    for (const auto& m : ui.messages) EXPECT_EQ(m.text.find("wrong"), std::string::npos);
    // What was tried stays on the connection.
    EXPECT_EQ(w.hdbcLevo->UserName(), pg.UserName());
    EXPECT_EQ(w.hdbcLevo->Password(), c.passwords.back());
    EXPECT_EQ(w.hdbcLevo->Connected(), c.connected);
    if (c.connected) {
      // The next connect of the side logs in with it, asking nothing.
      EXPECT_TRUE(w.ConnectDataSource(*w.hdbcLevo, "selvane_mssql", true));
      EXPECT_EQ(ui.messages.size(), c.answers.size());
    }
    w.hdbcLevo->Disconnect();
  }
}

TEST(OsnovniSqlServer, CreatingADatabaseChecksTheSizeAndTellsTheOutcome) {
  test::EnsureApplication();
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  const std::string created = test::UniqueName("selvane_kreira");
  struct Case {
    const char* what;
    std::string size;
    std::string database;
    const char* message;
    TMsgDlgType type;
    bool logged;
  };
  const Case cases[] = {
      {"size not a number", "abc", created, "Velikost banke podatkov mora biti numeričen podatek!",
       TMsgDlgType::mtError, false},
      {"size with a fraction", "5.5", created,
       "Velikost banke podatkov mora biti numeričen podatek!", TMsgDlgType::mtError, false},
      {"name refused", "", "Moja baza", "Kreiranje SQL banke podatkov NI bilo uspešno!",
       TMsgDlgType::mtError, true},
      {"created", "", created, "Kreiranje SQL banke podatkov uspešno!", TMsgDlgType::mtInformation,
       false},
      {"exists already", "0", created, "Kreiranje SQL banke podatkov NI bilo uspešno!",
       TMsgDlgType::mtError, true},
  };
  test::ScriptedUi ui;
  TProgram program(ui.Seams());
  TOsnovniF& w = program.OsnovniF();
  TKreiraSQLDBF& d = program.KreiraSQLDBF();
  d.eServer->setText(QString::fromStdString(PgServer()));
  d.eUserName->setText(QString::fromStdString(pg.UserName()));
  d.ePassword->setText(QString::fromStdString(pg.Password()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.messages.clear();
    ui.answers = {TModalResult::mrOK};
    w.eDesnoSQLServer->clear();
    const std::size_t linesBefore = w.ErrorLog.Lines().size();
    d.eSize->setText(QString::fromStdString(c.size));
    d.eDatabase->setText(QString::fromStdString(c.database));
    d.bKreira->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].type, c.type);
    ASSERT_EQ(w.ErrorLog.Lines().size(), linesBefore + (c.logged ? 1 : 0));
    if (c.logged) {
      const std::string line = w.ErrorLog.Lines().back();
      EXPECT_EQ(line.rfind(" <-Kreiranje SQL DB->  <-Server-> " + PgServer() + " <-Database-> " +
                               c.database + " <-Napaka-> ",
                           0),
                0u)
          << line;
      // The page "Napake" shows the same lines.
      EXPECT_TRUE(w.mError->toPlainText().endsWith(QString::fromStdString(line)));
    }
    const bool success = c.type == TMsgDlgType::mtInformation;
    // The destination side (right, as the program starts) gets the server.
    EXPECT_EQ(w.eDesnoSQLServer->text().toStdString(), success ? PgServer() : "");
  }
  // A company run creates through the window: a failure is one line and no message.
  ui.messages.clear();
  const std::size_t linesBefore = w.ErrorLog.Lines().size();
  EXPECT_FALSE(w.CreateSqlDatabase(PgServer(), created, "", 0));
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(w.ErrorLog.Lines().size(), linesBefore + 1);
  EXPECT_NE(w.ErrorLog.Lines().back().find(" <-Database-> " + created + " <-Napaka-> "),
            std::string::npos);

  THdbc admin;
  pg.UseDriver(admin);
  admin.Connect();
  THstmt drop;
  drop.SetHdbc(&admin);
  drop.SetSQL("DROP DATABASE " + created);
  drop.Execute();
}

TEST(OsnovniSqlServer, RemovingAsksFirstAndOnlyOnASqlServerSource) {
  test::EnsureApplication();
  struct Case {
    const char* what;
    bool sqlServerSource;
    std::deque<TModalResult> answers;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"Paradox source", false, {TModalResult::mrOK}, {"Brišeš lahko samo SQL Server DataSource!"}},
      {"nothing chosen, No", true, {TModalResult::mrNo}, {"Ali res želiš brisati DS: ''?"}},
      {"nothing chosen, Yes",
       true,
       {TModalResult::mrYes, TModalResult::mrOK},
       {"Ali res želiš brisati DS: ''?",
        "Brisanje DataSource(a) ni bilo uspešno!\r\n\r\nNo Driver Value Specified"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedUi ui;
    TProgram program(ui.Seams());
    TOsnovniF& w = program.OsnovniF();
    if (c.sqlServerSource) w.rgLevoTipBP->Item(dkSqlServer)->click();
    ASSERT_TRUE(ui.messages.empty());
    ui.answers = c.answers;
    w.bRemoveDS->click();
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_TRUE(ui.failures.empty());
  }
}

TEST(OsnovniSqlServer, AddingMSZelmoraThroughTheSetupWindowAndRemovingItRefillTheLists) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  test::EnsureApplication();
  test::ScriptedUi ui;
  TProgram program(ui.Seams());
  TOsnovniF& w = program.OsnovniF();
  program.OsnovniF().show();
  TKreiraSQLDBF& d = program.KreiraSQLDBF();
  d.eServer->setText("strežnik");
  d.eDatabase->setText("Zaloga");
  const std::vector<std::string> before = Items(w.cbDesnoImeBP);

  // Cancelled in the setup window: nothing is added, nothing is reported.
  bool shown = false;
  WhenSetupWindowShows(
      [](QDialog& dialog) {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      },
      &shown);
  d.bCreateDS->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Items(w.cbDesnoImeBP), before);

  // Accepted: the system data source "MSZelmora", whatever the database field holds.
  shown = false;
  WhenSetupWindowShows(
      [](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>("dataSourceName")->text(), "MSZelmora");
        const QString attributes = dialog.findChild<QPlainTextEdit*>("attributes")->toPlainText();
        EXPECT_TRUE(attributes.contains(QString::fromUtf8("SERVER=strežnik")));
        EXPECT_TRUE(attributes.contains("DATABASE=Zaloga"));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      },
      &shown);
  w.bCreateDS->click();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ui.messages.empty());
  std::vector<std::string> after = Items(w.cbDesnoImeBP);
  EXPECT_NE(std::find(after.begin(), after.end(), "MSZelmora"), after.end());
  EXPECT_EQ(w.oeAdministrator->DataSourceType(), TDataSourceType::dsDefault);
  EXPECT_FALSE(w.oeAdministrator->Prompt());

  // Removed from the source side: turn the direction so the SQL Server side is the source.
  w.bPrenosSmer->click();
  const int index = w.cbDesnoImeBP->findText("MSZelmora");
  ASSERT_GE(index, 0);
  w.cbDesnoImeBP->setCurrentIndex(index);
  ui.answers = {TModalResult::mrYes};
  w.bRemoveDS->click();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Ali res želiš brisati DS: 'MSZelmora'?");
  after = Items(w.cbDesnoImeBP);
  EXPECT_EQ(std::find(after.begin(), after.end(), "MSZelmora"), after.end());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace selvane
