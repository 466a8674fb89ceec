/*
 * Turns a source table's description into a TKeyPlan for one destination dialect and builds the
 * statement texts that follow from it. PlanKeys runs the key, required columns, counter and
 * indexes in that order. Each later step reads what the earlier ones put in the plan: the required
 * columns start from the planned key, and the counter checks whether it is the planned key.
 * Whatever the dialect's TKeyRules cannot express becomes a warning. Index names are capped by a
 * byte limit with a hash suffix. Counter restarts fill the dialect's statement templates by
 * placeholder.
 */
#include "transfer/schema/TableKeys.h"

#include <algorithm>
#include <cstdio>

#include "core/Text.h"
#include "transfer/dialects/Identifier.h"

namespace selvane {
namespace {

// IndexName reserves these bytes out of the limit for the suffix.
constexpr std::size_t kHashSuffix = 9;  // "_" and eight hexadecimal digits

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string QuotedList(const std::vector<std::string>& names, const TDialect& dest) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + QuoteIdentifier(name, dest.Identifiers);
  return text;
}

// 32-bit FNV-1a. It depends only on the text's bytes, so the same table and index always hash
// alike.
std::uint32_t Fnv1a(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// The first `bytes` bytes of a UTF-8 text, cut before a character that would not fit whole.
std::string Utf8Prefix(const std::string& text, std::size_t bytes) {
  // A text that already fits is returned whole.
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void PlanKey(const TTableDescription& description, const std::vector<std::string>& columns,
             const TDialect& dest, TKeyPlan& plan) {
  const std::vector<std::string>& key = description.PrimaryKey;
  if (key.empty()) return;
  // One key column missing from the created columns drops the whole key with a warning.
  for (const std::string& column : key)
    if (!Has(columns, column)) {
      plan.Warnings.push_back("ključ (" + Joined(key) + ") ni ustvarjen: stolpca " + column +
                              " ni v tabeli");
      return;
    }
  const TKeyRules& rules = dest.Keys;
  // Covers both a destination with no keys at all and one that allows only single-column keys.
  if (!rules.PrimaryKey || (!rules.CompositeKey && key.size() > 1)) {
    plan.Warnings.push_back("ključ (" + Joined(key) + ") ni ustvarjen: " + dest.Name +
                            " pozna le ključ enega stolpca");
    return;
  }
  // Compares the key with the same number of leading table columns. Key (Id) passes on columns
  // (Id, Ime) and fails on (Ime, Id).
  if (rules.LeadingKey && !std::equal(key.begin(), key.end(), columns.begin())) {
    plan.Warnings.push_back("ključ (" + Joined(key) + ") ni ustvarjen: " + dest.Name +
                            " pozna le ključ na prvih stolpcih tabele");
    return;
  }
  plan.PrimaryKey = key;
}

void PlanNotNull(const TTableDescription& description, const std::vector<std::string>& columns,
                 const TDialect& dest, TKeyPlan& plan) {
  // Key columns are always required. Source required columns that are missing from the table are
  // dropped without a warning.
  std::vector<std::string> required = plan.PrimaryKey;
  for (const std::string& column : description.NotNull)
    if (Has(columns, column) && !Has(required, column)) required.push_back(column);
  if (dest.Keys.NotNull) {
    plan.NotNull = required;
    return;
  }
  // Only non-key required columns are warned about when the destination cannot declare NOT NULL.
  for (const std::string& column : description.NotNull)
    if (!Has(plan.PrimaryKey, column))
      plan.Warnings.push_back("stolpec " + column + " sme na cilju ostati prazen: " + dest.Name +
                              " ne pozna obveznih stolpcev");
}

void PlanCounter(const TTableDescription& description, const std::vector<std::string>& columns,
                 const TDialect& dest, TKeyPlan& plan) {
  const std::string& counter = description.Counter;
  // A counter that is absent from the created columns is dropped without a warning.
  if (counter.empty() || !Has(columns, counter)) return;
  const TKeyRules& rules = dest.Keys;
  // Here only a key made of the one integer column counts, so this relies on PlanKey having run
  // first.
  if (rules.CounterIsIntegerKey) {
    if (plan.PrimaryKey == std::vector<std::string>{counter}) {
      plan.Counter = counter;
      plan.CounterClause = rules.CounterClause;
      plan.CounterDeclaresKey = true;
      plan.CounterNext = description.CounterNext;
      return;
    }
    plan.Warnings.push_back("stolpec " + counter + " ni števec, le celo število: " + dest.Name +
                            " šteje samo ključ iz enega celoštevilskega stolpca");
    return;
  }
  // With neither a clause nor a type, the destination has no way to number the column.
  if (rules.CounterClause.empty() && rules.CounterType.empty()) {
    plan.Warnings.push_back("stolpec " + counter + " ni števec, le celo število: " + dest.Name +
                            " ga ne zna šteti");
    return;
  }
  plan.Counter = counter;
  plan.CounterClause = rules.CounterClause;
  plan.CounterType = rules.CounterType;
  plan.CounterNext = description.CounterNext;
  // Needed when the counter does not lead the key. For example, key (Leto, St) with counter St
  // adds ", KEY (St)" with St quoted in the dialect.
  if (rules.CounterNeedsIndex && (plan.PrimaryKey.empty() || plan.PrimaryKey.front() != counter))
    plan.CounterIndex = ", KEY (" + QuoteIdentifier(counter, dest.Identifiers) + ")";
}

void PlanIndexes(const TTableDescription& description, const std::string& tableName,
                 const std::vector<std::string>& columns, const TDialect& dest, TKeyPlan& plan) {
  if (description.Indexes.empty()) return;
  // A destination without indexes gets one warning per source index, and no index statements.
  if (!dest.Keys.Indexes) {
    for (const TIndexDescription& index : description.Indexes)
      plan.Warnings.push_back("indeks " + index.Name + " (" + Joined(index.Columns) +
                              ") ni ustvarjen: " + dest.Name + " ne pozna indeksov");
    return;
  }
  for (const TIndexDescription& index : description.Indexes) {
    const auto missing = std::find_if(index.Columns.begin(), index.Columns.end(),
                                      [&](const std::string& c) { return !Has(columns, c); });
    // An index with no columns is refused the same way as one naming a missing column.
    if (index.Columns.empty() || missing != index.Columns.end()) {
      plan.Warnings.push_back("indeks " + index.Name + " ni ustvarjen: stolpcev (" +
                              Joined(index.Columns) + ") ni v tabeli");
      continue;
    }
    TPlannedIndex planned;
    planned.SourceName = index.Name;
    planned.Name = IndexName(tableName, index.Name, dest.Keys.NameLimit);
    // The name differs from the plain joined name only when IndexName cut it and added the hash,
    // and that change is reported.
    if (planned.Name != tableName + "_" + index.Name)
      plan.Warnings.push_back("ime indeksa " + index.Name + " je na cilju skrajšano v " +
                              planned.Name + " (" + dest.Name + " dovoli " +
                              std::to_string(dest.Keys.NameLimit) + " bajtov)");
    // The index is still created, but as an ordinary case-sensitive one.
    if (index.CaseInsensitive)
      plan.Warnings.push_back("indeks " + index.Name +
                              " primerja besedilo ne glede na velike in male črke, na cilju "
                              "pa je navaden indeks");
    // Column names are quoted in the index's order, and the index name is quoted as it was capped.
    planned.Statement = std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX " +
                        QuoteIdentifier(planned.Name, dest.Identifiers) + " ON " +
                        QuoteIdentifier(tableName, dest.Identifiers) + " (" +
                        QuotedList(index.Columns, dest) + ")";
    plan.Indexes.push_back(std::move(planned));
  }
}

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value) {
  // The search resumes after the inserted value, so a value that itself contains the placeholder
  // is not replaced again.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace

TKeyPlan PlanKeys(const TTableDescription& description, const std::string& tableName,
                  const std::vector<std::string>& columns, const TDialect& dest) {
  TKeyPlan plan;
  // A table without columns gets an empty plan and no warnings.
  if (columns.empty()) return plan;
  PlanKey(description, columns, dest, plan);
  PlanNotNull(description, columns, dest, plan);
  PlanCounter(description, columns, dest, plan);
  PlanIndexes(description, tableName, columns, dest, plan);
  return plan;
}

std::string IndexName(const std::string& tableName, const std::string& indexName,
                      std::size_t limit) {
  const std::string full = tableName + "_" + indexName;
  // A limit of 0 means any length.
  if (limit == 0 || full.size() <= limit) return full;
  char suffix[kHashSuffix + 1];
  // For a limit of 30 and a 40-byte full name, 21 leading bytes are kept and "_" plus eight
  // hexadecimal digits are added, 30 bytes in all.
  std::snprintf(suffix, sizeof suffix, "_%08x", static_cast<unsigned>(Fnv1a(full)));
  return Utf8Prefix(full, limit - kHashSuffix) + suffix;
}

std::int64_t NextCounterValue(const TKeyPlan& plan, std::int64_t highest) {
  // At least 1, past the destination's highest value and no lower than the source's next number.
  // Highest 41 with CounterNext 100 gives 100; highest 0 with CounterNext 0 gives 1.
  return std::max({highest + 1, plan.CounterNext, std::int64_t{1}});
}

std::vector<std::string> RestartCounterText(const TKeyPlan& plan, const std::string& tableName,
                                            std::int64_t highest, const TDialect& dest) {
  std::vector<std::string> statements;
  // A plan without a counter needs no restart.
  if (plan.Counter.empty()) return statements;
  const std::int64_t next = NextCounterValue(plan, highest);
  // {name} gets the table name as an SQL string literal with single quotes doubled, so O'Brien
  // becomes 'O''Brien'.
  std::string literal = "'";
  for (const char c : tableName) literal += c == '\'' ? std::string("''") : std::string(1, c);
  literal += "'";
  // One statement per dialect template, so a dialect with no templates yields none.
  for (std::string text : dest.Keys.RestartCounter) {
    text = Replaced(text, "{table}", QuoteIdentifier(tableName, dest.Identifiers));
    text = Replaced(text, "{column}", QuoteIdentifier(plan.Counter, dest.Identifiers));
    text = Replaced(text, "{name}", literal);
    text = Replaced(text, "{next}", std::to_string(next));
    // {last} is the number just before the next one.
    statements.push_back(Replaced(text, "{last}", std::to_string(next - 1)));
  }
  return statements;
}

std::string HighestCounterText(const TKeyPlan& plan, const std::string& tableName,
                               const TDialect& dest) {
  // The MAX is NULL on an empty table.
  return "SELECT MAX(" + QuoteIdentifier(plan.Counter, dest.Identifiers) + ") FROM " +
         QuoteIdentifier(tableName, dest.Identifiers);
}

}  // namespace selvane
