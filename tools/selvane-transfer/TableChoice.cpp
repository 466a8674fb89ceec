/*
 * Decides which source table names a run takes. A plain name is compared exactly and then with
 * both sides upper-cased, while a pattern goes to fnmatch with case folding. ChosenTable combines
 * the include and exclude lists for one name. ChooseTables applies that to the whole source list
 * and also collects each include or exclude entry that matched no source name at all, keeping
 * plain names apart from patterns.
 */
#include "TableChoice.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace selvane::cli {
namespace {

std::string Upper(std::string text) {
  // toupper gets an unsigned char because a negative char, as bytes above 127 are where char is
  // signed, is outside its defined range.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  // Example: "  a b \r" gives first 2 and last 4, so substr(2, 3) is "a b"; blanks inside the line
  // stay.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool IsTablePattern(const std::string& pattern) {
  return pattern.find_first_of("*?[") != std::string::npos;
}

std::string ExactTablePattern(const std::string& name) {
  // A name without *, ? or [ already matches only itself, since MatchesTable compares such
  // patterns as plain names.
  if (!IsTablePattern(name)) return name;
  std::string pattern;
  for (char c : name) {
    // Backslash is escaped too, because fnmatch reads it as an escape; ORDERS[1] becomes
    // ORDERS\[1].
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

bool MatchesTable(const std::string& pattern, const std::string& name) {
  // Equal strings match before any copying; otherwise ORDERS still matches orders.
  if (!IsTablePattern(pattern)) return pattern == name || Upper(pattern) == Upper(name);
  return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool ChosenTable(const TTableChoice& choice, const std::string& name) {
  const auto matches = [&](const std::string& pattern) { return MatchesTable(pattern, name); };
  const bool named =
      choice.everything || std::any_of(choice.include.begin(), choice.include.end(), matches);
  // An exclude wins over an include: a name both included and excluded is not chosen.
  return named && std::none_of(choice.exclude.begin(), choice.exclude.end(), matches);
}

TChosenTables ChooseTables(const TTableChoice& choice, const std::vector<std::string>& source) {
  TChosenTables chosen;
  for (const std::string& name : source)
    if (ChosenTable(choice, name)) chosen.tables.push_back(name);
  auto matchesAny = [&](const std::string& pattern) {
    return std::any_of(source.begin(), source.end(),
                       [&](const std::string& name) { return MatchesTable(pattern, name); });
  };
  for (const std::string& pattern : choice.include)
    if (!matchesAny(pattern))
      (IsTablePattern(pattern) ? chosen.unmatchedPatterns : chosen.missingNames).push_back(pattern);
  for (const std::string& pattern : choice.exclude)
    if (!matchesAny(pattern)) chosen.unmatchedPatterns.push_back(pattern);
  return chosen;
}

std::vector<std::string> ReadTableList(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("--tables-from: the file " + path + " cannot be read");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    // Only a # at the start of the trimmed line marks a comment; a # later in the line stays part
    // of the name.
    if (line.empty() || line[0] == '#') continue;
    names.push_back(line);
  }
  return names;
}

}  // namespace selvane::cli
