#pragma once

// What a destination creates of a source table's description, and the statements for it:
// the key and the required columns inside the CREATE TABLE, the indexes after the records,
// the counter's next number after the indexes. What the destination cannot declare (a key of
// several columns in a Paradox folder, a counter where the destination numbers no column)
// becomes a warning, never a silent gap.
//
// Index names are the table's name, "_", and the index's name, so that indexes of different
// tables never meet in a destination whose index names are shared by the whole database. A
// name longer than the destination allows keeps its leading bytes and ends in "_" and eight
// hexadecimal digits of a hash of the whole name: the same table and index always get the
// same name, and two long names with the same beginning still differ.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/dialects/Dialect.h"
#include "transfer/schema/TableDescription.h"

namespace selvane {

struct TPlannedIndex {
  std::string SourceName;
  std::string Name;  // as the destination gets it
  std::string Statement;
};

struct TKeyPlan {
  std::vector<std::string> PrimaryKey;
  // Every column declared NOT NULL (the key's included).
  std::vector<std::string> NotNull;
  // The column the destination numbers itself; empty for none.
  std::string Counter;
  std::string CounterClause;
  std::string CounterType;  // instead of the column's own type; empty to keep it
  // The counter's clause declares the key too (SQLite): no key after the columns.
  bool CounterDeclaresKey = false;
  // Inside the CREATE TABLE after the key: the index a counter column needs (MariaDB).
  std::string CounterIndex;
  std::int64_t CounterNext = 0;
  std::vector<TPlannedIndex> Indexes;
  // Warning texts, without the table's name.
  std::vector<std::string> Warnings;

  bool Empty() const {
    return PrimaryKey.empty() && NotNull.empty() && Counter.empty() && Indexes.empty();
  }
};

// `columns` are the table's columns as they are created, in order.
TKeyPlan PlanKeys(const TTableDescription& description, const std::string& tableName,
                  const std::vector<std::string>& columns, const TDialect& dest);

// The index name for a destination whose names have at most `limit` bytes (0: any length).
std::string IndexName(const std::string& tableName, const std::string& indexName,
                      std::size_t limit);

// The statements that let the counter continue after `highest`, the highest value the
// destination holds (0 for none), and after the source's own next number; none when the
// destination needs none.
std::vector<std::string> RestartCounterText(const TKeyPlan& plan, const std::string& tableName,
                                            std::int64_t highest, const TDialect& dest);
// The number the next insert gets after a restart.
std::int64_t NextCounterValue(const TKeyPlan& plan, std::int64_t highest);

// "SELECT MAX(<counter>) FROM <table>".
std::string HighestCounterText(const TKeyPlan& plan, const std::string& tableName,
                               const TDialect& dest);

}  // namespace selvane
