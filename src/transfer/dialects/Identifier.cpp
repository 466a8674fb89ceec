#include "transfer/dialects/Identifier.h"

#include "core/Exception.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/dialects/ReservedWords.h"

namespace selvane {
namespace {

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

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
  return !(rules.ReservedWords && IsReservedWord(*rules.ReservedWords, name));
}

namespace {

std::string Quoted(std::string_view name, const std::string& quote) {
  std::string quoted = quote;
  for (std::size_t i = 0; i < name.size(); ++i) {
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

bool IsPlainIdentifier(std::string_view name, TDatabaseKind kind) {
  return IsPlainIdentifier(name, DialectOfKind(kind).Identifiers);
}

std::string QuoteIdentifier(std::string_view name, TDatabaseKind kind) {
  return QuoteIdentifier(name, DialectOfKind(kind).Identifiers);
}

}  // namespace selvane
