#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace selvane {

// One named entry of the engine's configuration: which driver serves it and the parameter
// lines (NAME=VALUE) that tell the driver where the data is.
struct TAliasEntry {
  std::string name;
  std::string driver;  // "STANDARD" (directory of Paradox tables) or "INTRBASE"
  TStringList params;  // in file order, without the DRIVER line
};

// Where the alias configuration is looked for. The program edge fills it from its settings
// (the variables SELVANE_ALIASES, XDG_CONFIG_HOME and HOME); the engine reads no environment.
struct TAliasLocations {
  // When not empty, the one file, which must be there.
  std::string ChosenFile;
  // The user's configuration folder; when empty, Home + "/.config".
  std::string ConfigHome;
  std::string Home;
};

// The variable a program edge reads TAliasLocations::ChosenFile from.
inline constexpr const char* kAliasFileVariable = "SELVANE_ALIASES";

// The alias configuration file, read as a whole. Format (UTF-8, one item per line):
//
//   # comment (also ';')
//   [NAME]
//   DRIVER=STANDARD
//   PATH=/srv/data/company
//   DEFAULT DRIVER=PARADOX
//
// Each [NAME] starts an alias; its DRIVER line names the driver and every other NAME=VALUE
// line is one parameter, kept in order. Alias names compare without regard to case.
class TAliasStore {
 public:
  TAliasStore() = default;

  // Parses configuration text; `origin` names it in error messages. Throws EDatabaseError
  // with the line number for anything it cannot read.
  static TAliasStore Parse(const std::string& text, const std::string& origin);
  // Reads and parses a file; a file that cannot be read is an error.
  static TAliasStore LoadFile(const std::string& path);
  // The configuration of this machine: the chosen file when there is one, otherwise the
  // user's file, otherwise the system-wide one; no file at all means no aliases.
  static TAliasStore LoadDefault(const TAliasLocations& locations);
  // Where LoadDefault looks, in order (the chosen file alone when there is one).
  static std::vector<std::string> SearchPath(const TAliasLocations& locations);

  const std::vector<TAliasEntry>& Aliases() const { return aliases_; }
  // Throws "Invalid alias name %s" when there is no such alias.
  const TAliasEntry& Find(const std::string& name) const;
  const TAliasEntry* TryFind(const std::string& name) const;

 private:
  std::vector<TAliasEntry> aliases_;
};

}  // namespace selvane
