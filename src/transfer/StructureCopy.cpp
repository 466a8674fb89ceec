/*
 * Builds and runs the statements that give the destination a table shaped like a source data set.
 * CreateTableText turns each source field into a quoted column whose type ColumnTypeText picks for
 * the destination kind. The two Execute functions run a statement through the desktop engine's
 * query or an ODBC statement. They return the failure's message, or nothing on success, and the
 * caller decides whether to log it with DdlErrorLine.
 */
#include "transfer/StructureCopy.h"

#include <exception>
#include <vector>

#include "dataset/DataSet.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "odbc/Stmt.h"
#include "transfer/ColumnTypes.h"
#include "transfer/Identifier.h"

namespace selvane {

std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                            TDatabaseKind destKind) {
  std::vector<std::string> ordinary;
  std::vector<std::string> large;
  // Columns that IsLargeObjectColumn accepts go after all the others, and each group keeps the
  // source order: fields A, L, B with only L large give columns A, B, L.
  for (int i = 0; i < source.FieldCount(); ++i) {
    const TField& field = source.Fields(i);
    std::string column = QuoteIdentifier(field.FieldName(), destKind) + " " +
                         ColumnTypeText(field.DataType(), field.Size(), destKind);
    (IsLargeObjectColumn(field.DataType()) ? large : ordinary).push_back(std::move(column));
  }
  std::string text = "CREATE TABLE " + QuoteIdentifier(tableName, destKind) + "(";
  bool first = true;
  for (const auto* list : {&ordinary, &large}) {
    for (const auto& column : *list) {
      if (!first) text += ", ";
      text += column;
      first = false;
    }
  }
  return text + ")";
}

std::optional<std::string> ExecuteDesktopDdl(TQuery& query, TDatabase& dest,
                                             const std::string& sql) {
  try {
    query.Close();
    query.SetDatabaseName(dest.DatabaseName());
    query.SQL().Clear();
    query.SQL().Add(sql);
    query.ExecSQL();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

std::optional<std::string> ExecuteOdbcDdl(THstmt& statement, THdbc& dest, const std::string& sql) {
  try {
    // The statement is rebound only when it points at a different connection.
    if (statement.hDbc() != &dest) statement.SetHdbc(&dest);
    statement.SetSQL(sql);
    statement.Execute();
    statement.Close();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

std::string DropTableText(const std::string& tableName, TDatabaseKind destKind) {
  return "DROP TABLE " + QuoteIdentifier(tableName, destKind);
}

std::string DdlErrorLine(const std::string& tableName, const std::string& message) {
  return " <-Tabela-> " + tableName + " <-Napaka-> '" + message + "'";
}

}  // namespace selvane
