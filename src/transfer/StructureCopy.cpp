#include "transfer/StructureCopy.h"

#include <exception>
#include <vector>

#include "dataset/DataSet.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "odbc/Stmt.h"
#include "transfer/DestinationColumnTypes.h"
#include "transfer/Identifier.h"

namespace selvane {

std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                            const TDialect& dest) {
  std::vector<std::string> ordinary;
  std::vector<std::string> large;
  for (int i = 0; i < source.FieldCount(); ++i) {
    const TField& field = source.Fields(i);
    std::string column = QuoteIdentifier(field.FieldName(), dest.Identifiers) + " " +
                         ColumnTypeText(field.DataType(), field.Size(), dest);
    (IsLargeObjectColumn(field.DataType()) ? large : ordinary).push_back(std::move(column));
  }
  std::string text = "CREATE TABLE " + QuoteIdentifier(tableName, dest.Identifiers) + "(";
  bool first = true;
  for (const auto* list : {&ordinary, &large}) {
    for (const auto& column : *list) {
      if (!first) text += ", ";
      text += column;
      first = false;
    }
  }
  return text + ")" + dest.TableOptions;
}

std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                            TDatabaseKind destKind) {
  return CreateTableText(source, tableName, DialectOfKind(destKind));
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
    if (statement.hDbc() != &dest) statement.SetHdbc(&dest);
    statement.SetSQL(sql);
    statement.Execute();
    statement.Close();
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

std::string DropTableText(const std::string& tableName, const TDialect& dest) {
  return "DROP TABLE " + QuoteIdentifier(tableName, dest.Identifiers);
}

std::string DropTableText(const std::string& tableName, TDatabaseKind destKind) {
  return DropTableText(tableName, DialectOfKind(destKind));
}

std::string DdlErrorLine(const std::string& tableName, const std::string& message) {
  return " <-Tabela-> " + tableName + " <-Napaka-> '" + message + "'";
}

}  // namespace selvane
