#pragma once

// Which of the source's tables a run takes: --table names and patterns, --exclude patterns
// and the lines of --tables-from. A pattern is a shell pattern (fnmatch: *, ?, [...]); names
// and patterns are matched without regard to letter case, as the source kinds compare table
// names, and a plain name also exactly. A table is chosen when something names it (or
// nothing is named at all) and no --exclude pattern matches it.

#include <string>
#include <vector>

namespace selvane::cli {

struct TTableChoice {
  // Names and patterns; with `everything`, none is needed.
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  // No --table and no --tables-from: every table the source lists.
  bool everything = true;
};

// Whether `pattern` holds a wildcard.
bool IsTablePattern(const std::string& pattern);
// A table's name as a pattern that matches exactly it.
std::string ExactTablePattern(const std::string& name);
bool MatchesTable(const std::string& pattern, const std::string& name);
bool ChosenTable(const TTableChoice& choice, const std::string& name);

struct TChosenTables {
  // The source's names that were chosen, in the source's order.
  std::vector<std::string> tables;
  // Plain names of no table of the source.
  std::vector<std::string> missingNames;
  // Patterns (of --table, --tables-from, --exclude) that matched no table of the source.
  std::vector<std::string> unmatchedPatterns;
};
TChosenTables ChooseTables(const TTableChoice& choice, const std::vector<std::string>& source);

// The names and patterns of a --tables-from file: one a line, blanks around it trimmed,
// blank lines and lines starting with # passed over. Fails with std::runtime_error when the
// file cannot be read.
std::vector<std::string> ReadTableList(const std::string& path);

}  // namespace selvane::cli
