#pragma once

// Helpers shared by test programs that touch real files and the embedded Firebird engine.
// Everything they create stays inside the build folder, never in /tmp.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace selvane::testsupport {

// The folder of the running test program inside the build tree.
inline std::filesystem::path BuildFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The embedded engine keeps its lock files in FIREBIRD_LOCK. Every test process uses the
// same folder so that two processes never disagree about who holds a database; call this
// before the first database call of the process.
inline void KeepFirebirdLocksInBuildFolder() {
  const auto dir = BuildFolder() / "firebird-lock";
  std::filesystem::create_directories(dir);
  setenv("FIREBIRD_LOCK", dir.c_str(), 1);
}

// A fresh folder for one test, removed with everything in it afterwards. The process id in
// its name keeps tests that run side by side (ctest -j) apart.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    static std::atomic<int> counter{0};
    path_ = BuildFolder() / "scratch" /
            (name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& leaf) const { return (path_ / leaf).string(); }

 private:
  std::filesystem::path path_;
};

// Holds an exclusive lock on a file in the build folder while work shared between test
// processes (building a database once) is done.
class BuildLock {
 public:
  explicit BuildLock(const std::string& name) {
    const auto path = BuildFolder() / (name + ".lock");
    fd_ = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~BuildLock() {
    if (fd_ >= 0) close(fd_);
  }
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

 private:
  int fd_ = -1;
};

inline std::string FindEmployeeScript() {
  for (const char* candidate : {
           "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz",
           "/usr/share/doc/firebird3.0-examples/examples/employee.sql.gz",
           "/usr/share/doc/firebird3.0-examples/employee.sql.gz",
       })
    if (std::filesystem::exists(candidate)) return candidate;
  return {};
}

// Sets an environment variable for a scope and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline void WriteTextFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The sample employee database, built once per build folder with isql-fb from the script
// Debian ships with the Firebird examples. Returns an empty path when the script or isql-fb
// is missing. Tests copy it before use: the embedded engine lets only one process open a
// database at a time.
inline std::filesystem::path EmployeeDatabase() {
  const auto dir = BuildFolder() / "firebird";
  const auto target = dir / "employee.fdb";
  const std::string script = FindEmployeeScript();
  if (script.empty() || std::system("command -v isql-fb >/dev/null 2>&1") != 0) return {};
  KeepFirebirdLocksInBuildFolder();
  BuildLock lock("employee-build");
  if (std::filesystem::exists(target)) return target;
  const auto work = dir / ("building-" + std::to_string(getpid()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  // The script creates 'employee.fdb' in the current folder.
  const std::string command = "cd '" + work.string() + "' && gzip -dc '" + script +
                              "' | isql-fb -q -user SYSDBA >isql.log 2>&1";
  const int rc = std::system(command.c_str());
  const auto built = work / "employee.fdb";
  if (rc == 0 && std::filesystem::exists(built)) std::filesystem::rename(built, target);
  std::filesystem::remove_all(work);
  return std::filesystem::exists(target) ? target : std::filesystem::path();
}

}  // namespace selvane::testsupport
