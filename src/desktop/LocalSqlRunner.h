#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "desktop/LocalSql.h"

namespace selvane::desktop {

// Runs a statement on the Paradox tables of a directory. Returns the number of records it
// counted (SELECT COUNT(*)), deleted or changed; 0 for DROP and CREATE. A statement either
// happens whole or fails with nothing changed; its changes are in the files when it returns.
// codePage: that of the tables' text when not their headers' (the database's CODEPAGE).
std::int64_t RunLocalStatement(const localsql::Statement& statement,
                               const std::filesystem::path& directory,
                               std::optional<int> codePage = std::nullopt);

}  // namespace selvane::desktop
