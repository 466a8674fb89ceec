#pragma once

// The PostgreSQL every ODBC benchmark runs against: the test fixture named by
// SELVANE_ODBC_FIXTURE=<dir> (tests/support/odbc-fixture.sh setup <dir>), or one of the bench's
// own, started in a temporary folder and stopped at the end.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace selvane::bench {

namespace fs = std::filesystem;

const fs::path kFixtureScript =
    fs::path(SELVANE_SOURCE_DIR) / "tests" / "support" / "odbc-fixture.sh";

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// A fixture of the bench's own unless one is named; cleaned up at the end.
class Fixture {
 public:
  Fixture() {
    if (const char* given = std::getenv("SELVANE_ODBC_FIXTURE")) {
      dir_ = given;
    } else {
      dir_ = fs::temp_directory_path() / ("selvane-bench-" + std::to_string(getpid()));
      own_ = true;
      Run("bash '" + kFixtureScript.string() + "' setup '" + dir_.string() + "' >/dev/null");
    }
    std::ifstream in(dir_ / "fixture.env");
    if (!in) throw std::runtime_error("no fixture.env in " + dir_.string());
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) values_[line.substr(0, eq)] = line.substr(eq + 1);
    }
    setenv("ODBCSYSINI", values_.at("ODBCSYSINI").c_str(), 1);
    setenv("ODBCINI", values_.at("ODBCINI").c_str(), 1);
  }
  ~Fixture() {
    if (!own_) return;
    std::system(
        ("bash '" + kFixtureScript.string() + "' cleanup '" + dir_.string() + "' >/dev/null 2>&1")
            .c_str());
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  const std::string& Value(const std::string& key) const { return values_.at(key); }

 private:
  fs::path dir_;
  bool own_ = false;
  std::map<std::string, std::string> values_;
};

}  // namespace selvane::bench
