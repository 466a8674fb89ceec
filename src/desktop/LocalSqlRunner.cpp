#include "desktop/LocalSqlRunner.h"

#include <system_error>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/ParadoxCreate.h"
#include "desktop/ParadoxFiles.h"
#include "desktop/Session.h"
#include "desktop/SharedParadoxTable.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::desktop {
namespace {

bool Exists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

std::filesystem::path ExistingTable(const std::filesystem::path& directory,
                                    const std::string& name) {
  auto file = ParadoxTableFile(directory, name);
  if (!Exists(file)) throw EDatabaseError("Table does not exist: " + name);
  return file;
}

std::int64_t Count(const localsql::SelectCount& s, const std::filesystem::path& directory,
                   std::optional<int> codePage) {
  const auto file = ExistingTable(directory, s.table);
  if (auto open = Session().TableInUse(file)) return open->RecordCount();
  // What the blocks hold, which a copy reads, not the header's claim; nothing is decoded.
  paradox::ReadOptions options;
  options.codePage = codePage;
  paradox::TableReader reader(file, options);
  std::int64_t count = 0;
  while (reader.Skip()) ++count;
  return count;
}

std::int64_t DeleteAll(const localsql::DeleteAll& s, const std::filesystem::path& directory,
                       std::optional<int> codePage) {
  auto table = Session().AcquireTable(ExistingTable(directory, s.table), codePage);
  if (table->HasPending()) table->Flush();
  return table->Clear();
}

std::int64_t Update(const localsql::UpdateColumn& s, const std::filesystem::path& directory,
                    std::optional<int> codePage) {
  auto table = Session().AcquireTable(ExistingTable(directory, s.table), codePage);
  std::size_t column = table->Columns().size();
  for (std::size_t i = 0; i < table->Columns().size(); ++i)
    if (SameText(table->Columns()[i].name, s.column)) column = i;
  if (column == table->Columns().size())
    throw EDatabaseError("Field not found: " + s.column + " in table " + s.table);
  Variant value;
  try {
    value = ToCanonical(table->Columns()[column].type, s.value);
  } catch (const EConvertError&) {
    throw EDatabaseError("Type mismatch: " + s.value.ToString() + " cannot be stored in field " +
                         table->Columns()[column].name);
  }
  // Whatever other users had waiting is written first, so that a failure below drops only
  // this statement's changes.
  if (table->HasPending()) table->Flush();
  const std::size_t count = table->Count();
  table->SetAutoFlush(false);
  try {
    for (std::size_t i = 0; i < count; ++i) {
      Row row = table->At(i);
      row[column] = value;
      table->Update(i, row);
    }
    table->Flush();
  } catch (...) {
    table->Discard();
    table->SetAutoFlush(true);
    throw;
  }
  table->SetAutoFlush(true);
  return static_cast<std::int64_t>(count);
}

std::int64_t Drop(const localsql::DropTable& s, const std::filesystem::path& directory) {
  const auto file = ExistingTable(directory, s.table);
  if (Session().TableInUse(file)) throw EDatabaseError("Table is in use: " + s.table);
  paradox::DeleteTable(file);
  return 0;
}

std::int64_t Create(const localsql::CreateTable& s, const std::filesystem::path& directory,
                    std::optional<int> codePage) {
  const auto file = ParadoxTableFile(directory, s.table);
  if (Exists(file)) throw EDatabaseError("Table already exists: " + s.table);
  std::vector<localsql::ColumnDef> columns = s.columns;
  CreateParadoxTable(file, columns, s.primaryKey, codePage);
  return 0;
}

}  // namespace

std::int64_t RunLocalStatement(const localsql::Statement& statement,
                               const std::filesystem::path& directory,
                               std::optional<int> codePage) {
  return std::visit(
      [&](const auto& s) -> std::int64_t {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, localsql::SelectCount>)
          return Count(s, directory, codePage);
        if constexpr (std::is_same_v<T, localsql::DeleteAll>)
          return DeleteAll(s, directory, codePage);
        if constexpr (std::is_same_v<T, localsql::UpdateColumn>)
          return Update(s, directory, codePage);
        if constexpr (std::is_same_v<T, localsql::DropTable>) return Drop(s, directory);
        if constexpr (std::is_same_v<T, localsql::CreateTable>)
          return Create(s, directory, codePage);
      },
      statement);
}

}  // namespace selvane::desktop
