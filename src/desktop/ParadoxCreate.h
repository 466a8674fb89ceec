#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/LocalSql.h"

namespace selvane::desktop {

// Creates a Paradox table, replacing an older one of that name with all its files. The
// primary key's fields must be the leading columns, as a Paradox table keeps them. A table
// the process has open is not replaced. Throws EDatabaseError; nothing changes then.
// `codePage` is the database's CODEPAGE: the new table's header names it and holds its field
// names in it, so that the table is written and read back in the code page its text is in
// (without one, the writer's own).
void CreateParadoxTable(const std::filesystem::path& file,
                        const std::vector<localsql::ColumnDef>& columns,
                        const std::vector<std::string>& primaryKey,
                        std::optional<int> codePage = std::nullopt);

}  // namespace selvane::desktop
