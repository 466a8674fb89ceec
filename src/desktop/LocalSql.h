#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Variant.h"
#include "dataset/FieldType.h"

// The few statements a directory of desktop tables understands. Text is parsed into these
// values, never run as text: names and literals come out as data, so nothing in them can
// change what a statement does.
namespace selvane::localsql {

struct ColumnDef {
  std::string name;
  TFieldType type = ftUnknown;
  int size = 0;  // characters, bytes, or decimal places of a BCD column; 0 when fixed
  bool operator==(const ColumnDef&) const = default;
};

// SELECT COUNT(*) FROM table
struct SelectCount {
  std::string table;
};
// DELETE FROM table (every record)
struct DeleteAll {
  std::string table;
};
// UPDATE table SET column = literal (every record)
struct UpdateColumn {
  std::string table;
  std::string column;
  Variant value;
};
struct DropTable {
  std::string table;
};
struct CreateTable {
  std::string table;
  std::vector<ColumnDef> columns;
  // The key's columns, the table's leading ones (the table refuses others); empty for none.
  std::vector<std::string> primaryKey;
};

using Statement = std::variant<SelectCount, DeleteAll, UpdateColumn, DropTable, CreateTable>;

// Throws EDatabaseError naming what is wrong or not supported.
Statement Parse(std::string_view sql);

// The statement returns a result set (only SELECT COUNT(*) does).
inline bool HasResult(const Statement& statement) {
  return std::holds_alternative<SelectCount>(statement);
}

}  // namespace selvane::localsql
