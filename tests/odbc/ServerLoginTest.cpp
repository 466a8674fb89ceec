// Where a connection's server is and who logs in: from its connect string first, from its
// data source's profile entries for what that leaves out.

#include <gtest/gtest.h>

#include <string>

#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

TEST(ServerLoginTest, ConnectStringValuesAreFoundByKeyInAnyCaseAndUnbraced) {
  struct Case {
    std::string text, key, value;
  };
  const Case cases[] = {
      {"DSN=a;UID=sa;PWD=x;", "pwd", "x"},
      {"DSN=a;PWD={se;cr}}et};SERVER=h", "PWD", "se;cr}et"},
      {"DSN=a;PWD={se;cr}}et};SERVER=h", "server", "h"},
      {"Server = h ;Port=5433", "PORT", "5433"},
      {"DSN=a;UID=sa;", "Database", ""},
      {"DRIVER={SQL Server};DATABASE=čšž;", "database", "čšž"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConnectStringValue(c.text, c.key), c.value) << c.text << " " << c.key;
}

TEST(ServerLoginTest, TheDataSourceFillsWhatTheConnectionDoesNotSay) {
  const auto& pg = test::FindRealDriver("PostgreSQL");
  THdbc dbc;
  pg.UseDataSource(dbc);
  TServerLogin login = ServerLogin(dbc);
  EXPECT_EQ(login.Host, test::FixtureValue("SELVANE_PG_HOST"));
  EXPECT_EQ(login.Port, test::FixtureValue("SELVANE_PG_PORT"));
  EXPECT_EQ(login.Database, test::FixtureValue("SELVANE_PG_DATABASE"));
  EXPECT_EQ(login.User, test::FixtureValue("SELVANE_PG_USER"));
  EXPECT_EQ(login.Password, test::FixtureValue("SELVANE_PG_PASSWORD"));

  // Attributes of the connection come before the data source's entries.
  dbc.Attributes().Add("DATABASE=druga");
  dbc.Attributes().Add("Port=6000");
  login = ServerLogin(dbc);
  EXPECT_EQ(login.Database, "druga");
  EXPECT_EQ(login.Port, "6000");
  EXPECT_EQ(login.Host, test::FixtureValue("SELVANE_PG_HOST"));
}

}  // namespace
}  // namespace selvane
