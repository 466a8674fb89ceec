#pragma once

// The real ODBC drivers the test programs run against, from the fixture that CTest starts
// (support/odbc-fixture.sh, fixture "odbc"). A behaviour suite runs once per driver:
//
//   class MyTest : public ::testing::TestWithParam<selvane::test::RealDriver> {};
//   TEST_P(MyTest, Something) { THdbc dbc; GetParam().UseDataSource(dbc); dbc.Connect(); ... }
//   INSTANTIATE_TEST_SUITE_P(EachDriver, MyTest,
//                            ::testing::ValuesIn(selvane::test::RealDrivers()),
//                            selvane::test::DriverTestName);
//
// The settings are read when a test first needs them, so that listing the tests (CTest does it
// before the fixture runs) works without the server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace selvane::test {

// KEY=VALUE lines of fixture.env; raises when the fixture is not running. Also points the
// driver manager at the fixture's configuration when the environment does not already.
inline const std::map<std::string, std::string>& FixtureSettings() {
  static const std::map<std::string, std::string> settings = [] {
    // CTest gives the tests ODBCSYSINI=<fixture>/odbc; SELVANE_ODBC_FIXTURE=<fixture> serves a
    // test program started by hand.
    std::string dir;
    if (const char* explicit_dir = std::getenv("SELVANE_ODBC_FIXTURE"))
      dir = explicit_dir;
    else if (const char* sysini = std::getenv("ODBCSYSINI"))
      dir = std::filesystem::path(sysini).parent_path().string();
    if (dir.empty())
      throw std::runtime_error(
          "no ODBC test fixture: run the ODBC tests through ctest, which starts the database "
          "server first (fixture odbc), or set SELVANE_ODBC_FIXTURE");
    std::ifstream in(std::filesystem::path(dir) / "fixture.env");
    if (!in)
      throw std::runtime_error("no ODBC test fixture in " + dir +
                               " (the setup test odbc_fixture_setup did not run or failed)");
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    values["DIR"] = dir;
    setenv("ODBCSYSINI", values["ODBCSYSINI"].c_str(), 0);
    setenv("ODBCINI", values["ODBCINI"].c_str(), 0);
    return values;
  }();
  return settings;
}

inline std::string FixtureValue(const std::string& key) {
  const auto& settings = FixtureSettings();
  const auto it = settings.find(key);
  if (it == settings.end()) throw std::runtime_error("fixture.env has no " + key);
  return it->second;
}

// A name no other test process uses at the same time (tests run in parallel against the same
// databases): prefix, process id and a counter.
inline std::string UniqueName(const std::string& prefix) {
  static std::atomic<int> counter{0};
  return prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// A path for a file of this test process, in the fixture's folder; the folder exists.
inline std::string ScratchFile(const std::string& name) {
  const auto dir = std::filesystem::path(FixtureValue("DIR")) / "files";
  std::filesystem::create_directories(dir);
  return (dir / UniqueName(name)).string();
}

struct RealDriver {
  std::string name;        // shown in test names
  std::string driver;      // driver name in odbcinst.ini
  std::string dataSource;  // system data source in odbc.ini
  std::string identity;    // DBMS name ";" driver file, as the driver reports them
  bool serverBased = false;
  // The fixture.env keys of a server's login: PREFIX_HOST, _PORT, _DATABASE, _USER, _PASSWORD.
  std::string settings = "SELVANE_PG";
  // Capabilities where the drivers differ.
  bool keysetCursor = false;
  bool describesParameters = false;  // SQLDescribeParam answers the real parameter type
  bool refusesDisconnectInTransaction = false;

  std::string UserName() const { return serverBased ? FixtureValue(settings + "_USER") : ""; }
  std::string Password() const { return serverBased ? FixtureValue(settings + "_PASSWORD") : ""; }
  // Driver-connect lines naming the same database as the data source.
  std::vector<std::string> DriverAttributes() const {
    if (serverBased)
      return {"SERVER=" + FixtureValue(settings + "_HOST"),
              "PORT=" + FixtureValue(settings + "_PORT"),
              "DATABASE=" + FixtureValue(settings + "_DATABASE")};
    return {"Database=" + FixtureValue("SELVANE_SQLITE_DATABASE"), "Timeout=20000"};
  }

  // Sets a connection (THdbc or anything with the same setters) to reach this driver by its
  // data source name, through SQLConnect.
  template <class Connection>
  void UseDataSource(Connection& dbc) const {
    FixtureSettings();
    dbc.SetDataSource(dataSource);
    dbc.SetUserName(UserName());
    dbc.SetPassword(Password());
  }
  // The same database by driver name and attribute lines, through SQLDriverConnect.
  template <class Connection>
  void UseDriver(Connection& dbc) const {
    FixtureSettings();
    dbc.SetDriver(driver);
    dbc.SetUserName(UserName());
    dbc.SetPassword(Password());
    dbc.Attributes().Clear();
    for (const std::string& line : DriverAttributes()) dbc.Attributes().Add(line);
  }
};

inline const std::vector<RealDriver>& RealDrivers() {
  static const std::vector<RealDriver> drivers = [] {
    RealDriver pg;
    pg.name = "PostgreSQL";
    pg.driver = "PostgreSQL ANSI";
    pg.dataSource = "selvane_pg";
    pg.identity = "PostgreSQL;psqlodbca.so";
    pg.serverBased = true;
    pg.keysetCursor = true;
    pg.describesParameters = true;
    RealDriver sqlite;
    sqlite.name = "SQLite";
    sqlite.driver = "SQLite3";
    sqlite.dataSource = "selvane_sqlite";
    sqlite.identity = "SQLite;sqlite3odbc.so";
    sqlite.refusesDisconnectInTransaction = true;
    return std::vector<RealDriver>{pg, sqlite};
  }();
  return drivers;
}

// The stock MariaDB 10.11 server of the fixture, through Debian's MariaDB driver. It is not
// among RealDrivers(): those suites test the ODBC layer's behaviour per driver; the transfer's
// destination tests take it from DestinationDrivers().
inline const RealDriver& MariaDbDriver() {
  static const RealDriver driver = [] {
    RealDriver maria;
    maria.name = "MariaDB";
    maria.driver = "MariaDB Unicode";
    maria.dataSource = "selvane_mariadb";
    maria.identity = "MariaDB;libmaodbc.so";
    maria.serverBased = true;
    maria.settings = "SELVANE_MARIADB";
    return maria;
  }();
  return driver;
}

// Every database the transfer writes to through ODBC in the tests.
inline const std::vector<RealDriver>& DestinationDrivers() {
  static const std::vector<RealDriver> drivers = [] {
    std::vector<RealDriver> all = RealDrivers();
    all.push_back(MariaDbDriver());
    return all;
  }();
  return drivers;
}

inline const RealDriver& FindRealDriver(const std::string& name) {
  for (const RealDriver& driver : DestinationDrivers())
    if (driver.name == name) return driver;
  throw std::runtime_error("no real driver named " + name);
}

// Keeps test names short: "... # GetParam() = PostgreSQL".
inline void PrintTo(const RealDriver& driver, std::ostream* os) { *os << driver.name; }

inline std::string DriverTestName(const ::testing::TestParamInfo<RealDriver>& info) {
  return info.param.name;
}

// A PostgreSQL server of its own for a test that must stop one (the shared server keeps
// running): same role, password and database as the shared one, on another free port.
class ScratchServer {
 public:
  ScratchServer()
      : dir_(std::filesystem::path(FixtureValue("DIR")) / "scratch" / UniqueName("pg")) {
    // The script prints the port as its last line.
    std::string out = Run("start-server");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    port_ = std::stoi(out.substr(out.rfind('\n') + 1));
  }
  ~ScratchServer() {
    try {
      Stop();
    } catch (...) {
    }
  }
  ScratchServer(const ScratchServer&) = delete;
  ScratchServer& operator=(const ScratchServer&) = delete;

  int Port() const { return port_; }
  // Stops the server at once (mode "immediate") or politely ("fast"); both end the sessions.
  void Stop(const std::string& mode = "fast") {
    if (stopped_) return;
    stopped_ = true;
    Run("stop-server", mode);
  }
  std::vector<std::string> DriverAttributes() const {
    return {"SERVER=127.0.0.1", "PORT=" + std::to_string(port_),
            "DATABASE=" + FixtureValue("SELVANE_PG_DATABASE")};
  }

 private:
  std::string Run(const std::string& command, const std::string& extra = "") const {
    const std::string line = "bash '" SELVANE_SOURCE_DIR "/tests/support/odbc-fixture.sh' " +
                             command + " '" + dir_.string() + "' " + extra + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
      char buf[512];
      while (fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
      if (pclose(pipe) != 0) throw std::runtime_error(command + " failed: " + out);
    }
    return out;
  }

  std::filesystem::path dir_;
  int port_ = 0;
  bool stopped_ = false;
};

}  // namespace selvane::test
