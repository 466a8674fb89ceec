#include "desktop/Table.h"

#include <system_error>

#include "core/Exception.h"
#include "desktop/Database.h"
#include "desktop/FirebirdRowSource.h"
#include "desktop/ParadoxCreate.h"
#include "desktop/ParadoxFiles.h"
#include "desktop/ParadoxRowSource.h"
#include "desktop/Session.h"

namespace selvane {
namespace {

std::filesystem::path TableFile(const TDataLocation& location, const std::string& databaseName,
                                const std::string& tableName) {
  return databaseName.empty() ? desktop::ParadoxTableFile(tableName)
                              : desktop::ParadoxTableFile(location.directory, tableName);
}

}  // namespace

TTable::TTable() = default;

TTable::~TTable() { CloseQuietly(); }

void TTable::SetDatabaseName(const std::string& name) {
  if (name == databaseName_) return;
  CheckInactive();
  databaseName_ = name;
}

void TTable::SetTableName(const std::string& name) {
  if (name == tableName_) return;
  CheckInactive();
  tableName_ = name;
}

void TTable::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  CheckInactive();
  readOnly_ = readOnly;
}

std::unique_ptr<desktop::RowSource> TTable::OpenSource() {
  if (tableName_.empty()) throw EDatabaseError("Table name missing");
  const TDataLocation location = Session().Locate(databaseName_);
  // Attached first, so that a failure below lets go of the database again.
  AttachDatabase(location.database);
  if (location.database && location.database->IsSQLBased()) {
    const std::string stored = desktop::StoredTableName(*location.database, tableName_);
    return std::make_unique<desktop::FirebirdTableSource>(
        *location.database, desktop::QuoteIdentifier(stored), readOnly_);
  }
  auto table =
      Session().AcquireTable(TableFile(location, databaseName_, tableName_), location.codePage);
  return std::make_unique<desktop::ParadoxRowSource>(std::move(table), readOnly_);
}

void TTable::CreateTable() {
  CheckInactive();
  CheckTableDefinitions(FieldDefs(), IndexDefs());
  std::vector<localsql::ColumnDef> columns;
  for (const auto& def : FieldDefs())
    columns.push_back({def->Name(), def->DataType(), def->Size()});
  std::vector<std::string> key;
  for (const auto& index : IndexDefs()) {
    if (!index->Options().Contains(ixPrimary))
      throw EDatabaseError("Paradox tables are created with a primary index only; index " +
                           index->Name() + " is not one");
    key = index->FieldNames();
  }
  const TDataLocation location = Session().Locate(databaseName_);
  if (location.database && location.database->IsSQLBased())
    throw EDatabaseError(
        "Tables are created from field definitions in Paradox databases only; "
        "use CREATE TABLE on " +
        location.database->DatabaseName());
  desktop::CreateParadoxTable(TableFile(location, databaseName_, tableName_), columns, key,
                              location.codePage);
}

bool TTable::Exists() {
  const TDataLocation location = Session().Locate(databaseName_);
  if (location.database && location.database->IsSQLBased()) {
    TStringList names;
    location.database->GetTableNames(names);
    return names.IndexOf(tableName_) >= 0;
  }
  std::error_code ec;
  return std::filesystem::exists(TableFile(location, databaseName_, tableName_), ec);
}

}  // namespace selvane
