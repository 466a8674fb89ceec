#pragma once

// The desktop engine's alias file for one test.

#include <filesystem>
#include <string>

#include "desktop/AliasStore.h"
#include "desktop/Session.h"
#include "support/Scratch.h"

namespace selvane::testsupport {

// Makes `file` the engine's only alias file while the object lives: for this process through
// the session, for programs it starts through SELVANE_ALIASES.
class ScopedAliasFile {
 public:
  explicit ScopedAliasFile(const std::filesystem::path& file)
      : env_(kAliasFileVariable, file.string()), previous_(Session().AliasLocations()) {
    Session().SetAliasLocations({file.string(), "", ""});
  }
  ~ScopedAliasFile() { Session().SetAliasLocations(previous_); }
  ScopedAliasFile(const ScopedAliasFile&) = delete;
  ScopedAliasFile& operator=(const ScopedAliasFile&) = delete;

 private:
  ScopedEnv env_;
  TAliasLocations previous_;
};

// The alias file written into `dir` with `text`, made the engine's while the object lives.
class ScopedAliases {
 public:
  ScopedAliases(const std::filesystem::path& dir, const std::string& text)
      : file_(Written(dir / "aliases.conf", text)), aliases_(file_) {}

 private:
  static std::filesystem::path Written(const std::filesystem::path& file, const std::string& text) {
    WriteTextFile(file, text);
    return file;
  }

  std::filesystem::path file_;
  ScopedAliasFile aliases_;
};

}  // namespace selvane::testsupport
