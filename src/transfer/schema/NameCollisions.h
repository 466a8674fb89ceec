#pragma once

// Source names that would not stay apart at the destination, found before anything is
// created. Two source tables whose names land as one (they differ only in letter case where
// the destination ignores it, or only past the length where it cuts names) would have the
// second replace or fill the first; two columns that land as one would take each other's
// values; a column whose name the destination cuts would find no column of its name and
// arrive empty.
//
// The policy is refusal, never renaming: the later of two colliding tables is refused, and a
// table with colliding columns or a column name the destination would cut is refused whole,
// each with one error-log line naming both names. The first of two tables still arrives under
// its own name. A table name the destination cuts without a collision is kept: every
// statement of the run names it the same way and the destination cuts it alike.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "transfer/dialects/Identifier.h"

namespace selvane {

class TDataSet;

// For each table of `tables` (in the run's order) whose name lands as that of an earlier one:
// why it is refused, naming both.
std::map<std::string, std::string> TableNameRefusals(const std::vector<std::string>& tables,
                                                     const TIdentifierRules& dest);

// Why the open source's columns cannot be created as they are: two fields landing as one
// column, or a field name the destination would cut; nothing when every column lands under
// its own name.
std::optional<std::string> ColumnNameRefusal(const TDataSet& source, const TIdentifierRules& dest);

}  // namespace selvane
