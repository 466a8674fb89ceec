#include "odbc/StmtText.h"

#include <initializer_list>

#include "core/Text.h"
#include "odbc/OCLError.h"

namespace selvane {

namespace {

bool IsNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '@';
}

bool ContainsAny(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string ParseParamTokens(const std::string& sql, TStringList& names) {
  names.Clear();
  std::string out;
  out.reserve(sql.size());
  // Inside a string literal or a quoted name ("a:b", `a:b`) a colon is text. A doubled quote
  // stands for itself and leaves the quotes open.
  char quote = 0;
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (quote != 0) {
      out += c;
      ++i;
      if (c != quote) continue;
      if (i < sql.size() && sql[i] == quote) {
        out += quote;
        ++i;
      } else {
        quote = 0;
      }
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      out += c;
      ++i;
    } else if (c == ':') {
      std::size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      if (end == i + 1) throw EQuarnelix(ocl_text::kInvalidParameterToken);
      names.Add(sql.substr(i + 1, end - i - 1));
      out += '?';
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::optional<TCountQuery> CountQueryText(const std::string& sql) {
  std::string text = sql;
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  // The upper-case copy has the same length (ASCII mapping only), so positions carry over.
  std::string words = UpperCase(text);
  for (char& c : words)
    if (c == ',' || c == '(' || c == ')') c = ' ';

  const std::size_t from = words.find(" FROM ");
  if (from == std::string::npos) return std::nullopt;
  // Rows merged, grouped or cut by the query itself would be counted before that happens.
  if (ContainsAny(words, {" DISTINCT ", " HAVING ", " UNION ", " GROUP ", " TOP ", " LIMIT ",
                          " OFFSET ", " FETCH "}))
    return std::nullopt;
  // An aggregate without grouping returns one row, whatever the table holds.
  const std::string select_list = words.substr(0, from + 1);
  if (ContainsAny(select_list, {" COUNT ", " SUM ", " MIN ", " MAX ", " AVG "}))
    return std::nullopt;

  std::size_t end = text.size();
  const std::size_t order = words.find(" ORDER ", from);
  if (order != std::string::npos) end = order;

  TCountQuery query;
  const std::string kept = text.substr(from, end - from);
  query.sql = "SELECT Count(*)" + kept;
  try {
    TStringList names;
    ParseParamTokens(text.substr(0, from), names);
    query.firstParam = names.Count() + 1;
    ParseParamTokens(kept, names);
    query.paramCount = names.Count();
  } catch (const EQuarnelix&) {
    return std::nullopt;  // cut inside a literal: the parts are no SQL of their own
  }
  return query;
}

}  // namespace selvane
