#include <gtest/gtest.h>
#include <odbcinst.h>

#include <string>
#include <vector>

#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "support/PrivateOdbcConfig.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::RealDriver;

bool Listed(TOEAdministrator& admin, const std::string& name) {
  return admin.DataSourceList().IndexOf(name) >= 0;
}

// The installer's list: each entry followed by a NUL, the whole by one more.
TEST(AdministratorTest, BuildsTheInstallerAttributeList) {
  struct Case {
    std::string dataSource, userName, password;
    std::vector<std::string> lines;
    std::string text;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"", "", "", {}, "\0"s},
      {"MSZelmora",
       "",
       "",
       {"SERVER=(Local)", "DATABASE=MSZelmora"},
       "DSN=MSZelmora\0SERVER=(Local)\0DATABASE=MSZelmora\0\0"s},
      {"baza", "sa", "tulifora", {}, "DSN=baza\0UID=sa\0PWD=tulifora\0\0"s},
      {"", "sa", "", {"Description=Ž"}, "UID=sa\0Description=Ž\0\0"s},
  };
  for (const Case& c : cases) {
    TOEAdministrator admin;
    admin.SetDataSource(c.dataSource);
    admin.SetUserName(c.userName);
    admin.SetPassword(c.password);
    for (const auto& line : c.lines) admin.Attributes().Add(line);
    EXPECT_EQ(admin.AttributeText(), c.text) << c.dataSource << c.userName;
  }
}

TEST(AdministratorTest, ChoosesTheInstallerRequestByDataSourceType) {
  struct Case {
    TDataSourceType type;
    unsigned short create, remove;
  };
  const Case cases[] = {
      {TDataSourceType::dsDefault, ODBC_ADD_DSN, ODBC_REMOVE_DEFAULT_DSN},
      {TDataSourceType::dsUser, ODBC_ADD_DSN, ODBC_REMOVE_DSN},
      {TDataSourceType::dsSystem, ODBC_ADD_SYS_DSN, ODBC_REMOVE_SYS_DSN},
  };
  for (const Case& c : cases) {
    TOEAdministrator admin;
    admin.SetDataSourceType(c.type);
    EXPECT_EQ(admin.CreateRequest(), c.create);
    EXPECT_EQ(admin.DeleteRequest(), c.remove);
  }
}

TEST(AdministratorTest, StoresTrimmedValidNamesAndKeepsTheOldNameOtherwise) {
  struct Case {
    std::string assigned, stored;
  };
  const Case cases[] = {
      {"  MSZelmora  ", "MSZelmora"},
      {"baza[1]", "MSZelmora"},  // brackets would make a profile section of their own
      {"a;b", "MSZelmora"},
      {"bad\nname", "MSZelmora"},  // the installer's check lets line breaks through
      {"012345678901234567890123456789012", "MSZelmora"},  // longer than a name may be
      {"  ", ""},
      {"Plače $ 2024", "Plače $ 2024"},
  };
  TOEAdministrator admin;
  admin.SetDataSource("MSZelmora");
  for (const Case& c : cases) {
    if (admin.DataSource().empty()) admin.SetDataSource("MSZelmora");
    admin.SetDataSource(c.assigned);
    EXPECT_EQ(admin.DataSource(), c.stored) << c.assigned;
  }
}

// The lists of the shared fixture: selvane_pg and selvane_sqlite are system data sources,
// selvane_user_sqlite a user data source.
TEST(AdministratorTest, ListsDataSourcesByTypeWithTheirDrivers) {
  test::FixtureSettings();
  TOEAdministrator admin;
  EXPECT_EQ(admin.DataSourceType(), TDataSourceType::dsDefault);
  EXPECT_TRUE(Listed(admin, "selvane_pg"));
  EXPECT_TRUE(Listed(admin, "selvane_user_sqlite"));
  EXPECT_EQ(admin.DriverOf("SELVANE_PG"), "PostgreSQL ANSI");
  EXPECT_EQ(admin.DriverOf("Selvane_MSSQL"), "SQL Server");
  EXPECT_EQ(admin.DriverOf("selvane_user_sqlite"), "SQLite3");
  EXPECT_EQ(admin.DriverOf("no_such_source"), "");

  admin.SetDataSourceType(TDataSourceType::dsSystem);
  EXPECT_TRUE(Listed(admin, "selvane_sqlite"));
  EXPECT_FALSE(Listed(admin, "selvane_user_sqlite"));
  EXPECT_EQ(admin.DriverOf("selvane_user_sqlite"), "");
  EXPECT_EQ(admin.DriverOf("selvane_sqlite"), "SQLite3");

  admin.SetDataSourceType(TDataSourceType::dsUser);
  EXPECT_TRUE(Listed(admin, "selvane_user_sqlite"));
  EXPECT_FALSE(Listed(admin, "selvane_pg"));
  EXPECT_EQ(admin.DriverOf("selvane_user_sqlite"), "SQLite3");
}

// Removing a data source that is not a system data source: DriverOf finds no driver, and the
// removal refuses before anything reaches the installer.
TEST(AdministratorTest, RemovingWithoutDriverRaisesNoDriverValueSpecified) {
  test::FixtureSettings();
  TOEAdministrator admin;
  admin.SetDataSource("selvane_user_sqlite");
  admin.SetDataSourceType(TDataSourceType::dsSystem);
  admin.SetDriver(admin.DriverOf(admin.DataSource()));
  EXPECT_EQ(admin.Driver(), "");
  try {
    admin.DeleteDataSource();
    FAIL() << "no exception";
  } catch (const EODBC&) {
    FAIL() << "raised as EODBC";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "No Driver Value Specified");
  }
  EXPECT_THROW(admin.CreateDataSource(), EQuarnelix);
  // The user data source is still there.
  admin.SetDataSourceType(TDataSourceType::dsUser);
  EXPECT_EQ(admin.DriverOf("selvane_user_sqlite"), "SQLite3");
}

// What a data source needs to reach the fixture's database through each driver, in the keys
// the drivers read from a profile.
std::vector<std::string> ProfileAttributes(const RealDriver& driver) {
  if (driver.serverBased)
    return {"Servername=" + test::FixtureValue("SELVANE_PG_HOST"),
            "Port=" + test::FixtureValue("SELVANE_PG_PORT"),
            "Database=" + test::FixtureValue("SELVANE_PG_DATABASE")};
  return {"Database=" + test::FixtureValue("SELVANE_SQLITE_DATABASE"), "Timeout=20000"};
}

class AdministratorInstallerTest : public ::testing::TestWithParam<RealDriver> {};

// The installer through the project's setup library: a system data source is added, listed
// with its driver, usable for a connection, and gone after its removal.
TEST_P(AdministratorInstallerTest, AddsAndRemovesASystemDataSource) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  const RealDriver& driver = GetParam();
  TOEAdministrator admin;
  admin.SetDataSourceType(TDataSourceType::dsSystem);
  const int listedBefore = admin.DataSourceList().Count();
  admin.SetDataSource(" Zelmora test ");
  admin.SetDriver(driver.driver);
  for (const auto& line : ProfileAttributes(driver)) admin.Attributes().Add(line);
  ASSERT_TRUE(admin.CreateDataSource());

  // Adding does not mark the lists stale.
  EXPECT_EQ(admin.DataSourceList().Count(), listedBefore);
  admin.RefreshDataSources();
  EXPECT_TRUE(Listed(admin, "Zelmora test"));
  EXPECT_EQ(admin.DriverOf("ZELMORA TEST"), driver.driver);
  admin.SetDataSourceType(TDataSourceType::dsUser);
  EXPECT_EQ(admin.DriverOf("Zelmora test"), "");

  THdbc dbc;
  dbc.SetDataSource("Zelmora test");
  dbc.SetUserName(driver.UserName());
  dbc.SetPassword(driver.Password());
  ASSERT_NO_THROW(dbc.Connect());
  dbc.Disconnect();

  admin.SetDataSourceType(TDataSourceType::dsSystem);
  admin.SetDriver(admin.DriverOf("Zelmora test"));
  ASSERT_TRUE(admin.DeleteDataSource());
  admin.RefreshDataSources();
  EXPECT_FALSE(Listed(admin, "Zelmora test"));
  EXPECT_EQ(admin.DataSourceList().Count(), listedBefore);
  // Removing it again finds nothing to remove.
  EXPECT_FALSE(admin.DeleteDataSource());
}

TEST_P(AdministratorInstallerTest, AddsAndRemovesAUserDataSource) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  const RealDriver& driver = GetParam();
  TOEAdministrator admin;
  admin.SetDataSourceType(TDataSourceType::dsUser);
  admin.SetDataSource("zelmora_user");
  admin.SetDriver(driver.driver);
  for (const auto& line : ProfileAttributes(driver)) admin.Attributes().Add(line);
  ASSERT_TRUE(admin.CreateDataSource());

  admin.SetDataSourceType(TDataSourceType::dsSystem);
  EXPECT_FALSE(Listed(admin, "zelmora_user"));
  EXPECT_EQ(admin.DriverOf("zelmora_user"), "");
  admin.SetDataSourceType(TDataSourceType::dsDefault);
  EXPECT_EQ(admin.DriverOf("zelmora_user"), driver.driver);
  // A system removal does not reach the user's data source.
  admin.SetDataSourceType(TDataSourceType::dsSystem);
  EXPECT_FALSE(admin.DeleteDataSource());
  // The default removal takes the user's data source.
  admin.SetDataSourceType(TDataSourceType::dsDefault);
  ASSERT_TRUE(admin.DeleteDataSource());
  EXPECT_EQ(admin.DriverOf("zelmora_user"), "");
}

INSTANTIATE_TEST_SUITE_P(EachDriver, AdministratorInstallerTest,
                         ::testing::ValuesIn(test::RealDrivers()), test::DriverTestName);

std::string SystemProfileText() { return test::ReadWholeFile(test::PrivateOdbcDir() / "odbc.ini"); }

// The "SQL Server" driver keeps the Setup library the fixture registered for it, as
// scripts/register-odbc-setup.sh registers it on a real machine; the data source the window's
// "Kreira DS" button asks for is added through it.
TEST(SetupLibraryTest, AddsTheWindowsDataSourceThroughTheSqlServerRegistration) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  char setup[1024] = {};
  SQLGetPrivateProfileString("SQL Server", "Setup", "", setup, sizeof setup, "odbcinst.ini");
  EXPECT_STREQ(setup, SELVANE_ODBCSETUP_LIBRARY);

  TOEAdministrator admin;
  admin.SetDataSourceType(TDataSourceType::dsSystem);
  admin.SetDataSource("MSZelmora");
  admin.SetDriver("SQL Server");
  admin.SetUserName("sa");
  admin.SetPassword("tulifora");
  admin.SetAttributes({"SERVER=(Local)", "DATABASE=MSZelmora"});
  ASSERT_TRUE(admin.CreateDataSource());

  admin.RefreshDataSources();
  EXPECT_EQ(admin.DriverOf("MSZelmora"), "SQL Server");
  char value[256] = {};
  SQLSetConfigMode(ODBC_SYSTEM_DSN);
  SQLGetPrivateProfileString("MSZelmora", "DATABASE", "", value, sizeof value, "odbc.ini");
  EXPECT_STREQ(value, "MSZelmora");
  SQLGetPrivateProfileString("MSZelmora", "UID", "", value, sizeof value, "odbc.ini");
  EXPECT_STREQ(value, "sa");
  SQLSetConfigMode(ODBC_BOTH_DSN);
  // The profile is a plain text file: the password is not written into it.
  EXPECT_EQ(SystemProfileText().find("tulifora"), std::string::npos);
}

// Requests the setup library refuses leave the profile as it was.
TEST(SetupLibraryTest, RefusesWhatWouldCorruptTheProfileOrTouchAnotherDriver) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  const std::string before = SystemProfileText();
  struct Case {
    const char* what;
    std::string driver;
    std::vector<std::string> lines;
    bool remove;
  };
  const Case cases[] = {
      {"a line break in a value", "SQLite3", {"DSN=x1", "Description=a\nb"}, false},
      {"a section header as keyword", "SQLite3", {"DSN=x2", "[ODBC]=1"}, false},
      {"an entry without '='", "SQLite3", {"DSN=x3", "Timeout"}, false},
      {"no data source name", "SQLite3", {"Database=/tmp/x.db"}, false},
      {"another driver's data source", "SQLite3", {"DSN=selvane_pg"}, true},
      {"a data source that does not exist", "SQLite3", {"DSN=not_there"}, true},
  };
  for (const Case& c : cases) {
    std::string list;
    for (const auto& line : c.lines) list += line + '\0';
    list += '\0';
    const WORD request = c.remove ? ODBC_REMOVE_SYS_DSN : ODBC_ADD_SYS_DSN;
    EXPECT_FALSE(SQLConfigDataSource(nullptr, request, c.driver.c_str(), list.c_str())) << c.what;
    DWORD code = 0;
    char message[512] = {};
    EXPECT_EQ(SQLInstallerError(1, &code, message, sizeof message, nullptr), SQL_SUCCESS) << c.what;
    EXPECT_NE(code, 0u) << c.what;
  }
  EXPECT_EQ(SystemProfileText(), before);
}

// Configuring sets the given keywords on an existing data source and keeps the others.
TEST(SetupLibraryTest, ConfiguresAnExistingDataSource) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  using namespace std::string_literals;
  ASSERT_TRUE(SQLConfigDataSource(nullptr, ODBC_ADD_SYS_DSN, "SQLite3",
                                  "DSN=cfg\0Database=/tmp/a.db\0Timeout=100\0\0"));
  ASSERT_TRUE(SQLConfigDataSource(nullptr, ODBC_CONFIG_SYS_DSN, "SQLite3",
                                  "DSN=cfg\0Timeout=200\0Description=konfiguriran\0\0"));
  SQLSetConfigMode(ODBC_SYSTEM_DSN);
  const auto value = [](const char* key) {
    char buffer[256] = {};
    SQLGetPrivateProfileString("cfg", key, "", buffer, sizeof buffer, "odbc.ini");
    return std::string(buffer);
  };
  EXPECT_EQ(value("Database"), "/tmp/a.db");
  EXPECT_EQ(value("Timeout"), "200");
  EXPECT_EQ(value("Description"), "konfiguriran");
  EXPECT_EQ(value("Driver"), "SQLite3");
  SQLSetConfigMode(ODBC_BOTH_DSN);
  // A data source that does not exist is not configured into being.
  EXPECT_FALSE(SQLConfigDataSource(nullptr, ODBC_CONFIG_SYS_DSN, "SQLite3", "DSN=nope\0A=1\0\0"));
  EXPECT_EQ(SystemProfileText().find("[nope]"), std::string::npos);
}

}  // namespace
}  // namespace selvane
