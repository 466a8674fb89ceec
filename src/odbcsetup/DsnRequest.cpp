#include "DsnRequest.h"

#include <odbcinst.h>

#include <algorithm>
#include <cstring>

namespace selvane::odbcsetup {
namespace {

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

bool HasControl(std::string_view text) { return std::any_of(text.begin(), text.end(), IsControl); }

std::string Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
           return up(x) == up(y);
         });
}

// A keyword becomes the left side of a profile line: it must not be read back as a section
// header, a comment or a different keyword.
bool IsValidKey(std::string_view key) {
  if (key.empty() || HasControl(key)) return false;
  if (key.front() == '#' || key.front() == ';') return false;
  return key.find_first_of("[]=") == std::string_view::npos;
}

std::optional<TSetupError> AddEntry(std::string_view entry, TDsnRequest& out) {
  const auto eq = entry.find('=');
  if (eq == std::string_view::npos)
    return TSetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE,
                       "attribute without '=': " + std::string(entry)};
  const std::string key = Trim(entry.substr(0, eq));
  const std::string value = Trim(entry.substr(eq + 1));
  if (!IsValidKey(key))
    return TSetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE, "invalid keyword: " + key};
  if (HasControl(value))
    return TSetupError{ODBC_ERROR_INVALID_KEYWORD_VALUE,
                       "control character in the value of " + key};
  if (SameKey(key, "DSN")) {
    if (!IsValidDsnName(value))
      return TSetupError{ODBC_ERROR_INVALID_DSN, "invalid data source name: " + value};
    out.Name = value;
    return std::nullopt;
  }
  if (SameKey(key, "DRIVER") || SameKey(key, "PWD") || SameKey(key, "PASSWORD"))
    return std::nullopt;
  const auto same = std::find_if(out.Entries.begin(), out.Entries.end(),
                                 [&](const TDsnEntry& e) { return SameKey(e.Key, key); });
  if (same != out.Entries.end())
    same->Value = value;
  else
    out.Entries.push_back({key, value});
  return std::nullopt;
}

}  // namespace

bool IsValidDsnName(std::string_view name) {
  if (name.empty() || HasControl(name)) return false;
  return SQLValidDSN(std::string(name).c_str()) != 0;
}

std::optional<TSetupError> ParseAttributeList(const char* list, TDsnRequest& out) {
  if (list == nullptr) return std::nullopt;
  for (const char* p = list; *p != '\0'; p += std::strlen(p) + 1)
    if (auto error = AddEntry(p, out)) return error;
  return std::nullopt;
}

std::optional<TSetupError> ParseAttributeLines(std::string_view lines, TDsnRequest& out) {
  std::size_t start = 0;
  while (start <= lines.size()) {
    auto end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!Trim(line).empty())
      if (auto error = AddEntry(line, out)) return error;
    start = end + 1;
  }
  return std::nullopt;
}

std::string AttributeLines(const TDsnRequest& request) {
  std::string text;
  for (const TDsnEntry& entry : request.Entries) text += entry.Key + "=" + entry.Value + "\n";
  return text;
}

}  // namespace selvane::odbcsetup
