#include "desktop/ParadoxCreate.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/Session.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::desktop {
namespace {

// Leader kept in the record for a memo that gives none.
constexpr int kDefaultMemoLeader = 10;

paradox::FieldDef ToParadox(const localsql::ColumnDef& column) {
  paradox::FieldDef def;
  def.name = column.name;
  def.kind = paradox::FromFieldType(column.type);
  def.size = 0;
  switch (def.kind) {
    case paradox::FieldKind::Alpha:
    case paradox::FieldKind::Bytes:
      if (column.size < 1 || column.size > 255)
        throw EDatabaseError("Invalid size " + std::to_string(column.size) + " of field " +
                             column.name + " (1 to 255)");
      def.size = column.size;
      break;
    case paradox::FieldKind::BCD:
      if (column.size < 0 || column.size > 32)
        throw EDatabaseError("Invalid number of decimals " + std::to_string(column.size) +
                             " of field " + column.name + " (0 to 32)");
      def.size = column.size;
      break;
    case paradox::FieldKind::Memo:
    case paradox::FieldKind::FmtMemo:
      def.size = column.size >= 1 && column.size <= 240 ? column.size : kDefaultMemoLeader;
      break;
    case paradox::FieldKind::Blob:
    case paradox::FieldKind::Ole:
    case paradox::FieldKind::Graphic:
      def.size = column.size >= 0 && column.size <= 240 ? column.size : 0;
      break;
    default:
      break;
  }
  return def;
}

}  // namespace

void CreateParadoxTable(const std::filesystem::path& file,
                        const std::vector<localsql::ColumnDef>& columns,
                        const std::vector<std::string>& primaryKey, std::optional<int> codePage) {
  if (Session().TableInUse(file))
    throw EDatabaseError("Table is in use: " + file.filename().string());
  if (primaryKey.size() > columns.size())
    throw EDatabaseError("The primary key names more fields than the table has");
  for (std::size_t i = 0; i < primaryKey.size(); ++i)
    if (!SameText(primaryKey[i], columns[i].name))
      throw EDatabaseError("The primary key of a Paradox table must be on its leading fields; " +
                           primaryKey[i] + " is not field " + std::to_string(i + 1));
  std::vector<paradox::FieldDef> defs;
  defs.reserve(columns.size());
  for (const auto& column : columns) defs.push_back(ToParadox(column));
  paradox::CreateOptions options;
  if (codePage) options.codePage = *codePage;
  paradox::CreateTable(file, defs, static_cast<int>(primaryKey.size()), options);
}

}  // namespace selvane::desktop
