#include "transfer/Identifier.h"

#include "core/Exception.h"

namespace selvane {
namespace {

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsPlainIdentifier(std::string_view name, TDatabaseKind kind) {
  if (name.empty()) return false;
  const bool interBase = kind == dkInterBase;
  const char first = name.front();
  if (interBase ? !IsAsciiUpper(first)
                : !(IsAsciiUpper(first) || IsAsciiLower(first) || first == '_'))
    return false;
  for (const char c : name.substr(1)) {
    const bool ok =
        IsAsciiUpper(c) || IsAsciiDigit(c) || c == '_' || (interBase ? c == '$' : IsAsciiLower(c));
    if (!ok) return false;
  }
  return true;
}

std::string QuoteIdentifier(std::string_view name, TDatabaseKind kind) {
  if (name.empty() || name.find('\0') != std::string_view::npos)
    throw EDatabaseError("Invalid table or column name");
  if (IsPlainIdentifier(name, kind)) return std::string(name);
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace selvane
