#include <algorithm>
#include <array>
#include <cstring>

#include "odbc/Dbc.h"
#include "odbc/OCLError.h"

namespace selvane {

namespace {

std::string Trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  return text.substr(first);
}

// A character column of the current row; empty for NULL or a failing call.
std::string TextColumn(SQLHSTMT statement, SQLUSMALLINT column) {
  std::array<char, 512> buffer{};
  SQLLEN length = 0;
  const SQLRETURN rc =
      SQLGetData(statement, column, SQL_C_CHAR, buffer.data(), buffer.size(), &length);
  if (!IsSuccess(rc) || length == SQL_NULL_DATA) return {};
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::int64_t IntegerColumn(SQLHSTMT statement, SQLUSMALLINT column) {
  SQLBIGINT value = 0;
  SQLLEN length = 0;
  const SQLRETURN rc = SQLGetData(statement, column, SQL_C_SBIGINT, &value, sizeof value, &length);
  if (!IsSuccess(rc) || length == SQL_NULL_DATA) return 0;
  return value;
}

}  // namespace

std::string THdbc::DbmsName() { return InfoString(SQL_DBMS_NAME); }

std::string THdbc::IdentifierQuoteChar() { return InfoString(SQL_IDENTIFIER_QUOTE_CHAR); }

std::string THdbc::ServerName() { return InfoString(SQL_SERVER_NAME); }

std::string THdbc::DatabaseName() { return InfoString(SQL_DATABASE_NAME); }

std::vector<std::string> THdbc::Keywords() {
  std::vector<std::string> words;
  const std::string list = InfoString(SQL_KEYWORDS);
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    std::string word = Trimmed(list.substr(start, comma - start));
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (!word.empty()) words.push_back(std::move(word));
    start = comma + 1;
  }
  return words;
}

std::vector<TDriverType> THdbc::TypesOf(SQLSMALLINT sqlType) {
  Connect();
  std::vector<TDriverType> types;
  StmtHandle statement;
  if (!IsSuccess(statement.Allocate(handle_.Get()))) return types;
  if (IsSuccess(SQLGetTypeInfo(statement.Get(), sqlType))) {
    // Columns 1 TYPE_NAME, 3 COLUMN_SIZE, 6 CREATE_PARAMS of the ODBC type-info result.
    while (IsSuccess(SQLFetch(statement.Get()))) {
      TDriverType type;
      type.TypeName = Trimmed(TextColumn(statement.Get(), 1));
      type.ColumnSize = IntegerColumn(statement.Get(), 3);
      type.CreateParams = Trimmed(TextColumn(statement.Get(), 6));
      if (!type.TypeName.empty()) types.push_back(std::move(type));
    }
    SQLCloseCursor(statement.Get());
  }
  statement.Free();
  return types;
}

}  // namespace selvane
