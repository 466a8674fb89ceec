#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/LocalSql.h"

namespace selvane::desktop {

// Creates a Paradox table, replacing an older one of that name with all its files. The
// primary key's fields must be the leading columns, as a Paradox table keeps them. A table
// the process has open is not replaced. Throws EDatabaseError; nothing changes then.
void CreateParadoxTable(const std::filesystem::path& file,
                        const std::vector<localsql::ColumnDef>& columns,
                        const std::vector<std::string>& primaryKey);

}  // namespace selvane::desktop
