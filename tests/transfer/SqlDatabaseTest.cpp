#include "transfer/ends/SqlDatabase.h"

#include "transfer/dialects/Dialect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "odbc/OCL.h"
#include "support/RealDrivers.h"
#include "transfer/common/ErrorLog.h"

namespace selvane {
namespace {

struct StatementCase {
  const char* path;
  std::int32_t size;
  const char* expected;
};

TEST(CreateDatabaseStatement, PathAndSizeMakeTheFileClauses) {
  const StatementCase cases[] = {
      {"C:\\Data\\", 50,
       "CREATE DATABASE D ON ( NAME = D_Data, FILENAME = 'C:\\Data\\D_Data.MDF', SIZE=50 ) LOG ON "
       "( NAME = D_Log, FILENAME = 'C:\\Data\\D_Log.LDF')"},
      // A final backslash is added once, never doubled.
      {"C:\\Data", 50,
       "CREATE DATABASE D ON ( NAME = D_Data, FILENAME = 'C:\\Data\\D_Data.MDF', SIZE=50 ) LOG ON "
       "( NAME = D_Log, FILENAME = 'C:\\Data\\D_Log.LDF')"},
      {"C:\\Data\\", 0,
       "CREATE DATABASE D ON ( NAME = D_Data, FILENAME = 'C:\\Data\\D_Data.MDF') LOG ON ( NAME = "
       "D_Log, FILENAME = 'C:\\Data\\D_Log.LDF')"},
      {"E:\\", -5,
       "CREATE DATABASE D ON ( NAME = D_Data, FILENAME = 'E:\\D_Data.MDF', SIZE=-5 ) LOG ON ( NAME "
       "= D_Log, FILENAME = 'E:\\D_Log.LDF')"},
      // No path: no file clauses, whatever the size.
      {"", 50, "CREATE DATABASE D"},
      {"", 0, "CREATE DATABASE D"},
      // A quote in the path stays inside the file name literal.
      {"C:\\O'Brien", 0,
       "CREATE DATABASE D ON ( NAME = D_Data, FILENAME = 'C:\\O''Brien\\D_Data.MDF') LOG ON ( NAME "
       "= D_Log, FILENAME = 'C:\\O''Brien\\D_Log.LDF')"},
      {"X:\\'); DROP DATABASE master; --", 0,
       "CREATE DATABASE D ON ( NAME = D_Data, FILENAME = 'X:\\''); DROP DATABASE master; "
       "--\\D_Data.MDF') LOG ON ( NAME = D_Log, FILENAME = 'X:\\''); DROP DATABASE master; "
       "--\\D_Log.LDF')"},
  };
  for (const StatementCase& c : cases)
    EXPECT_EQ(CreateDatabaseStatement("D", c.path, c.size), c.expected)
        << "path " << c.path << " size " << c.size;
}

TEST(CreateDatabaseStatement, ADatabaseNameThatIsNotAPlainIdentifierIsRefused) {
  for (const char* name : {"", "two words", "x; DROP DATABASE y", "a'b", "1abc", "Zelmora-2"})
    EXPECT_THROW(CreateDatabaseStatement(name, "C:\\", 0), EDatabaseError) << name;
  EXPECT_EQ(CreateDatabaseStatement("MSZelmora_2", "", 0), "CREATE DATABASE MSZelmora_2");
}

TEST(CreateDatabaseStatement, EachDialectCreatesInItsOwnWords) {
  const struct {
    TDialectKind dialect;
    const char* expected;
  } cases[] = {
      {TDialectKind::MsSql, "CREATE DATABASE Firma1"},
      // Quoted, so that the server keeps the name's letter case for the connection after.
      {TDialectKind::PostgreSql, "CREATE DATABASE \"Firma1\" ENCODING 'UTF8' TEMPLATE template0"},
      {TDialectKind::MariaDb, "CREATE DATABASE `Firma1` CHARACTER SET utf8mb4"},
      {TDialectKind::Generic, "CREATE DATABASE \"Firma1\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CreateDatabaseStatement(FixedDialect(c.dialect), "Firma1", "", 0), c.expected);
  EXPECT_THROW(CreateDatabaseStatement(FixedDialect(TDialectKind::Sqlite), "D", "", 0),
               EDatabaseError);
  // A path only SQL Server can use is refused elsewhere, never dropped unseen.
  EXPECT_THROW(CreateDatabaseStatement(FixedDialect(TDialectKind::MariaDb), "D", "C:\\", 0),
               EDatabaseError);
  EXPECT_THROW(CreateDatabaseStatement(FixedDialect(TDialectKind::PostgreSql), "D", "", 50),
               EDatabaseError);
  // MariaDB quotes with backticks and reserves its own words: still no name that needs quoting.
  EXPECT_THROW(CreateDatabaseStatement(FixedDialect(TDialectKind::MariaDb), "a`b", "", 0),
               EDatabaseError);
}

TEST(ParseDatabaseSize, EmptyIsZeroAndOnlyWholeNumbersPass) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      {"", 0},
      {"0", 0},
      {"50", 50},
      {"-5", -5},
      {"+7", 7},
      {"abc", {}},
      {"5.5", {}},
      {" 5", {}},
      {"5 ", {}},
      {"+-5", {}},
      {"99999999999", {}},
      {"-", {}},
      {"2147483647", 2147483647},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseDatabaseSize(text), expected) << text;
}

// PostgreSQL registered as "SQL Server" stands in for the server. It needs a port, and the
// server text carries it the way a named instance would carry its own.
class SqlDatabaseCreationTest : public testing::Test {
 protected:
  SqlDatabaseCreationTest() {
    hdbc_.SetDriver("SQL Server");
    hstmt_.SetHdbc(&hdbc_);
  }
  TSqlDatabaseCreation With(const std::string& password) {
    return {hdbc_,    hstmt_,
            log_,     test::FixtureValue("SELVANE_PG_USER"),
            password, [this](bool busy) { busy_.push_back(busy); }};
  }
  static std::string Server() {
    return test::FixtureValue("SELVANE_PG_HOST") + ";PORT=" + test::FixtureValue("SELVANE_PG_PORT");
  }
  void Drop(const std::string& database) {
    THdbc admin;
    test::FindRealDriver("PostgreSQL").UseDriver(admin);
    admin.Connect();
    THstmt drop;
    drop.SetHdbc(&admin);
    drop.SetSQL("DROP DATABASE IF EXISTS " + database);
    drop.Execute();
  }

  THdbc hdbc_;
  THstmt hstmt_;
  TErrorLog log_;
  std::vector<bool> busy_;
};

TEST_F(SqlDatabaseCreationTest, CreatesTheDatabaseAndDisconnects) {
  const std::string name = test::UniqueName("selvane_created");
  auto with = With(test::FixtureValue("SELVANE_PG_PASSWORD"));
  ASSERT_TRUE(CreateSqlDatabase(with, Server(), name, "", 0))
      << testing::PrintToString(log_.Lines());
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_FALSE(hdbc_.Connected());
  EXPECT_EQ(busy_, (std::vector<bool>{true, false}));
  // The server was reached with the server as the only attribute and the given login.
  EXPECT_EQ(hdbc_.Attributes().Count(), 1);
  EXPECT_EQ(hdbc_.Attributes().Strings(0), "SERVER=" + Server());
  EXPECT_EQ(hdbc_.UserName(), test::FixtureValue("SELVANE_PG_USER"));

  // It is there: creating it again fails.
  EXPECT_FALSE(CreateSqlDatabase(with, Server(), name, "", 0));
  Drop(name);
}

// A company database on the stock MariaDB server, through its own driver: created in its own
// words, and it takes a table of Slovenian text.
TEST(SqlDatabaseCreation, MariaDbCreatesADatabaseThatKeepsEveryLetter) {
  const auto& maria = test::MariaDbDriver();
  THdbc hdbc;
  THstmt hstmt;
  hdbc.SetDriver(maria.driver);
  hstmt.SetHdbc(&hdbc);
  TErrorLog log;
  TSqlDatabaseCreation with{hdbc, hstmt, log, maria.UserName(), maria.Password(), {}};
  const std::string name = test::UniqueName("selvane_podjetje");
  const std::string server = test::FixtureValue("SELVANE_MARIADB_HOST") +
                             ";PORT=" + test::FixtureValue("SELVANE_MARIADB_PORT");
  ASSERT_TRUE(CreateSqlDatabase(with, server, name, "", 0)) << testing::PrintToString(log.Lines());

  THdbc check;
  maria.UseDriver(check);
  check.Attributes().Clear();
  for (const std::string& line :
       {"SERVER=" + test::FixtureValue("SELVANE_MARIADB_HOST"),
        "PORT=" + test::FixtureValue("SELVANE_MARIADB_PORT"), "DATABASE=" + name})
    check.Attributes().Add(line);
  check.Connect();
  THstmt statement;
  statement.SetHdbc(&check);
  statement.SetSQL(
      "SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
      "WHERE SCHEMA_NAME = '" +
      name + "'");
  statement.Execute();
  ASSERT_TRUE(statement.FetchNext());
  EXPECT_EQ(statement.ColString(1), "utf8mb4");
  statement.Close();
  statement.SetSQL("DROP DATABASE " + name);
  statement.Execute();
  check.Disconnect();
}

struct FailureCase {
  const char* what;
  std::string database;
  std::string path;
  bool rightPassword;
  const char* inMessage;  // part of the failure's text, or empty for the driver's own
};

TEST_F(SqlDatabaseCreationTest, EachFailureIsOneLogLineNamingServerAndDatabase) {
  const std::string name = test::UniqueName("selvane_failed");
  const FailureCase cases[] = {
      // PostgreSQL places its files itself: a path given is refused, not dropped unseen.
      {"file clauses", name, "C:\\Data", true, "places the files of a database itself"},
      {"login", name, "", false, ""},
      {"name", "x; DROP DATABASE selvane", "", true, "Invalid database name"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    log_ = TErrorLog();
    busy_.clear();
    auto with = With(c.rightPassword ? test::FixtureValue("SELVANE_PG_PASSWORD") : "wrong");
    EXPECT_FALSE(CreateSqlDatabase(with, Server(), c.database, c.path, 0));
    ASSERT_EQ(log_.Lines().size(), 1u);
    const std::string head = " <-Kreiranje SQL DB->  <-Server-> " + Server() + " <-Database-> " +
                             c.database + " <-Napaka-> ";
    EXPECT_EQ(log_.Lines()[0].rfind(head, 0), 0u) << log_.Lines()[0];
    EXPECT_GT(log_.Lines()[0].size(), head.size());
    EXPECT_NE(log_.Lines()[0].find(c.inMessage), std::string::npos);
    EXPECT_EQ(log_.Lines()[0].find("wrong"), std::string::npos) << "the password is never logged";
    EXPECT_FALSE(hdbc_.Connected());
    EXPECT_EQ(busy_, (std::vector<bool>{true, false}));
  }
  Drop(name);
}

}  // namespace
}  // namespace selvane
