#pragma once

// Reserved words as data, upper case. A name that is one of them is quoted wherever a
// statement is built from it.
//
// - the SQL standard's reserved words (SQL:2016), which every SQL destination may refuse
//   unquoted and which ODBC's SQL_KEYWORDS leaves out by definition;
// - Firebird 3's own, for InterBase destinations (LONG, RDB$DB_KEY, ...);
// - the desktop engine's local SQL for Paradox, which also reserves its type names (MONEY,
//   ...);
// - PostgreSQL's, SQLite's and MariaDB's own, which their drivers' SQL_KEYWORDS leave out
//   in part (SQLite's names 16 words, none of LIMIT or RETURNING).
//
// An ODBC destination adds the words its driver names (SQL_KEYWORDS).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvane {

std::span<const std::string_view> SqlStandardReservedWords();
std::span<const std::string_view> FirebirdReservedWords();
std::span<const std::string_view> ParadoxReservedWords();
std::span<const std::string_view> PostgreSqlReservedWords();
std::span<const std::string_view> SqliteReservedWords();
std::span<const std::string_view> MariaDbReservedWords();

// The lists joined, upper case, sorted and without repeats, as IsReservedWord reads them.
std::vector<std::string> JoinReservedWords(
    std::initializer_list<std::span<const std::string_view>> lists,
    const std::vector<std::string>& more = {});
// Whether `name` is in `words` (sorted upper case) without regard to ASCII letter case.
bool IsReservedWord(const std::vector<std::string>& words, std::string_view name);

}  // namespace selvane
