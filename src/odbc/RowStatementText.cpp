#include "odbc/RowStatementText.h"

#include "core/Text.h"
#include "odbc/OCLError.h"

namespace selvane {

namespace {

std::string JoinQuoted(const std::vector<std::string>& names, const std::string& separator) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += separator;
    text += QuoteDatabaseName(name);
  }
  return text;
}

}  // namespace

std::string QuoteName(const std::string& name) {
  const std::string upper = UpperCase(name);
  if (upper.find(" AS ") != std::string::npos || upper.find("{FN ") != std::string::npos ||
      name.find('"') != std::string::npos)
    return name;
  if (name.find(' ') != std::string::npos || name.find('$') != std::string::npos)
    return '"' + name + '"';
  return name;
}

std::string QuoteDatabaseName(const std::string& name) {
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  bool plain = !name.empty() && letter(name.front());
  for (char c : name) plain = plain && (letter(c) || (c >= '0' && c <= '9'));
  if (plain) return name;
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string TableFromSelect(const std::string& sql) {
  std::string flat = sql;
  for (char& c : flat)
    if (c == '\r' || c == '\n') c = ' ';
  const auto from = UpperCase(flat).find(" FROM ");
  if (from == std::string::npos) return "";
  const std::string rest = Trim(flat.substr(from + 6));
  return rest.substr(0, rest.find(' '));
}

std::string KeyCondition(const std::vector<std::string>& keyNames) {
  if (keyNames.empty()) throw EQuarnelix(ocl_text::kNoPrimaryCols);
  std::string condition;
  for (const std::string& name : keyNames) condition += QuoteDatabaseName(name) + " = ? AND ";
  condition.resize(condition.size() - 5);
  return condition;
}

std::string InsertText(const std::string& table, const std::vector<std::string>& columns) {
  std::string markers;
  for (std::size_t i = 0; i < columns.size(); ++i) markers += i == 0 ? "?" : ", ?";
  return "INSERT INTO " + table + " (" + JoinQuoted(columns, ", ") + ") VALUES (" + markers + ")";
}

std::string UpdateText(const std::string& table, const std::vector<std::string>& columns,
                       const std::string& condition) {
  std::string assignments;
  for (const std::string& name : columns) assignments += QuoteDatabaseName(name) + " = ?, ";
  if (!assignments.empty()) assignments.resize(assignments.size() - 2);
  return "UPDATE " + table + " SET " + assignments + " " + condition;
}

std::string DeleteText(const std::string& table, const std::string& condition) {
  return "DELETE FROM " + table + " " + condition;
}

std::string RefreshText(const std::string& table, const std::vector<std::string>& columns,
                        const std::string& condition) {
  return "SELECT " + JoinQuoted(columns, ", ") + " FROM " + table + " " + condition;
}

std::vector<TRowParam> PassParams(const std::vector<TRowColumn>& columns, TParamPass pass,
                                  int firstParam) {
  std::vector<TRowParam> params;
  int param = firstParam;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TRowColumn& column = columns[i];
    SQLLEN size = column.Length;
    if (pass == TParamPass::Values) {
      if (column.Length == SQL_COLUMN_IGNORE) continue;
    } else {
      if (!column.Primary) continue;
      // A key always goes out as a value: an ignore mark on it cannot leave it out.
      if (column.Length < SQL_NULL_DATA) size = column.CType == SQL_C_CHAR ? SQL_NTS : 0;
    }
    params.push_back({param++, static_cast<int>(i), size});
  }
  return params;
}

}  // namespace selvane
