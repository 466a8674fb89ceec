#pragma once

// The statement's SQL text: named parameter tokens and the counting query.

#include <optional>
#include <string>

#include "core/StringList.h"

namespace selvane {

// Turns every :name token outside a single-quoted literal into an ODBC marker "?" and
// appends its name to `names` (after clearing it); a name that occurs twice is two
// parameters. A name is the longest run of digits, ASCII letters, "_" and "@" after the
// colon. Two single quotes in a row never open or close a literal; double quotes mean
// nothing. A colon with no name after it raises EQuarnelix "Invalid parameter token in SQL
// statement.".
std::string ParseParamTokens(const std::string& sql, TStringList& names);

// The query that counts the rows of `sql`: "SELECT Count(*)" followed by the text from
// " FROM " up to " ORDER " (line breaks become blanks, case is kept). The parameters of the
// counting query are those of the original numbered FirstParam .. FirstParam + ParamCount - 1.
struct TCountQuery {
  std::string sql;  // still with its :name tokens
  int firstParam = 1;
  int paramCount = 0;
};

// Nothing when counting that way would not give the number of rows `sql` returns: no
// " FROM ", or rows that are merged, grouped or limited (DISTINCT, GROUP, HAVING, UNION, an
// aggregate in the select list, TOP, LIMIT, OFFSET, FETCH). Then the rows are counted by
// reading them.
std::optional<TCountQuery> CountQueryText(const std::string& sql);

}  // namespace selvane
