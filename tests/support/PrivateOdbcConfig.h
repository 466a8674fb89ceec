#pragma once

// A private ODBC configuration for a test that adds or removes data sources.
//
// The driver manager reads the folder of the system profile once per process, and the profile
// files of the shared fixture are read by every other test running at the same time, which
// could meet a half-written file. So such a test runs its body again in a child process of
// its own, whose ODBCSYSINI, ODBCINI and HOME point at a fresh folder holding copies of the
// fixture's files:
//
//   TEST(MyTest, AddsADataSource) {
//     if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
//     ... runs in the child ...
//   }
//
// In the copy of odbcinst.ini every driver gets the project's setup library as its Setup
// library, except "SQL Server", which keeps what the fixture registered for it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RealDrivers.h"

extern char** environ;

namespace selvane::test {

inline constexpr const char* kPrivateOdbcVariable = "SELVANE_PRIVATE_ODBC";

inline bool InPrivateOdbcConfig() { return std::getenv(kPrivateOdbcVariable) != nullptr; }

// The folder of the private configuration (in the child).
inline std::filesystem::path PrivateOdbcDir() {
  const char* dir = std::getenv(kPrivateOdbcVariable);
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

// The fixture's odbcinst.ini with `setupLibrary` as every driver's Setup library, except the
// "SQL Server" section's, which stays as registered.
inline std::string WithSetupLibrary(const std::string& odbcinst, const std::string& setupLibrary) {
  std::istringstream in(odbcinst);
  std::ostringstream out;
  bool driverSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '[') {
      const std::string section = line.substr(1, line.find(']') - 1);
      driverSection = section != "ODBC" && section != "SQL Server";
      out << line << '\n';
      if (driverSection) out << "Setup=" << setupLibrary << '\n';
      continue;
    }
    if (driverSection && line.rfind("Setup", 0) == 0) continue;
    out << line << '\n';
  }
  return out.str();
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the current test in a child process over a fresh copy of the fixture's configuration
// and reports the child's result as this test's.
inline void RerunInPrivateOdbcConfig() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();

  const std::filesystem::path fixture = FixtureValue("DIR");
  const std::filesystem::path dir = ScratchFile("odbc-config");
  std::filesystem::create_directories(dir / "home");
  {
    std::ofstream(dir / "odbcinst.ini") << WithSetupLibrary(
        ReadWholeFile(fixture / "odbc" / "odbcinst.ini"), SELVANE_ODBCSETUP_LIBRARY);
    std::ofstream(dir / "odbc.ini") << ReadWholeFile(fixture / "odbc" / "odbc.ini");
    std::ofstream(dir / "user-odbc.ini") << ReadWholeFile(fixture / "odbc" / "user-odbc.ini");
  }

  std::vector<std::string> variables = {
      std::string("ODBCSYSINI=") + dir.string(),
      std::string("ODBCINI=") + (dir / "user-odbc.ini").string(),
      std::string("HOME=") + (dir / "home").string(),
      std::string(kPrivateOdbcVariable) + "=" + dir.string(),
      std::string("SELVANE_ODBC_FIXTURE=") + fixture.string(),
  };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "ODBCSYSINI" && name != "ODBCINI" && name != "HOME" &&
        name != kPrivateOdbcVariable && name != "SELVANE_ODBC_FIXTURE" &&
        name.rfind("GTEST_", 0) != 0)
      variables.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string log = (dir / "child.log").string();
  std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filterArg = filter;
  char* argv[] = {program.data(), filterArg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0) << "could not start " << program;
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string output = ReadWholeFile(log);

  if (output.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << output;
  // A filter that matched nothing passes without testing anything.
  const bool ran = output.find("[  PASSED  ] 1 test.") != std::string::npos;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && ran) {
    std::filesystem::remove_all(dir);
    return;
  }
  ADD_FAILURE() << "in the private ODBC configuration " << dir.string() << ":\n" << output;
}

}  // namespace selvane::test
