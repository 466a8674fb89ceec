/*
 * Decides how a table or column name is written into a statement and what name the destination
 * ends up keeping. IsPlainIdentifier checks a name against the destination's character rules and
 * reserved words. QuoteIdentifier and QuoteAsSpelled first refuse empty or NUL-holding names, then
 * write the name bare or wrapped in the quote string with inner quotes doubled. LandedName folds
 * only plain names and then cuts them by bytes at a UTF-8 character start; LandedKey upper-cases
 * that result where the destination ignores case for the name's role.
 */
#include "transfer/dialects/Identifier.h"

#include "core/Exception.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/dialects/ReservedWords.h"

namespace selvane {
namespace {

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Only ASCII letters change; bytes of multibyte UTF-8 characters pass through untouched, as does
// everything under TNameFold::None.
std::string AsciiCase(std::string_view name, TNameFold fold) {
  std::string out(name);
  for (char& c : out) {
    if (fold == TNameFold::Lower && IsAsciiUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    if (fold == TNameFold::Upper && IsAsciiLower(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The first `limit` bytes or fewer, ending before a character that would not fit whole.
std::string CutAtCharacter(std::string name, std::size_t limit) {
  if (name.size() <= limit) return name;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

}  // namespace

bool IsPlainIdentifier(std::string_view name, const TIdentifierRules& rules) {
  if (name.empty()) return false;
  const bool upperOnly = rules.UpperCaseOnly;
  const char first = name.front();
  if (upperOnly ? !IsAsciiUpper(first)
                : !(IsAsciiUpper(first) || IsAsciiLower(first) || first == '_'))
    return false;
  for (const char c : name.substr(1)) {
    const bool ok =
        IsAsciiUpper(c) || IsAsciiDigit(c) || c == '_' || (upperOnly ? c == '$' : IsAsciiLower(c));
    if (!ok) return false;
  }
  // Runs last, so a name whose characters already fail returns false before the reserved-word
  // search; with no list set, no word counts as reserved.
  return !(rules.ReservedWords && IsReservedWord(*rules.ReservedWords, name));
}

namespace {

std::string Quoted(std::string_view name, const std::string& quote) {
  std::string quoted = quote;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Each occurrence of the whole quote string is doubled and skipped past, so with a double
    // quote a"b becomes "a""b".
    if (name.compare(i, quote.size(), quote) == 0) {
      quoted += quote;
      quoted += quote;
      i += quote.size() - 1;
      continue;
    }
    quoted += name[i];
  }
  return quoted + quote;
}

void CheckNamesSomething(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos)
    throw EDatabaseError("Invalid table or column name");
}

}  // namespace

std::string QuoteIdentifier(std::string_view name, const TIdentifierRules& rules) {
  CheckNamesSomething(name);
  if (IsPlainIdentifier(name, rules)) return std::string(name);
  if (rules.Quote.empty()) throw EDatabaseError("Invalid table or column name");
  return Quoted(name, rules.Quote);
}

std::string QuoteAsSpelled(std::string_view name, const TIdentifierRules& rules) {
  CheckNamesSomething(name);
  if (rules.Quote.empty()) return QuoteIdentifier(name, rules);
  return Quoted(name, rules.Quote);
}

std::string LandedName(std::string_view name, const TIdentifierRules& rules) {
  std::string landed =
      IsPlainIdentifier(name, rules) ? AsciiCase(name, rules.PlainFold) : std::string(name);
  if (rules.CutsLongNames && rules.MaxNameBytes > 0)
    landed = CutAtCharacter(std::move(landed), rules.MaxNameBytes);
  return landed;
}

std::string LandedKey(std::string_view name, const TIdentifierRules& rules, TNameRole role) {
  const bool ignoreCase =
      role == TNameRole::Table ? rules.TableNamesIgnoreCase : rules.ColumnNamesIgnoreCase;
  const std::string landed = LandedName(name, rules);
  return ignoreCase ? AsciiCase(landed, TNameFold::Upper) : landed;
}

bool IsPlainIdentifier(std::string_view name, TDatabaseKind kind) {
  return IsPlainIdentifier(name, DialectOfKind(kind).Identifiers);
}

std::string QuoteIdentifier(std::string_view name, TDatabaseKind kind) {
  return QuoteIdentifier(name, DialectOfKind(kind).Identifiers);
}

}  // namespace selvane
