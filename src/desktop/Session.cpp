#include "desktop/Session.h"

#include "desktop/firebird/Client.h"

#include <algorithm>
#include <system_error>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/Database.h"
#include "desktop/ParadoxFiles.h"
#include "desktop/SharedParadoxTable.h"

namespace selvane {

TSession& Session() {
  static TSession session;
  return session;
}

TSession::TSession() = default;

TSession::~TSession() {
  // Databases made for aliases go first, while the registry they leave is still whole.
  temporary_.clear();
  // The last use of the engine in the program: its threads end here, not in the exit.
  firebird::ShutdownEngine();
}

TAliasStore TSession::Aliases() const { return TAliasStore::LoadDefault(aliasLocations_); }

void TSession::GetAliasNames(TStringList& list) const {
  const TAliasStore aliases = Aliases();
  list.Clear();
  for (const auto& alias : aliases.Aliases()) list.Add(alias.name);
}

std::string TSession::GetAliasDriverName(const std::string& alias) const {
  return Aliases().Find(alias).driver;
}

void TSession::GetAliasParams(const std::string& alias, TStringList& list) const {
  list = Aliases().Find(alias).params;
}

TDatabase* TSession::FindDatabase(const std::string& name) const {
  for (auto* database : databases_)
    if (SameText(database->DatabaseName(), name)) return database;
  return nullptr;
}

void TSession::RegisterDatabase(TDatabase& database) {
  if (std::find(databases_.begin(), databases_.end(), &database) == databases_.end())
    databases_.push_back(&database);
}

void TSession::UnregisterDatabase(TDatabase& database) {
  databases_.erase(std::remove(databases_.begin(), databases_.end(), &database), databases_.end());
}

TDataLocation TSession::Locate(const std::string& databaseName) {
  if (databaseName.empty()) return {nullptr, std::filesystem::current_path(), std::nullopt};
  TDatabase* database = FindDatabase(databaseName);
  if (!database) {
    const TAliasStore aliases = Aliases();
    if (aliases.TryFind(databaseName)) {
      auto made = std::make_unique<TDatabase>();
      made->SetDatabaseName(databaseName);
      made->SetAliasName(databaseName);
      made->SetTemporary(true);
      database = made.get();
      temporary_.push_back(std::move(made));
    }
  }
  if (database) {
    database->Open();
    if (database->IsSQLBased()) return {database, {}, std::nullopt};
    return {database, database->Directory(), database->TextCodePage()};
  }
  std::error_code ec;
  if (std::filesystem::is_directory(databaseName, ec)) return {nullptr, databaseName, std::nullopt};
  if (databaseName.find('/') != std::string::npos)
    throw EDatabaseError("Directory not found: " + databaseName);
  throw EDatabaseError(Format("Invalid alias name %s", {databaseName}));
}

void TSession::GetTableNames(const std::string& databaseName, const std::string& pattern,
                             bool extensions, bool systemTables, TStringList& list) {
  if (!pattern.empty() && pattern != "*" && pattern != "*.*")
    throw EDatabaseError("Table name patterns are not supported: " + pattern);
  const TDataLocation location = Locate(databaseName);
  if (location.database) {
    location.database->GetTableNames(list, systemTables);
  } else {
    list.Clear();
    for (const auto& name : desktop::ParadoxTableNames(location.directory)) list.Add(name);
  }
  if (extensions && (!location.database || !location.database->IsSQLBased()))
    for (int i = 0; i < list.Count(); ++i) list.SetStrings(i, list.Strings(i) + ".DB");
}

std::shared_ptr<desktop::SharedParadoxTable> TSession::AcquireTable(
    const std::filesystem::path& file, std::optional<int> codePage) {
  const auto key = desktop::TableKey(file);
  if (auto existing = tables_[key].lock()) {
    if (existing->CodePage() != codePage)
      throw EDatabaseError("Table " + file.string() +
                           " is open with another code page for its text; close it first");
    return existing;
  }
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    tables_.erase(key);
    throw EDatabaseError("Table does not exist: " + file.string());
  }
  std::shared_ptr<desktop::SharedParadoxTable> table;
  try {
    table = std::make_shared<desktop::SharedParadoxTable>(file, codePage);
  } catch (...) {
    tables_.erase(key);
    throw;
  }
  tables_[key] = table;
  return table;
}

std::shared_ptr<desktop::SharedParadoxTable> TSession::TableInUse(
    const std::filesystem::path& file) const {
  auto it = tables_.find(desktop::TableKey(file));
  return it == tables_.end() ? nullptr : it->second.lock();
}

}  // namespace selvane
