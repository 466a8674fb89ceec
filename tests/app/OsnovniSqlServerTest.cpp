/*
 * Drives the main window's SQL Server features end to end through a scripted UI: which ODBC data
 * sources the kind offers, the login retry dialog, creating a database from the creation dialog,
 * the question "Briše DS" asks, adding and removing a data source through the setup window, and
 * logging into a source to list its tables. Each test builds a TProgram on ScriptedUi seams, so
 * message boxes land in ui.messages and take their answers in order from ui.answers. Tests that
 * write ODBC configuration rerun themselves in a private configuration, and tests that create a
 * database on the real PostgreSQL driver drop it at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/Program.h"
#include "app/SQLPrijava.h"
#include "app/StatusGrid.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "support/PrivateOdbcConfig.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

// The start of every failed-login message; it is checked only as a prefix, and the text after it
// is not compared.
constexpr const char* kLoginFailed = "Prijava v banko podatkov ni bila uspešna!\r\n\r\n";

// Returns a list's item texts in list order, so a test can compare the whole list at once.
std::vector<std::string> Items(const QComboBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
  return out;
}

// The size check comes first because the subtraction on unsigned sizes would wrap if tail were
// longer than text.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Host and port from the fixture, joined in the form the creation dialog's server field takes; the
// same string is expected back in the log prefix and in the right side's server field.
std::string PgServer() {
  return test::FixtureValue("SELVANE_PG_HOST") + ";PORT=" + test::FixtureValue("SELVANE_PG_PORT");
}

// Runs `operate` on the setup window of the project's setup library once it is up.
void WhenSetupWindowShows(std::function<void(QDialog&)> operate, bool* shown) {
  // Armed before the click that opens the setup window, so the timer can fire while that window is
  // up. It has no parent and frees itself with deleteLater once the dialog is found.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, operate, shown] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      // Only a visible dialog with this object name counts; every other top-level widget is
      // skipped.
      if (dialog == nullptr || !dialog->isVisible() || dialog->objectName() != "odbcSetupDialog")
        continue;
      // Stopping before operate runs means that, if operate spins the event loop, the timer cannot
      // fire again and act on the dialog twice.
      poll->stop();
      poll->deleteLater();
      *shown = true;
      operate(*dialog);
      return;
    }
  });
  // Polls every 10 ms until the dialog shows.
  poll->start(10);
}

TEST(OsnovniSqlServer, OffersDataSourcesWhoseDriverIsSqlServerInAnyCaseNoneChosen) {
  // Outside the private configuration the test reruns itself there and returns, so the ini files
  // below never touch the real configuration.
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  // Worked case: Velike and male match "SQL Server" in either case, Lite and Skoraj ("SQL
  // Servers") do not, and Dvojni drops out because its user entry names SQLite3. That leaves
  // exactly {"Velike", "male"}.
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
  // The right side starts as SQL Server, so its list is filled at start-up; the left side is
  // filled only when its kind is clicked below.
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
  // The count of messages expected is answers.size(): one for the first failure, then one retry
  // question for each wrong password.
  struct Case {
    const char* what;
    std::vector<std::string> passwords;
    std::deque<TModalResult> answers;  // to the first question, then to each retry question
    bool connected;
  };
  // Case "wrong, then No" leaves the connection down, and its stored password is still "wrong".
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
    // The callback runs when a modal window opens; shown records that the modal was the login
    // dialog, and the check after the connect call proves the dialog opened at all.
    test::WhenModal([&](QWidget* modal) {
      shown = modal == &program.SQLPrijavaF();
      ASSERT_TRUE(shown);
      TSQLPrijavaF& dialog = program.SQLPrijavaF();
      EXPECT_EQ(dialog.eUserName->text().toStdString(), pg.UserName());
      EXPECT_TRUE(dialog.ePassword->text().isEmpty());
      // The dialog logs in on the connection that ConnectDataSource was given, here the left one.
      EXPECT_EQ(dialog.LoginHdbc, w.hdbcLevo);
      for (const std::string& password : c.passwords) {
        dialog.ePassword->setText(QString::fromStdString(password));
        // Each press is one attempt; after a wrong one, the next ui.answers entry answers the
        // retry question.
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
    // rfind with position 0 tests for a prefix: it returns 0 only when the text starts with
    // kLoginFailed.
    EXPECT_EQ(ui.messages[0].text.rfind(kLoginFailed, 0), 0u);
    EXPECT_TRUE(EndsWith(ui.messages[0].text,
                         "\r\n\r\nAli želite poskusiti z drugim uporabnikom in geslom?"));
    for (std::size_t i = 1; i < ui.messages.size(); ++i) {
      EXPECT_EQ(ui.messages[i].text.rfind(kLoginFailed, 0), 0u);
      EXPECT_TRUE(EndsWith(ui.messages[i].text, "\r\n\r\nAli želite poskusiti ponovno?"));
      EXPECT_EQ(ui.messages[i].type, TMsgDlgType::mtConfirmation);
    }
    // The typed password must never appear in any message text.
    for (const auto& m : ui.messages) EXPECT_EQ(m.text.find("wrong"), std::string::npos);
    // What was tried stays on the connection.
    EXPECT_EQ(w.hdbcLevo->UserName(), pg.UserName());
    // The last password tried stays on the connection even after a failed attempt.
    EXPECT_EQ(w.hdbcLevo->Password(), c.passwords.back());
    EXPECT_EQ(w.hdbcLevo->Connected(), c.connected);
    if (c.connected) {
      // The next connect of the side logs in with it, asking nothing.
      EXPECT_TRUE(w.ConnectDataSource(*w.hdbcLevo, "selvane_mssql", true));
      // The second connect adds no message, so the stored user and password were enough.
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
  // The cases share one database name, so their order matters: "created" must come before "exists
  // already". The first two are rejected on the size field and log nothing; "5.5" shows that a
  // fraction also counts as not numeric. An empty size passes the check, and so does "0", which
  // then fails only because the database exists.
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
    // Cleared on every pass so the check at the end sees only what this case wrote into the
    // destination's server field.
    w.eDesnoSQLServer->clear();
    const std::size_t linesBefore = w.ErrorLog.Lines().size();
    d.eSize->setText(QString::fromStdString(c.size));
    d.eDatabase->setText(QString::fromStdString(c.database));
    d.bKreira->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].type, c.type);
    // A refused creation adds exactly one line to ErrorLog; a size error and a success add none.
    ASSERT_EQ(w.ErrorLog.Lines().size(), linesBefore + (c.logged ? 1 : 0));
    if (c.logged) {
      const std::string line = w.ErrorLog.Lines().back();
      // The line starts with the step, the server and the database, then the error text, which is
      // not compared.
      EXPECT_EQ(line.rfind(" <-Kreiranje SQL DB->  <-Server-> " + PgServer() + " <-Database-> " +
                               c.database + " <-Napaka-> ",
                           0),
                0u)
          << line;
      // The page "Napake" shows the same lines.
      EXPECT_TRUE(w.mError->toPlainText().endsWith(QString::fromStdString(line)));
    }
    // Success is read from the message type: only the "created" case shows mtInformation.
    const bool success = c.type == TMsgDlgType::mtInformation;
    // The destination side (right, as the program starts) gets the server.
    EXPECT_EQ(w.eDesnoSQLServer->text().toStdString(), success ? PgServer() : "");
  }
  // A company run creates through the window: a failure is one line and no message.
  ui.messages.clear();
  const std::size_t linesBefore = w.ErrorLog.Lines().size();
  // The same name again through the window's own call: it fails because the database exists, and
  // it writes to the log only, with no message box.
  EXPECT_FALSE(w.CreateSqlDatabase(PgServer(), created, "", 0));
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(w.ErrorLog.Lines().size(), linesBefore + 1);
  EXPECT_NE(w.ErrorLog.Lines().back().find(" <-Database-> " + created + " <-Napaka-> "),
            std::string::npos);

  // A separate admin connection drops the database this test created under its unique name.
  THdbc admin;
  pg.UseDriver(admin);
  admin.Connect();
  THstmt drop;
  drop.SetHdbc(&admin);
  drop.SetSQL("DROP DATABASE " + created);
  drop.Execute();
}

// "Briše DS" looks at both sides, names the one it would remove from and asks first.
TEST(OsnovniSqlServer, RemovingNamesTheSideAndTheDataSourceAndAsksFirst) {
  test::EnsureApplication();
  struct Case {
    const char* what;
    bool leftSqlServer;
    const char* leftChoice;   // chosen in the left list ("" none)
    const char* rightChoice;  // the right side is SQL Server
    bool rightToLeft;
    std::deque<TModalResult> answers;
    std::vector<std::string> texts;
  };
  // The side meant is the source side when it is SQL Server with a data source chosen; otherwise
  // it is the SQL Server destination. The caption (IZ) or (V) follows the direction, not the side.
  const Case cases[] = {
      {"nothing chosen on the SQL Server side",
       false,
       "",
       "",
       false,
       {TModalResult::mrOK},
       {"Brišeš lahko samo SQL Server DataSource!\r\n\r\nLeva stran (IZ): Paradox.\r\nDesna stran "
        "(V): SQL Server, noben DataSource ni izbran."}},
      // The right side is the destination and on SQL Server: that is the one meant.
      {"Paradox source, SQL Server destination, No",
       false,
       "",
       "Zaloga",
       false,
       {TModalResult::mrNo},
       {"Ali res želiš brisati DS: 'Zaloga'?\r\n\r\nDataSource je izbran na desni strani (V)."}},
      {"both SQL Server: the source side's first",
       true,
       "Prodaja",
       "Zaloga",
       false,
       {TModalResult::mrNo},
       {"Ali res želiš brisati DS: 'Prodaja'?\r\n\r\nDataSource je izbran na levi strani (IZ)."}},
      {"right to left, the right side is the source",
       true,
       "Prodaja",
       "Zaloga",
       true,
       {TModalResult::mrNo},
       {"Ali res želiš brisati DS: 'Zaloga'?\r\n\r\nDataSource je izbran na desni strani (IZ)."}},
      {"a user data source cannot be removed as a system one",
       false,
       "",
       "Zaloga",
       false,
       {TModalResult::mrYes, TModalResult::mrOK},
       {"Ali res želiš brisati DS: 'Zaloga'?\r\n\r\nDataSource je izbran na desni strani (V).",
        "Brisanje DataSource(a) ni bilo uspešno!\r\n\r\nNo Driver Value Specified"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedUi ui;
    TProgram program(ui.Seams());
    TOsnovniF& w = program.OsnovniF();
    if (c.leftSqlServer) w.rgLevoTipBP->Item(dkSqlServer)->click();
    // Calls the direction handler directly, which turns the right side into the source.
    if (c.rightToLeft) w.bPrenosSmerClick();
    // The names are put into the lists as a fill would, without connecting anything.
    for (auto [list, choice] :
         {std::pair{w.cbLevoImeBP, c.leftChoice}, std::pair{w.cbDesnoImeBP, c.rightChoice}}) {
      // An empty choice leaves that list with nothing selected.
      if (*choice == '\0') {
        list->setCurrentIndex(-1);
        continue;
      }
      // Appended and selected from code, which does not emit activated, so no connection is tried.
      list->addItem(QString::fromUtf8(choice));
      list->setCurrentIndex(list->count() - 1);
    }
    ui.messages.clear();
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
  // The creation dialog's server and database fields feed the setup window's attributes for both
  // buttons below.
  d.eServer->setText("strežnik");
  d.eDatabase->setText("Zaloga");
  const std::vector<std::string> before = Items(w.cbDesnoImeBP);

  // Cancelled in the setup window: nothing is added, nothing is reported.
  bool shown = false;
  // The creation dialog's own "Kreira DS" button; Cancel in the setup window leaves the lists as
  // they were.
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
  // The main window's button: the name is always "MSZelmora", while SERVER and DATABASE come from
  // the creation dialog's fields.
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
  // After the setup window closes, the administrator object holds the default data source type and
  // no prompt.
  EXPECT_EQ(w.oeAdministrator->DataSourceType(), TDataSourceType::dsDefault);
  EXPECT_FALSE(w.oeAdministrator->Prompt());

  // Removed from the SQL Server side, whichever way the direction points.
  const int index = w.cbDesnoImeBP->findText("MSZelmora");
  ASSERT_GE(index, 0);
  w.cbDesnoImeBP->setCurrentIndex(index);
  // The right side is SQL Server and the destination, so the question names the right side (V);
  // Yes removes the data source and refills the list.
  ui.answers = {TModalResult::mrYes};
  w.bRemoveDS->click();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(
      ui.messages[0].text,
      "Ali res želiš brisati DS: 'MSZelmora'?\r\n\r\nDataSource je izbran na desni strani (V).");
  after = Items(w.cbDesnoImeBP);
  EXPECT_EQ(std::find(after.begin(), after.end(), "MSZelmora"), after.end());
  // After removal the list is the same as before anything was added.
  EXPECT_EQ(after, before);
}

// The whole road on a SQL Server source: choosing the data source, a failed "sa" login, the
// login dialog, then the tables of that database listed with their counts.
TEST(OsnovniSqlServer, ChoosingASqlServerSourceLogsInAndListsItsTables) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  const std::string database = test::UniqueName("selvane_window");
  // Appends a data source with a "SQL Server" driver line whose server, port and database point at
  // the fixture host and the database created below.
  std::ofstream(test::PrivateOdbcDir() / "odbc.ini", std::ios::app)
      << "\n[Zelmora_pg]\nDriver=SQL Server\nServername=" << test::FixtureValue("SELVANE_PG_HOST")
      << "\nPort=" << test::FixtureValue("SELVANE_PG_PORT") << "\nDatabase=" << database << "\n";
  auto run = [](THdbc& dbc, const std::string& sql) {
    THstmt stmt;
    stmt.SetHdbc(&dbc);
    stmt.SetSQL(sql);
    stmt.Execute();
  };
  THdbc admin;
  pg.UseDriver(admin);
  admin.Connect();
  run(admin, "CREATE DATABASE " + database);
  {
    THdbc setup;
    setup.SetDataSource("Zelmora_pg");
    setup.SetUserName(pg.UserName());
    setup.SetPassword(pg.Password());
    setup.Connect();
    // Two tables with 3 and 1 rows; the quoted name holds a space and digits, and the grid must
    // list it as written.
    for (const char* sql :
         {"CREATE TABLE artikli (id INTEGER)", "INSERT INTO artikli VALUES (1), (2), (3)",
          "CREATE TABLE \"stanje 2024\" (id INTEGER)", "INSERT INTO \"stanje 2024\" VALUES (1)"})
      run(setup, sql);
  }

  test::EnsureApplication();
  test::ScriptedUi ui;
  TProgram program(ui.Seams());
  TOsnovniF& w = program.OsnovniF();
  w.rgLevoTipBP->Item(dkSqlServer)->click();
  const int index = w.cbLevoImeBP->findText("Zelmora_pg");
  ASSERT_GE(index, 0);
  // One answer: Yes to the question after the first failed login, which opens the login dialog
  // that the callback fills and submits.
  ui.answers = {TModalResult::mrYes};
  test::WhenModal([&](QWidget*) {
    TSQLPrijavaF& dialog = program.SQLPrijavaF();
    dialog.eUserName->setText(QString::fromStdString(pg.UserName()));
    dialog.ePassword->setText(QString::fromStdString(pg.Password()));
    dialog.bPrijava->click();
  });
  w.cbLevoImeBP->setCurrentIndex(index);
  // The activated signal is what the operator's choice sends; setCurrentIndex alone runs no
  // handler.
  emit w.cbLevoImeBP->activated(index);
  // Exactly one message: the failed first login, before the dialog succeeded.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind(kLoginFailed, 0), 0u);
  EXPECT_TRUE(ui.failures.empty()) << testing::PrintToString(ui.failures);
  auto& grid = w.StatusGrid();
  std::map<std::string, std::string> counts;
  // Column 2 holds the table name and column 3 its record count, as text.
  for (int r = 0; r < grid.rowCount(); ++r)
    counts[grid.data(grid.index(r, 2), Qt::DisplayRole).toString().toStdString()] =
        grid.data(grid.index(r, 3), Qt::DisplayRole).toString().toStdString();
  EXPECT_EQ(counts, (std::map<std::string, std::string>{{"artikli", "3"}, {"stanje 2024", "1"}}));
  // After listing, the window is back on the settings page.
  EXPECT_EQ(w.PageControl1->currentWidget(), w.tsNastavitve);

  // The window's connection is closed first, because the server does not drop a database that
  // still has connections open.
  w.hdbcLevo->Disconnect();
  run(admin, "DROP DATABASE " + database);
}

}  // namespace
}  // namespace selvane
