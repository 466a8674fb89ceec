/*
 * Tests two steps: connecting to a data source by name, which offers a retry with another user and
 * password when the first login fails, and the ODBC table listing, which fills a status table with
 * each table's name and record count. ScriptedMessages plays the user: it records every dialog
 * text and hands back queued answers. The listing test runs in a private ODBC configuration. It
 * adds a data source that reaches a freshly created database on the PostgreSQL fixture server,
 * fills that database with tables whose names need quoting and with one view, and drops the
 * database at the end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/UiSeams.h"
#include "dataset/Field.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "support/PrivateOdbcConfig.h"
#include "support/RealDrivers.h"
#include "support/Scratch.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/ends/OpenDatabase.h"
#include "transfer/ends/SqlDatabase.h"
#include "transfer/ends/TableList.h"

namespace selvane {
namespace {

// Records each message text and returns the queued answers in order. Once the queue is empty it
// answers mrNo, so a question the test did not expect is declined instead of blocking.
struct ScriptedMessages {
  std::vector<std::string> texts;
  std::vector<TModalResult> answers;
  UiSeams Seams() {
    UiSeams seams;
    seams.messageDlg = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
      texts.push_back(text);
      EXPECT_EQ(type, TMsgDlgType::mtConfirmation);
      EXPECT_EQ(buttons, TMsgDlgButtons::mbYesNo);
      // An empty queue means the test scripted no answer for this question.
      if (answers.empty()) return TModalResult::mrNo;
      const TModalResult answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
    return seams;
  }
};

// The confirmation text must start with this head and end with kQuestionTail. Its middle part is
// not fixed, so the test checks it only by length.
constexpr const char* kQuestionHead = "Prijava v banko podatkov ni bila uspešna!\r\n\r\n";
constexpr const char* kQuestionTail =
    "\r\n\r\nAli želite poskusiti z drugim uporabnikom in geslom?";

// The size check comes first because it keeps the compare offset from going negative when the text
// is shorter than the tail.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The connection starts with a wrong password, so each case sees the first connect fail and
// exactly one question. The answer and the login dialog then decide the outcome.
TEST(ConnectDataSource, AFailedConnectOffersTheLoginWhichKeepsWhatItTried) {
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  const std::string password = pg.Password();
  struct Case {
    const char* what;
    TModalResult answer;
    bool haveLogin;
    bool loginSucceeds;
    bool connected;
  };
  // Fields are answer, whether a login dialog is supplied, whether that dialog enters the right
  // password, and the expected final state.
  const Case cases[] = {
      {"No to the question", TModalResult::mrNo, true, true, false},
      {"Yes, then a good login", TModalResult::mrYes, true, true, true},
      {"Yes, then a login given up", TModalResult::mrYes, true, false, false},
      {"Yes with no login dialog", TModalResult::mrYes, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedMessages ui;
    ui.answers = {c.answer};
    ScopedUiSeams seams(ui.Seams());
    THdbc dbc;
    dbc.SetUserName(pg.UserName());
    dbc.SetPassword("not the password");
    int logins = 0;
    TLoginDialog login;
    // When haveLogin is false, login stays empty. This lets the test show that a Yes answer
    // without a dialog still ends unconnected.
    if (c.haveLogin)
      login = [&](THdbc& connection) {
        ++logins;
        EXPECT_EQ(&connection, &dbc);
        connection.SetUserName(pg.UserName());
        connection.SetPassword(c.loginSucceeds ? password : "still wrong");
        // Connect throws on a failed login. The dialog swallows the exception and reports the
        // outcome through Connected() instead.
        try {
          connection.Connect();
        } catch (const std::exception&) {
        }
        return connection.Connected();
      };
    EXPECT_EQ(ConnectDataSource(dbc, pg.dataSource, true, login), c.connected);
    // Still connected once the failure of the first attempt is gone.
    EXPECT_EQ(dbc.Connected(), c.connected);
    EXPECT_EQ(dbc.DataSource(), pg.dataSource);
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_EQ(ui.texts[0].rfind(kQuestionHead, 0), 0u) << ui.texts[0];
    EXPECT_TRUE(EndsWith(ui.texts[0], kQuestionTail)) << ui.texts[0];
    // The text must be longer than head plus tail, so something sits between them.
    EXPECT_GT(ui.texts[0].size(),
              std::string(kQuestionHead).size() + std::string(kQuestionTail).size());
    EXPECT_EQ(ui.texts[0].find("not the password"), std::string::npos);
    // The login dialog runs only when the answer is Yes and a dialog exists. For example, the case
    // with Yes and no dialog expects 0 calls.
    EXPECT_EQ(logins, c.answer == TModalResult::mrYes && c.haveLogin ? 1 : 0);
    if (c.connected) {
      // The next connect by name uses what the login left on the connection.
      EXPECT_EQ(dbc.Password(), password);
      // An empty login dialog with no new question shows that the good password from the first
      // login stayed on dbc.
      EXPECT_TRUE(ConnectDataSource(dbc, pg.dataSource, true, {}));
      EXPECT_EQ(ui.texts.size(), 1u);
    }
  }
}

// With the by-name flag false, the given name goes unused. The driver set by UseDriver connects,
// and the user and password set beforehand are replaced.
TEST(ConnectDataSource, WithoutTheNameItLogsInAsSaWithTheAttributesGiven) {
  const test::RealDriver& sqlite = test::FindRealDriver("SQLite");
  ScriptedMessages ui;
  ScopedUiSeams seams(ui.Seams());
  THdbc dbc;
  sqlite.UseDriver(dbc);
  dbc.SetUserName("operator");
  dbc.SetPassword("secret");
  // SQLite takes any login, so the connect succeeds with the company's driver and attributes.
  EXPECT_TRUE(ConnectDataSource(dbc, "ignored", false, {}));
  // The user name was set to "operator" just before; after the call it must be "sa".
  EXPECT_EQ(dbc.UserName(), "sa");
  EXPECT_EQ(dbc.Password(), "");
  EXPECT_EQ(dbc.DataSource(), "");
  EXPECT_TRUE(ui.texts.empty());
}

// A database of its own on the PostgreSQL server, reached as "SQL Server" through a data source
// of the private configuration: nothing another test does to the shared database shows up.
TEST(OdbcTableList, ListsEveryTableOfTheDataSourceWithItsCount) {
  // The test reruns itself inside the private ODBC configuration, so the odbc.ini written below
  // never touches a shared one.
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  const std::string database = test::UniqueName("selvane_tables");
  {
    // This appends a data source section pointing the "SQL Server" driver at the fixture's
    // PostgreSQL host and port, with the unique database as its target.
    std::ofstream ini(test::PrivateOdbcDir() / "odbc.ini", std::ios::app);
    ini << "\n[selvane_tables]\nDriver=SQL Server\nServername="
        << test::FixtureValue("SELVANE_PG_HOST")
        << "\nPort=" << test::FixtureValue("SELVANE_PG_PORT") << "\nDatabase=" << database << "\n";
  }
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  // The server is given as host and port joined by ";PORT=". CreateSqlDatabase needs this form.
  const std::string server =
      test::FixtureValue("SELVANE_PG_HOST") + ";PORT=" + test::FixtureValue("SELVANE_PG_PORT");
  THdbc creator;
  creator.SetDriver("SQL Server");
  THstmt creatorStmt;
  creatorStmt.SetHdbc(&creator);
  TErrorLog log;
  // Log lines are printed if the creation fails, so the server's reason shows up in the test
  // output.
  TSqlDatabaseCreation with{creator, creatorStmt, log, pg.UserName(), pg.Password(), {}};
  ASSERT_TRUE(CreateSqlDatabase(with, server, database, "", 0))
      << testing::PrintToString(log.Lines());

  THdbc connection;
  connection.SetUserName(pg.UserName());
  connection.SetPassword(pg.Password());
  {
    // The tables are set up through the new data source, so they land in the new database.
    connection.SetDataSource("selvane_tables");
    connection.Connect();
    THstmt setup;
    setup.SetHdbc(&connection);
    for (const char* sql : {
             "CREATE TABLE artikli (id INTEGER)",
             "INSERT INTO artikli VALUES (1), (2), (3)",
             "CREATE TABLE \"order details\" (id INTEGER)",
             "INSERT INTO \"order details\" VALUES (1), (2)",
             "CREATE TABLE \"stanje-2024\" (id INTEGER)",
             // A name that would end the count and start a statement of its own.
             "CREATE TABLE \"x; drop table artikli\" (id INTEGER)",
             "INSERT INTO \"x; drop table artikli\" VALUES (7)",
             "CREATE VIEW pogled AS SELECT * FROM artikli",
         }) {
      // Close is called before each new SQL so that one statement handle can be reused across the
      // loop.
      setup.Close();
      setup.SetSQL(sql);
      setup.Execute();
    }
    // The connection is left disconnected with no data source. Whatever ListOdbcTables does with
    // it starts from the name passed in.
    connection.Disconnect();
    connection.SetDataSource("");
  }

  // TMPDIR points at a scratch directory for the test's duration, so any temporary files the
  // listing writes land there.
  testsupport::ScratchDir tmp("odbc-list");
  testsupport::ScopedEnv tmpdir("TMPDIR", tmp.Path().string());
  TTable status;
  TQuery statusQuery;
  PrepareStatusTable(status, statusQuery);
  THstmt statement;
  TOECatalog catalog;
  ScriptedMessages ui;
  ScopedUiSeams seams(ui.Seams());
  // No message should be shown: the credentials on the connection are good.
  ASSERT_TRUE(ListOdbcTables(connection, statement, catalog, "selvane_tables", status, {}, {}));
  EXPECT_TRUE(ui.texts.empty()) << testing::PrintToString(ui.texts);
  // Rows are keyed by table name, so the expected map also proves that the view pogled is left
  // out.
  std::map<std::string, int> counts;
  for (status.First(); !status.Eof(); status.Next())
    counts[status.FieldByName("TableName").AsString()] =
        status.FieldByName("RecordCount").AsInteger();
  // Tables only, every name, and the table the odd name seems to drop is still there.
  EXPECT_EQ(
      counts,
      (std::map<std::string, int>{
          {"artikli", 3}, {"order details", 2}, {"stanje-2024", 0}, {"x; drop table artikli", 1}}));

  // The names-only listing of a company run, on the same connection.
  EmptyStatusTable(status, statusQuery);
  ListOdbcTableNames(connection, statement, catalog, status);
  int rows = 0;
  for (status.First(); !status.Eof(); status.Next()) {
    ++rows;
    EXPECT_EQ(status.FieldByName("RecordCount").AsInteger(), 0);
  }
  // Four rows, one per table, with the view excluded as in the counted listing.
  EXPECT_EQ(rows, 4);

  // The listing connection is closed before the drop, because PostgreSQL refuses to drop a
  // database that still has sessions connected to it.
  connection.Disconnect();
  THdbc admin;
  pg.UseDriver(admin);
  admin.Connect();
  THstmt drop;
  drop.SetHdbc(&admin);
  drop.SetSQL("DROP DATABASE " + database);
  drop.Execute();
}

}  // namespace
}  // namespace selvane
