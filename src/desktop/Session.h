#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "desktop/AliasStore.h"

namespace selvane {

class TDatabase;

namespace desktop {
class SharedParadoxTable;
}

// Where a table or query named by a database name finds its data: an open database, or a
// plain directory of Paradox tables.
struct TDataLocation {
  TDatabase* database = nullptr;
  std::filesystem::path directory;  // the Paradox directory; empty for an InterBase database
  std::optional<int> codePage;  // of the text in its Paradox tables, when the database names one
};

// The engine's session: the aliases of the configuration, the databases by name, and the
// Paradox table files shared by everything the process has open. There is one, named
// "Default".
class TSession {
 public:
  TSession();
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  const std::string& SessionName() const { return name_; }

  // Every alias of the configuration, in its order.
  void GetAliasNames(TStringList& list) const;
  // "Invalid alias name %s" for an alias that does not exist.
  std::string GetAliasDriverName(const std::string& alias) const;
  void GetAliasParams(const std::string& alias, TStringList& list) const;
  // The configuration as read now from the alias locations (it is read again on every call,
  // so that changes made while the program runs are seen).
  TAliasStore Aliases() const;
  // Where the configuration is looked for; the program sets it from its settings when it
  // starts. Until then only the system-wide file is read.
  void SetAliasLocations(TAliasLocations locations) { aliasLocations_ = std::move(locations); }
  const TAliasLocations& AliasLocations() const { return aliasLocations_; }

  // Table names of a database named like a table's DatabaseName: a database's name, an
  // alias or a directory. The pattern "*" or "" lists all; extensions adds ".DB" to Paradox
  // names.
  void GetTableNames(const std::string& databaseName, const std::string& pattern, bool extensions,
                     bool systemTables, TStringList& list);

  TDatabase* FindDatabase(const std::string& name) const;
  // What a DatabaseName stands for; opens the database when it is closed, makes a database
  // for an alias that has none. An empty name gives the current directory.
  TDataLocation Locate(const std::string& databaseName);

  // ---- for the engine ----
  void RegisterDatabase(TDatabase& database);
  void UnregisterDatabase(TDatabase& database);
  // The shared object of a Paradox table file, made (reading its header) when nothing has
  // it yet. codePage: that of the table's text when not the header's; a file already open
  // with another one is refused, as its rows would be read two ways.
  std::shared_ptr<desktop::SharedParadoxTable> AcquireTable(
      const std::filesystem::path& file, std::optional<int> codePage = std::nullopt);
  // The shared object when something has the file open; nullptr otherwise.
  std::shared_ptr<desktop::SharedParadoxTable> TableInUse(const std::filesystem::path& file) const;

 private:
  std::string name_ = "Default";
  TAliasLocations aliasLocations_;
  std::vector<TDatabase*> databases_;  // not owning: a database unregisters itself
  std::vector<std::unique_ptr<TDatabase>> temporary_;
  std::map<std::filesystem::path, std::weak_ptr<desktop::SharedParadoxTable>> tables_;
};

TSession& Session();

}  // namespace selvane
