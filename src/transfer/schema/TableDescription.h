#pragma once

// What a source table declares beside its columns, as the source end reads it: the key, the
// secondary indexes, the columns that must hold a value and the column the table numbers
// itself (a counter, with the number it would give next). A destination creates what it can
// of it (TableKeys.h); the source names in Skipped what it declares but could not read.

#include <cstdint>
#include <string>
#include <vector>

namespace selvane {

struct TIndexDescription {
  std::string Name;
  std::vector<std::string> Columns;
  bool Unique = false;
  bool CaseInsensitive = false;
  bool Descending = false;
};

struct TTableDescription {
  std::vector<std::string> PrimaryKey;
  std::vector<TIndexDescription> Indexes;
  std::vector<std::string> NotNull;
  // The column the table numbers itself; empty for none.
  std::string Counter;
  // The number the source would give next; 0 when it does not say.
  std::int64_t CounterNext = 0;
  // Warnings: what the source declares and the description lacks, each "<what>: <why>".
  std::vector<std::string> Skipped;

  bool Empty() const {
    return PrimaryKey.empty() && Indexes.empty() && NotNull.empty() && Counter.empty();
  }
};

}  // namespace selvane
