#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Text.h"
#include "odbc/OCL.h"
#include "odbc/TestStatement.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::RealDriver;
using test::TestStatement;

// Which call Connect makes, and the exact text it hands SQLDriverConnect.
TEST(ConnectCallTest, ChoosesTheCallAndBuildsTheConnectionString) {
  struct Case {
    std::string dataSource, userName, password, driver;
    std::vector<std::string> attributes;
    SQLUSMALLINT infoPrompt;
    bool driverConnect;
    std::string text;
  };
  const Case cases[] = {
      {"baza", "sa", "tajno", "", {}, 0, false, "DSN=baza;UID=sa;PWD=tajno;"},
      {"baza", "sa", "tajno", "", {"Database=x"}, 0, true, "DSN=baza;UID=sa;PWD=tajno;Database=x;"},
      {"",
       "sa",
       "",
       "SQL Server",
       {"SERVER=x", "DATABASE=y"},
       0,
       true,
       "UID=sa;DRIVER=SQL Server;SERVER=x;DATABASE=y;"},
      {"baza", "", "", "", {}, SQL_DRIVER_COMPLETE, true, "DSN=baza;"},
      {"", "", "", "SQLite3", {}, 0, true, "DRIVER=SQLite3;"},
      {"", "", "", "", {}, 0, false, ""},
      // Values go out as they are: no quoting, no braces, no change of letters.
      {"baza čšž",
       "uporabnik_ČŠŽ",
       "gešlo",
       "",
       {"Description=Ž"},
       0,
       true,
       "DSN=baza čšž;UID=uporabnik_ČŠŽ;PWD=gešlo;Description=Ž;"},
      // Except a value that would end its attribute or open braces: that one goes in braces.
      {"baza",
       "sa;x",
       "a;DATABASE=druga",
       "",
       {},
       SQL_DRIVER_COMPLETE,
       true,
       "DSN=baza;UID={sa;x};PWD={a;DATABASE=druga};"},
      {"baza",
       "",
       "{x}y",
       "{SQL Server}",
       {},
       0,
       true,
       "DSN=baza;PWD={{x}}y};DRIVER={SQL Server};"},
      {"", "", "", "Moj;gonilnik", {}, 0, true, "DRIVER={Moj;gonilnik};"},
  };
  for (const Case& c : cases) {
    THdbc dbc;
    dbc.SetDataSource(c.dataSource);
    dbc.SetUserName(c.userName);
    dbc.SetPassword(c.password);
    dbc.SetDriver(c.driver);
    for (const auto& line : c.attributes) dbc.Attributes().Add(line);
    dbc.SetInfoPrompt(c.infoPrompt);
    EXPECT_EQ(dbc.UsesDriverConnect(), c.driverConnect) << c.text;
    EXPECT_EQ(dbc.ConnectString(), c.text);
  }
}

TEST(DriverRecTest, FindsRowsWithoutRegardToCaseAndAnswersNullForUnknownKeys) {
  THdbc dbc;
  const TDriverRec* rec = dbc.FindDriverRec("microsoft sql server;SQLSRV32.DLL");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Key, "Microsoft SQL Server;sqlsrv32.dll");
  EXPECT_EQ(rec->TimestampSize, 23);
  EXPECT_EQ(rec->TimestampDigits, 3);
  EXPECT_EQ(dbc.FindDriverRec("PostgreSQL;psqlodbca.so"), nullptr);
  ASSERT_NE(dbc.FindDriverRec("Default"), nullptr);
  EXPECT_EQ(dbc.FindDriverRec("Default")->CharSize, 255);
}

TEST(FunctionSupportedTest, RefusesQuestionsAboutAllFunctionsAtOnce) {
  THdbc dbc;  // raises before it would connect
  for (SQLUSMALLINT id :
       {SQLUSMALLINT{SQL_API_ALL_FUNCTIONS}, SQLUSMALLINT{SQL_API_ODBC3_ALL_FUNCTIONS}}) {
    try {
      dbc.FunctionSupported(id);
      ADD_FAILURE() << "no exception for " << id;
    } catch (const EODBC&) {
      ADD_FAILURE() << "raised as a failed ODBC call";
    } catch (const EQuarnelix& e) {
      EXPECT_STREQ(e.what(), "Cannot return information for more than one function at a time.");
    }
  }
  EXPECT_FALSE(dbc.Allocated());
}

// Records the events of a connection in order.
struct EventLog {
  std::vector<std::string> events;
  void Attach(THdbc& dbc) {
    dbc.SetBeforeConnect([this](THbase&) { events.push_back("BeforeConnect"); });
    dbc.SetAfterConnect([this](THbase&) { events.push_back("AfterConnect"); });
    dbc.SetBeforeDisconnect([this](THbase&) { events.push_back("BeforeDisconnect"); });
    dbc.SetAfterDisconnect([this](THbase&) { events.push_back("AfterDisconnect"); });
  }
};

SQLULEN ConnectAttr(THdbc& dbc, SQLINTEGER attribute) {
  SQLULEN value = 0;
  EXPECT_TRUE(IsSuccess(SQLGetConnectAttr(dbc.Handle(), attribute, &value, sizeof value, nullptr)));
  return value;
}

class ConnectionTest : public ::testing::TestWithParam<RealDriver> {
 protected:
  // A table of this test process with one integer column.
  std::string MakeTable(THdbc& dbc) {
    const std::string table = test::UniqueName("conn");
    TestStatement stmt(dbc);
    stmt.Execute("CREATE TABLE " + table + " (a INTEGER)");
    return table;
  }
};

TEST_P(ConnectionTest, ConnectsByDataSourceAndByDriverWithEventsOnlyOnChanges) {
  THdbc byDsn;
  GetParam().UseDataSource(byDsn);
  EXPECT_FALSE(byDsn.UsesDriverConnect());
  EventLog log;
  log.Attach(byDsn);
  byDsn.Connect();
  byDsn.Connect();
  EXPECT_TRUE(byDsn.Connected());
  byDsn.Disconnect();
  byDsn.Disconnect();
  EXPECT_FALSE(byDsn.Connected());
  EXPECT_TRUE(byDsn.Allocated());
  EXPECT_EQ(log.events, (std::vector<std::string>{"BeforeConnect", "AfterConnect",
                                                  "BeforeDisconnect", "AfterDisconnect"}));

  THdbc byDriver;
  GetParam().UseDriver(byDriver);
  EXPECT_TRUE(byDriver.UsesDriverConnect());
  byDriver.SetConnected(true);
  EXPECT_TRUE(byDriver.Connected());
  EXPECT_EQ(byDriver.DriverIdentity(), GetParam().identity);
  EXPECT_FALSE(byDriver.NoDescribeParam());
}

TEST_P(ConnectionTest, FailedConnectLeavesTheConnectionAllocatedAndFiresNoAfterEvent) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  dbc.SetDataSource("no_such_data_source");
  EventLog log;
  log.Attach(dbc);
  EXPECT_THROW(dbc.Connect(), EODBC);
  EXPECT_FALSE(dbc.Connected());
  EXPECT_TRUE(dbc.Allocated());
  EXPECT_EQ(log.events, std::vector<std::string>{"BeforeConnect"});
}

TEST_P(ConnectionTest, ChangedSettingsTakeEffectAtTheNextConnectButCursorLibDisconnectsAtOnce) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  dbc.Connect();
  dbc.SetDataSource("no_such_data_source");
  dbc.SetUserName("nobody");
  dbc.Attributes().Add("Database=nowhere");
  EXPECT_TRUE(dbc.Connected());
  dbc.Connect();  // still the old connection: nothing happens
  EXPECT_TRUE(dbc.Connected());

  dbc.SetCursorLib(SQL_CUR_USE_DRIVER);
  EXPECT_FALSE(dbc.Connected());
  EXPECT_EQ(ConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS), SQLULEN{SQL_CUR_USE_DRIVER});
  EXPECT_THROW(dbc.Connect(), EODBC);  // now the new settings are used
}

TEST_P(ConnectionTest, TransactionOperationsConnectFirstAndCommitMakesRowsVisible) {
  THdbc setup;
  GetParam().UseDataSource(setup);
  const std::string table = MakeTable(setup);
  setup.Disconnect();

  THdbc writer;
  GetParam().UseDataSource(writer);
  writer.StartTransaction();
  EXPECT_TRUE(writer.Connected());
  EXPECT_EQ(ConnectAttr(writer, SQL_ATTR_AUTOCOMMIT), SQLULEN{SQL_AUTOCOMMIT_OFF});
  {
    TestStatement insert(writer);
    insert.Execute("INSERT INTO " + table + " VALUES (1)");
  }
  THdbc reader;
  GetParam().UseDataSource(reader);
  TestStatement count(reader);
  EXPECT_EQ(count.Scalar("SELECT COUNT(*) FROM " + table), "0");
  writer.Commit();
  EXPECT_EQ(count.Scalar("SELECT COUNT(*) FROM " + table), "1");
  writer.EndTransaction();
  EXPECT_EQ(ConnectAttr(writer, SQL_ATTR_AUTOCOMMIT), SQLULEN{SQL_AUTOCOMMIT_ON});

  // Each of the three connects a disconnected connection first.
  for (auto operation : {&THdbc::Commit, &THdbc::EndTransaction, &THdbc::StartTransaction}) {
    writer.Disconnect();
    (writer.*operation)();
    EXPECT_TRUE(writer.Connected());
  }
  writer.EndTransaction();
}

TEST_P(ConnectionTest, DisconnectInsideATransaction) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  const std::string table = MakeTable(dbc);
  dbc.StartTransaction();
  {
    TestStatement insert(dbc);
    insert.Execute("INSERT INTO " + table + " VALUES (1)");
  }
  if (GetParam().refusesDisconnectInTransaction) {
    EXPECT_THROW(dbc.Disconnect(), EODBC);
    EXPECT_TRUE(dbc.Connected());
    dbc.EndTransaction();
    dbc.Disconnect();
    EXPECT_FALSE(dbc.Connected());
  } else {
    dbc.Disconnect();
    EXPECT_FALSE(dbc.Connected());
    THdbc other;
    GetParam().UseDataSource(other);
    TestStatement count(other);
    EXPECT_EQ(count.Scalar("SELECT COUNT(*) FROM " + table), "0");  // never committed
  }
}

TEST_P(ConnectionTest, DisconnectFreesStatementsWhichReconnectOnNextUse) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  TestStatement first(dbc);
  TestStatement second(dbc);
  EXPECT_EQ(first.Scalar("SELECT 1"), "1");
  EXPECT_EQ(second.Scalar("SELECT 2"), "2");
  EXPECT_EQ(dbc.Children().Count(), 2);

  dbc.Disconnect();
  EXPECT_FALSE(first.Allocated());
  EXPECT_FALSE(second.Allocated());
  EXPECT_TRUE(dbc.Children().Empty());

  EXPECT_EQ(first.Scalar("SELECT 3"), "3");
  EXPECT_TRUE(dbc.Connected());
  EXPECT_TRUE(dbc.Children().Contains(first));
}

TEST_P(ConnectionTest, TerminateAndDestructionFreeLeavesFirst) {
  auto dbc = std::make_unique<THdbc>();
  GetParam().UseDataSource(*dbc);
  TestStatement stmt(*dbc);
  stmt.Execute("SELECT 1");
  EXPECT_TRUE(GlobalEnv().Children().Contains(*dbc));

  EXPECT_TRUE(dbc->Terminate());
  EXPECT_FALSE(stmt.Allocated());
  EXPECT_FALSE(dbc->Connected());
  EXPECT_FALSE(GlobalEnv().Children().Contains(*dbc));

  stmt.Execute("SELECT 1");  // allocates both again
  int terminated = 0;
  stmt.SetBeforeTerminate([&](THbase&) { ++terminated; });
  dbc.reset();  // destroying a connected connection frees its statement's handle
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(stmt.Allocated());
}

TEST_P(ConnectionTest, InformationQueries) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  const std::string identity = dbc.DriverIdentity();
  EXPECT_EQ(identity, GetParam().identity);
  EXPECT_TRUE(dbc.IsDriver({"Microsoft SQL Server;sqlsrv32.dll", UpperCase(identity)}));
  EXPECT_FALSE(dbc.IsDriver({"Microsoft SQL Server;sqlsrv32.dll"}));
  EXPECT_EQ(dbc.FindDriverRec(identity), nullptr);  // callers fall back to "Default"

  EXPECT_TRUE(dbc.FunctionSupported(SQL_API_SQLEXECDIRECT));
  EXPECT_NE(dbc.InfoInteger(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1) & SQL_CA1_NEXT, 0);
  // An information type no driver knows answers empty values instead of raising.
  EXPECT_EQ(dbc.InfoString(9999), "");
  EXPECT_EQ(dbc.RetCode(), SQL_ERROR);
  EXPECT_EQ(dbc.InfoInteger(9999), 0);
}

TEST_P(ConnectionTest, PoolingChangeEndsEveryConnectionOfTheProcess) {
  THdbc a;
  THdbc b;
  GetParam().UseDataSource(a);
  GetParam().UseDataSource(b);
  TestStatement stmt(a);
  stmt.Execute("SELECT 1");
  b.Connect();

  a.SetConnectionPooling(TConnectionPooling::cpOnePerDriver);
  EXPECT_EQ(b.ConnectionPooling(), TConnectionPooling::cpOnePerDriver);
  for (const THbase* h :
       {static_cast<THbase*>(&a), static_cast<THbase*>(&b), static_cast<THbase*>(&stmt)})
    EXPECT_FALSE(h->Allocated());
  EXPECT_FALSE(a.Connected());
  EXPECT_TRUE(GlobalEnv().Allocated());

  EXPECT_EQ(stmt.Scalar("SELECT 1"), "1");  // and everything works under the new mode
  b.SetConnectionPooling(TConnectionPooling::cpOnePerDriver);  // unchanged: nothing ends
  EXPECT_TRUE(a.Connected());
  a.SetConnectionPooling(TConnectionPooling::cpOff);
  a.SetConnectionPooling(TConnectionPooling::cpDefault);
  EXPECT_FALSE(a.Allocated());
}

TEST_P(ConnectionTest, ProcessShutdownEndsConnectionsAndALaterUseStartsAgain) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  TestStatement stmt(dbc);
  stmt.Execute("SELECT 1");
  ShutdownGlobalEnv();
  EXPECT_EQ(GlobalEnvIfCreated(), nullptr);
  EXPECT_FALSE(dbc.Allocated());
  EXPECT_FALSE(stmt.Allocated());
  EXPECT_EQ(stmt.Scalar("SELECT 2"), "2");
  EXPECT_NE(GlobalEnvIfCreated(), nullptr);
}

TEST_P(ConnectionTest, SuppressedFailuresDoNotPassForSuccess) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  dbc.SetDataSource("no_such_data_source");
  {
    TSuppressErrors quiet(GlobalEnv());
    EXPECT_NO_THROW(dbc.Connect());
  }
  EXPECT_FALSE(GlobalEnv().ErrorSuppressed());
  EXPECT_FALSE(dbc.Connected());
  EXPECT_EQ(dbc.RetCode(), SQL_ERROR);
}

INSTANTIATE_TEST_SUITE_P(EachDriver, ConnectionTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

TEST(PostgreSqlConnectionTest, EmptyPasswordSendsNoPwdSoTheDataSourcePasswordIsUsed) {
  const RealDriver& pg = test::FindRealDriver("PostgreSQL");
  THdbc dbc;
  dbc.SetDataSource("selvane_pg_login");  // stores user and password
  dbc.SetUserName(pg.UserName());
  dbc.Attributes().Add("Port=" + test::FixtureValue("SELVANE_PG_PORT"));
  ASSERT_TRUE(dbc.UsesDriverConnect());
  dbc.Connect();
  EXPECT_TRUE(dbc.Connected());

  // The driver would have taken an empty "PWD=" as the password and refused the login.
  DbcHandle raw;
  ASSERT_TRUE(IsSuccess(raw.Allocate(GlobalEnv().Handle())));
  std::string text = dbc.ConnectString() + "PWD=;";
  EXPECT_EQ(SQLDriverConnect(raw.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
            SQL_ERROR);
}

// Without braces the driver would take the rest of this password as an attribute, log in
// with the password before the ";" and connect to the other database.
TEST(PostgreSqlConnectionTest, APasswordCannotCarryAnAttributeOfItsOwn) {
  const RealDriver& pg = test::FindRealDriver("PostgreSQL");
  THdbc dbc;
  pg.UseDataSource(dbc);
  dbc.SetPassword(pg.Password() + ";Database=postgres");
  dbc.Attributes().Add("Port=" + test::FixtureValue("SELVANE_PG_PORT"));
  ASSERT_TRUE(dbc.UsesDriverConnect());
  EXPECT_THROW(dbc.Connect(), EODBC);
  EXPECT_FALSE(dbc.Connected());
}

TEST(PostgreSqlConnectionTest, AttributeLinesReachTheDriverAfterTheDataSource) {
  const RealDriver& pg = test::FindRealDriver("PostgreSQL");
  THdbc dbc;
  pg.UseDataSource(dbc);
  dbc.Attributes().Add("Database=no_such_database");
  try {
    dbc.Connect();
    FAIL() << "connected to a database that does not exist";
  } catch (const EODBC& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_database"), std::string::npos) << e.what();
  }
}

TEST(PostgreSqlConnectionTest, SlovenianUserNameAndPasswordArriveUnchanged) {
  const std::string user = test::FixtureValue("SELVANE_PG_USER_UTF8");
  const std::string password = test::FixtureValue("SELVANE_PG_PASSWORD_UTF8");
  const RealDriver& pg = test::FindRealDriver("PostgreSQL");
  for (bool driverConnect : {false, true}) {
    THdbc dbc;
    if (driverConnect)
      pg.UseDriver(dbc);
    else
      pg.UseDataSource(dbc);
    dbc.SetUserName(user);
    dbc.SetPassword(password);
    dbc.Connect();
    TestStatement stmt(dbc);
    EXPECT_EQ(stmt.Scalar("SELECT current_user"), user);
    dbc.Disconnect();
    dbc.SetPassword(password.substr(0, password.size() - 2));  // one letter short
    EXPECT_THROW(dbc.Connect(), EODBC);
  }
}

TEST(PostgreSqlConnectionTest, IsolationLevelIsAppliedAtConnect) {
  const RealDriver& pg = test::FindRealDriver("PostgreSQL");
  THdbc dbc;
  pg.UseDataSource(dbc);
  dbc.SetIsolationLevel(SQL_TXN_SERIALIZABLE);  // only stored: nothing is allocated yet
  EXPECT_FALSE(dbc.Allocated());
  dbc.Connect();
  TestStatement stmt(dbc);
  EXPECT_EQ(stmt.Scalar("SHOW transaction_isolation"), "serializable");
  dbc.SetIsolationLevel(SQL_TXN_READ_COMMITTED);  // applied at once, without a reconnect
  EXPECT_TRUE(dbc.Connected());
  EXPECT_EQ(stmt.Scalar("SHOW transaction_isolation"), "read committed");
}

TEST(SqliteConnectionTest, AttributeLinesReachTheDriverAfterTheDataSource) {
  const std::string file = test::ScratchFile("baza_čšžČŠŽ") + ".db";
  THdbc dbc;
  test::FindRealDriver("SQLite").UseDataSource(dbc);
  dbc.Attributes().Add("Database=" + file);
  dbc.Connect();
  TestStatement stmt(dbc);
  stmt.Execute("CREATE TABLE t (a INTEGER)");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(file)));
}

}  // namespace
}  // namespace selvane
