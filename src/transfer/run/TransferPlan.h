#pragma once

// What a run would do, found without doing it: for each ticked table the records the source
// lists, the CREATE TABLE it would run, each column's type with the rule that chose it, and
// what the destination would refuse or only take with a warning. Both ends are opened, each
// source table is opened and the destination asked whether it holds the table already;
// nothing is created, dropped or written.

#include <cstdint>
#include <string>
#include <vector>

namespace selvane {

struct TColumnPlan {
  std::string Name;
  std::string SourceType;  // the field type's name, with its size where it has one
  std::string Type;        // as the CREATE gives it
  std::string Rule;        // why that type
};

struct TTablePlan {
  std::string Name;
  std::int64_t SourceRecords = 0;
  // Empty when the statement could not be built (see Refusals).
  std::string Create;
  std::vector<TColumnPlan> Columns;
  // The destination holds a table of this name already.
  bool Exists = false;
  // What would keep the table (or records of it) from arriving, and what would arrive with a
  // warning or under another name than the source's.
  std::vector<std::string> Refusals;
  std::vector<std::string> Warnings;
};

struct TRunPlan {
  // Both ends opened; when not, their hooks have said why and there are no tables.
  bool Opened = false;
  std::string DestinationDialect;
  std::vector<TTablePlan> Tables;
};

}  // namespace selvane
