/*
 * Finds source names that would merge at the destination before anything is created. Tables are
 * grouped by their LandedKey; the first name seen for a key keeps it, and each later name gets a
 * refusal naming both. Columns of one open data set are checked in field order. The first cut name
 * or collision ends the check with a refusal of the whole table.
 */
#include "transfer/schema/NameCollisions.h"

#include "dataset/DataSet.h"

namespace selvane {
namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

std::map<std::string, std::string> TableNameRefusals(const std::vector<std::string>& tables,
                                                     const TIdentifierRules& dest) {
  std::map<std::string, std::string> refusals;
  std::map<std::string, std::string> firstOfKey;
  for (const std::string& table : tables) {
    const std::string key = LandedKey(table, dest, TNameRole::Table);
    // emplace leaves the earlier table in place, so `first` names the table that keeps the key.
    const auto [first, isNew] = firstOfKey.emplace(key, table);
    // A name that already has a refusal keeps its first message.
    if (isNew || refusals.count(table) != 0) continue;
    refusals[table] = "v cilju bi bila ista tabela kot " + Quoted(first->second) + " (" +
                      Quoted(LandedName(table, dest)) + "): ni prenesena";
  }
  return refusals;
}

std::optional<std::string> ColumnNameRefusal(const TDataSet& source, const TIdentifierRules& dest) {
  std::map<std::string, std::string> firstOfKey;
  for (int i = 0; i < source.FieldCount(); ++i) {
    const std::string& name = source.Fields(i).FieldName();
    const std::string landed = LandedName(name, dest);
    // The length check runs before the collision check, so a cut name is reported as cut even when
    // it also collides. A MaxNameBytes of 0 turns the check off.
    if (dest.CutsLongNames && name.size() > dest.MaxNameBytes && dest.MaxNameBytes > 0)
      return "ime stolpca " + Quoted(name) + " je daljše od " + std::to_string(dest.MaxNameBytes) +
             " bajtov, cilj bi ga skrajšal v " + Quoted(landed) + ": tabela ni prenesena";
    const auto [first, isNew] = firstOfKey.emplace(LandedKey(name, dest, TNameRole::Column), name);
    // Only the first colliding pair is reported, because the whole table is refused anyway.
    if (!isNew)
      return "stolpca " + Quoted(first->second) + " in " + Quoted(name) +
             " bi bila v cilju isti stolpec " + Quoted(landed) + ": tabela ni prenesena";
  }
  return std::nullopt;
}

}  // namespace selvane
