#pragma once

// What a Paradox table declares beside its fields: the key (its leading key fields), its
// secondary indexes (the .Xnn and .XGn files beside it), and an AutoInc field with the next
// number the table would give. A companion file that cannot be read, or one whose rules are
// not read here (.VAL), is named in `skipped`, so the caller can say what did not travel.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::desktop {

struct ParadoxIndex {
  // The index's own name; a single-field index is named for its field.
  std::string name;
  std::vector<std::string> fields;
  bool caseInsensitive = false;
  bool descending = false;
};

struct ParadoxDeclarations {
  std::vector<std::string> keyFields;
  std::vector<ParadoxIndex> indexes;
  // Every AutoInc field; the header keeps one number for the table: the last it gave.
  std::vector<std::string> autoIncFields;
  std::int64_t lastAutoInc = 0;
  // "<file>: <why>" for each declaration that was not read.
  std::vector<std::string> skipped;
};

// Reads the declarations of the table file `dbFile`; codePage as for reading its records.
// Fails with EDatabaseError only when the table's own header cannot be read.
ParadoxDeclarations ReadParadoxDeclarations(const std::filesystem::path& dbFile,
                                            std::optional<int> codePage);

}  // namespace selvane::desktop
