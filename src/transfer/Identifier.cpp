/*
 * Decides whether a table or column name can stand bare in SQL for a destination kind, and quotes
 * it otherwise. IsPlainIdentifier checks the kind's character rules first and the reserved-word
 * list last. QuoteIdentifier refuses empty or NUL-holding names, returns plain names unchanged and
 * wraps the rest in double quotes.
 */
#include "transfer/Identifier.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/Exception.h"

namespace selvane {
namespace {

// Words the destinations reserve (SQL-92 and the InterBase, SQL Server and Paradox
// dialects), which old tables often use as column names (DATE, TIME, USER, ORDER, ...).
// Sorted, upper case.
constexpr std::array kReservedWords = {
    "ACTION",     "ADD",         "ALL",      "ALTER",      "AND",       "ANY",       "AS",
    "ASC",        "AT",          "AVG",      "BEGIN",      "BETWEEN",   "BIGINT",    "BLOB",
    "BOOLEAN",    "BOTH",        "BY",       "CASCADE",    "CASE",      "CAST",      "CHAR",
    "CHARACTER",  "CHECK",       "CLOSE",    "COLLATE",    "COLUMN",    "COMMIT",    "CONNECT",
    "CONSTRAINT", "COUNT",       "CREATE",   "CROSS",      "CURRENT",   "CURSOR",    "DATABASE",
    "DATE",       "DAY",         "DEC",      "DECIMAL",    "DECLARE",   "DEFAULT",   "DELETE",
    "DESC",       "DISTINCT",    "DOUBLE",   "DROP",       "ELSE",      "END",       "ESCAPE",
    "EXCEPT",     "EXEC",        "EXECUTE",  "EXISTS",     "EXTERNAL",  "EXTRACT",   "FETCH",
    "FILE",       "FILTER",      "FLOAT",    "FOR",        "FOREIGN",   "FROM",      "FULL",
    "FUNCTION",   "GLOBAL",      "GRANT",    "GROUP",      "HAVING",    "HOUR",      "IDENTITY",
    "IN",         "INDEX",       "INNER",    "INSERT",     "INT",       "INTEGER",   "INTERSECT",
    "INTERVAL",   "INTO",        "IS",       "JOIN",       "KEY",       "LEADING",   "LEFT",
    "LEVEL",      "LIKE",        "LOWER",    "MAX",        "MERGE",     "MIN",       "MINUTE",
    "MONEY",      "MONTH",       "NATIONAL", "NATURAL",    "NCHAR",     "NO",        "NOT",
    "NULL",       "NUMERIC",     "OF",       "OFF",        "ON",        "ONLY",      "OPEN",
    "OPTION",     "OR",          "ORDER",    "OUTER",      "PASSWORD",  "PERCENT",   "PLAN",
    "POSITION",   "PRECISION",   "PRIMARY",  "PRIVILEGES", "PROCEDURE", "PUBLIC",    "REAL",
    "REFERENCES", "RIGHT",       "ROLE",     "ROLLBACK",   "ROW",       "ROWS",      "SCHEMA",
    "SECOND",     "SECTION",     "SELECT",   "SESSION",    "SET",       "SIZE",      "SMALLINT",
    "SOME",       "SUM",         "TABLE",    "THEN",       "TIME",      "TIMESTAMP", "TO",
    "TRAILING",   "TRANSACTION", "TRIGGER",  "TRIM",       "TYPE",      "UNION",     "UNIQUE",
    "UPDATE",     "UPPER",       "USER",     "USING",      "VALUE",     "VALUES",    "VARCHAR",
    "VARIABLE",   "VARYING",     "VIEW",     "WHEN",       "WHERE",     "WITH",      "WORK",
    "YEAR",
};

// Only ASCII a to z are raised, so "order" and "Order" both match ORDER; the list must stay sorted
// and upper case, or binary_search misses words.
bool IsReservedWord(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The comparator takes string_views, so the list's C strings are compared by content rather than
  // by pointer.
  return std::binary_search(kReservedWords.begin(), kReservedWords.end(), upper,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Example: "Customer_1" is plain for SQL Server and Paradox but not for InterBase, where its
// lower-case letters need quotes; "CUST$NO" is plain only for InterBase.
bool IsPlainIdentifier(std::string_view name, TDatabaseKind kind) {
  if (name.empty()) return false;
  const bool interBase = kind == dkInterBase;
  const char first = name.front();
  if (interBase ? !IsAsciiUpper(first)
                : !(IsAsciiUpper(first) || IsAsciiLower(first) || first == '_'))
    return false;
  // substr(1) skips the first character, which its stricter rule has already checked.
  for (const char c : name.substr(1)) {
    const bool ok =
        IsAsciiUpper(c) || IsAsciiDigit(c) || c == '_' || (interBase ? c == '$' : IsAsciiLower(c));
    if (!ok) return false;
  }
  // Checked last: "DATE" passes every character rule yet is not plain.
  return !IsReservedWord(name);
}

std::string QuoteIdentifier(std::string_view name, TDatabaseKind kind) {
  if (name.empty() || name.find('\0') != std::string_view::npos)
    throw EDatabaseError("Invalid table or column name");
  // For InterBase, Name is not plain and comes back quoted, keeping its letter case.
  if (IsPlainIdentifier(name, kind)) return std::string(name);
  std::string quoted = "\"";
  for (const char c : name) {
    // Each double quote inside is doubled: ab"c becomes "ab""c", still one identifier.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace selvane
