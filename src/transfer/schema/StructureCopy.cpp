/*
 * Builds CREATE TABLE and DROP TABLE text in a destination dialect and runs one statement on a
 * desktop or ODBC destination, returning the exception's message instead of raising it. A create
 * gathers each field's quoted name, type, possible long text type, suffix and estimated row cost
 * first. FitRow then switches the widest sized texts to their long type until the row fits the
 * dialect's limit. Only then is the text assembled, with ordinary columns before large objects,
 * and the optional key plan from TableKeys supplies the counter, the required columns, the key and
 * the counter's index.
 */
#include "transfer/schema/StructureCopy.h"

#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "dataset/DataSet.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "odbc/Stmt.h"
#include "transfer/dialects/DestinationColumnTypes.h"
#include "transfer/dialects/Identifier.h"

namespace selvane {

namespace {

// What a column costs a row where the destination counts one: a sized text its characters,
// anything else a fixed allowance above what a number, a date or a long value's pointer takes.
constexpr std::uint32_t kOtherColumnBytes = 16;

// One column's pieces, held until FitRow has decided its final type.
struct TColumnText {
  std::string Name;
  std::string Type;
  std::string Longer;  // the long text type it may become; empty when none
  std::string Suffix;  // counter and NOT NULL
  // Overwritten only for texts that have a long type; every other column costs the fixed
  // allowance.
  std::uint32_t Bytes = kOtherColumnBytes;
  bool Large = false;
};

// Gives the widest sized texts their long type until the row fits the destination's limit.
void FitRow(std::vector<TColumnText>& columns, const TColumnTypeTable& types) {
  // A RowBytes of 0 means the destination sets no row limit.
  if (types.RowBytes == 0) return;
  std::uint64_t total = 0;
  for (const TColumnText& column : columns) total += column.Bytes;
  // Each pass lengthens the widest remaining text. For example, with a limit of 8060, two texts of
  // 2500 characters at 2 bytes each (5002 bytes apiece) and one other column (16), the total is
  // 10020. The first text is switched, which subtracts 4986 and leaves 5034, so the loop stops.
  while (total > types.RowBytes) {
    TColumnText* widest = nullptr;
    for (TColumnText& column : columns)
      if (!column.Longer.empty() && (widest == nullptr || column.Bytes > widest->Bytes))
        widest = &column;
    // When no text can be lengthened, the row stays over the limit and the CREATE is tried as it
    // is.
    if (widest == nullptr) return;
    // The column now costs only the allowance, so only the difference comes off the total.
    total -= widest->Bytes - kOtherColumnBytes;
    widest->Type = widest->Longer;
    // Clearing Longer keeps the column from being picked again.
    widest->Longer.clear();
    widest->Bytes = kOtherColumnBytes;
  }
}

// A type that says NULL itself (Microsoft SQL Server's "INTEGER NULL") says NOT NULL instead.
void RequireValue(TColumnText& column) {
  constexpr std::string_view kNull = " NULL";
  // The type must be longer than " NULL" itself, so "INTEGER NULL" becomes "INTEGER" before " NOT
  // NULL" is added.
  if (column.Type.size() > kNull.size() &&
      column.Type.compare(column.Type.size() - kNull.size(), kNull.size(), kNull) == 0)
    column.Type.erase(column.Type.size() - kNull.size());
  // Appended after any counter clause, because the counter's suffix is set before the required
  // columns are applied.
  column.Suffix += " NOT NULL";
}

}  // namespace

std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                            const TDialect& dest, const TKeyPlan* keys) {
  const TColumnTypeTable& types = *dest.Types;
  std::vector<TColumnText> columns;
  for (int i = 0; i < source.FieldCount(); ++i) {
    const TField& field = source.Fields(i);
    TColumnText column;
    column.Name = QuoteIdentifier(field.FieldName(), dest.Identifiers);
    column.Type = ColumnTypeText(field.DataType(), field.Size(), types);
    column.Longer = LongerTextType(field.DataType(), field.Size(), types);
    if (!column.Longer.empty())
      column.Bytes = static_cast<std::uint32_t>(field.Size()) * types.BytesPerCharacter + 2;
    column.Large = IsLargeObjectColumn(field.DataType());
    if (keys) {
      // The counter and the required columns are matched by exact field name.
      if (field.FieldName() == keys->Counter) {
        if (!keys->CounterType.empty()) column.Type = keys->CounterType;
        column.Suffix += keys->CounterClause;
      }
      for (const std::string& required : keys->NotNull)
        if (field.FieldName() == required) RequireValue(column);
    }
    columns.push_back(std::move(column));
  }
  FitRow(columns, types);
  std::string text = "CREATE TABLE " + QuoteIdentifier(tableName, dest.Identifiers) + "(";
  bool first = true;
  // Two passes keep field order within each group while putting every large object after every
  // ordinary column.
  for (const bool large : {false, true}) {
    for (const TColumnText& column : columns) {
      if (column.Large != large) continue;
      if (!first) text += ", ";
      text += column.Name + " " + column.Type + column.Suffix;
      first = false;
    }
  }
  // A counter clause that already declares the key would clash with a second PRIMARY KEY clause.
  if (keys && !keys->PrimaryKey.empty() && !keys->CounterDeclaresKey) {
    text += ", PRIMARY KEY (";
    for (std::size_t i = 0; i < keys->PrimaryKey.size(); ++i)
      text += (i ? ", " : "") + QuoteIdentifier(keys->PrimaryKey[i], dest.Identifiers);
    text += ")";
  }
  // CounterIndex starts with ", " and goes inside the parentheses; it is empty when no index is
  // needed.
  if (keys) text += keys->CounterIndex;
  return text + ")" + dest.TableOptions;
}

std::string CreateTableText(const TDataSet& source, const std::string& tableName,
                            TDatabaseKind destKind) {
  return CreateTableText(source, tableName, DialectOfKind(destKind), nullptr);
}

std::optional<std::string> ExecuteDesktopDdl(TQuery& query, TDatabase& dest,
                                             const std::string& sql) {
  try {
    // The query is closed before it is pointed at the destination, and the database name is taken
    // afresh on every call.
    query.Close();
    query.SetDatabaseName(dest.DatabaseName());
    // Clearing first keeps an earlier statement's text from running along with this one.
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
    // The statement is rebound only when it belongs to another connection.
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
