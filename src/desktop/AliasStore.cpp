#include "desktop/AliasStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane {
namespace {

constexpr const char* kFileName = "selvane/aliases.conf";

[[noreturn]] void Fail(const std::string& origin, int line, const std::string& what) {
  throw EDatabaseError(origin + ", line " + std::to_string(line) + ": " + what);
}

}  // namespace

TAliasStore TAliasStore::Parse(const std::string& text, const std::string& origin) {
  TAliasStore store;
  TStringList lines;
  lines.SetText(text);
  TAliasEntry* current = nullptr;  // points into store.aliases_, never kept past a push_back
  bool driverSeen = false;
  auto finish = [&](int line) {
    if (current && !driverSeen)
      Fail(origin, line, "alias " + current->name + " has no DRIVER line");
  };
  for (int i = 0; i < lines.Count(); ++i) {
    const int lineNo = i + 1;
    std::string line = Trim(lines.Strings(i));
    if (i == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = Trim(line.substr(3));
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') Fail(origin, lineNo, "a section header must end with ']'");
      std::string name = Trim(line.substr(1, line.size() - 2));
      if (name.empty()) Fail(origin, lineNo, "empty alias name");
      if (store.TryFind(name)) Fail(origin, lineNo, "alias " + name + " is defined twice");
      finish(lineNo);
      store.aliases_.push_back(TAliasEntry{name, {}, {}});
      current = &store.aliases_.back();
      driverSeen = false;
      continue;
    }
    if (!current) Fail(origin, lineNo, "a line outside any [alias] section");
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) Fail(origin, lineNo, "expected NAME=VALUE");
    if (SameText(TrimRight(line.substr(0, eq)), "DRIVER")) {
      if (driverSeen) Fail(origin, lineNo, "alias " + current->name + " has two DRIVER lines");
      current->driver = Trim(line.substr(eq + 1));
      driverSeen = true;
    } else {
      current->params.Add(line);
    }
  }
  finish(lines.Count());
  return store;
}

TAliasStore TAliasStore::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EDatabaseError("Cannot read the alias file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EDatabaseError("Cannot read the alias file " + path);
  return Parse(text.str(), path);
}

std::vector<std::string> TAliasStore::SearchPath(const TAliasLocations& locations) {
  if (!locations.ChosenFile.empty()) return {locations.ChosenFile};
  std::vector<std::string> paths;
  std::string configHome = locations.ConfigHome;
  if (configHome.empty() && !locations.Home.empty()) configHome = locations.Home + "/.config";
  if (!configHome.empty()) paths.push_back(configHome + "/" + kFileName);
  paths.push_back(std::string("/etc/") + kFileName);
  return paths;
}

TAliasStore TAliasStore::LoadDefault(const TAliasLocations& locations) {
  // A named file must be there.
  if (!locations.ChosenFile.empty()) return LoadFile(locations.ChosenFile);
  for (const auto& path : SearchPath(locations)) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return LoadFile(path);
  }
  return {};
}

const TAliasEntry* TAliasStore::TryFind(const std::string& name) const {
  for (const auto& alias : aliases_)
    if (SameText(alias.name, name)) return &alias;
  return nullptr;
}

const TAliasEntry& TAliasStore::Find(const std::string& name) const {
  if (const auto* alias = TryFind(name)) return *alias;
  throw EDatabaseError(Format("Invalid alias name %s", {name}));
}

}  // namespace selvane
