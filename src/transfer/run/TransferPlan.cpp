/*
 * Builds a dry-run plan of a transfer without copying anything. PlanDatabase opens both ends once
 * and walks the status table's ticked rows. For each row, PlanTable opens the source table, builds
 * the destination CREATE and derives each column's type and the rule behind it. PlanTable also
 * checks name lengths, reserved words and names that differ only in letter case, then probes
 * whether the destination already holds the table. Problems that stop a table go into Refusals,
 * and notes that do not stop it go into Warnings. PlanTable relies on the ends opened by
 * PlanDatabase.
 */
#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "core/Text.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "desktop/Table.h"
#include "transfer/common/StatusTable.h"
#include "transfer/dialects/DestinationColumnTypes.h"
#include "transfer/dialects/ReservedWords.h"
#include "transfer/run/TransferRun.h"

namespace selvane {
namespace {

// The longest table or column name each destination keeps: PostgreSQL and InterBase count
// bytes of UTF-8, the others characters.
struct TNameLimit {
  std::size_t Longest = 0;
  bool Bytes = false;
};
// A dialect missing from this map gets no length check, because checkName skips the test when find
// returns end().
const std::map<TDialectKind, TNameLimit> kNameLimits = {
    {TDialectKind::MsSql, {128, false}},
    {TDialectKind::PostgreSql, {63, true}},
    {TDialectKind::MariaDb, {64, false}},
    {TDialectKind::InterBase, {31, true}},
};

// In character mode every byte that is not a UTF-8 continuation byte (10xxxxxx) is counted. For
// example, "Čas" is 4 bytes but counts as 3, since Č takes two bytes.
std::size_t Length(const std::string& text, bool bytes) {
  if (bytes) return text.size();
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The type the CREATE gives a column: the text after "name " up to the comma or parenthesis
// that closes it at depth zero.
std::string TypeInCreate(const std::string& create, const std::string& quotedName) {
  // A match is taken only where the name is preceded by "(" or a space. From "(\"A\" VARCHAR(10),
  // \"B\" INTEGER)", the call for "A" returns "VARCHAR(10)": the inner ")" only lowers the depth
  // back to 0, and the comma that follows ends the type.
  for (std::size_t at = create.find(quotedName + " "); at != std::string::npos;
       at = create.find(quotedName + " ", at + 1)) {
    // The name starts a column: after "(" or ", ".
    if (at == 0 || (create[at - 1] != '(' && create[at - 1] != ' ')) continue;
    const std::size_t start = at + quotedName.size() + 1;
    int depth = 0;
    for (std::size_t i = start; i < create.size(); ++i) {
      if (create[i] == '(') ++depth;
      if ((create[i] == ',' || create[i] == ')') && depth == 0)
        return create.substr(start, i - start);
      if (create[i] == ')') --depth;
    }
  }
  // Empty when no column of that name is found, and PlanTable then falls back to the type table's
  // choice.
  return {};
}

std::string SourceTypeText(const TField& field) {
  std::string text = FieldTypeName(field.DataType());
  if (field.Size() > 0) text += "(" + std::to_string(field.Size()) + ")";
  return text;
}

}  // namespace

TTablePlan TTransferRun::PlanTable(const std::string& tableName) {
  TTablePlan plan;
  plan.Name = tableName;
  const TDialect& dialect = dest_->Dialect();
  const auto limit = kNameLimits.find(dialect.Kind);
  auto checkName = [&](const std::string& name, const std::string& what) {
    if (limit != kNameLimits.end() && Length(name, limit->second.Bytes) > limit->second.Longest)
      plan.Refusals.push_back(
          what + " " + name + " is longer than the " + std::to_string(limit->second.Longest) +
          (limit->second.Bytes ? " bytes " : " characters ") + dialect.Name + " keeps");
    if (dialect.Identifiers.ReservedWords &&
        IsReservedWord(*dialect.Identifiers.ReservedWords, name))
      plan.Warnings.push_back(what + " " + name + " is a reserved word of " + dialect.Name +
                              "; it goes quoted");
  };
  checkName(tableName, "the table name");

  try {
    TDataSet& source = source_->OpenTable(tableName);
    plan.Create = dest_->CreateTableText(source, tableName);
    std::map<std::string, std::string> seen;  // upper-case name -> the first field's name
    for (int i = 0; i < source.FieldCount(); ++i) {
      const TField& field = source.Fields(i);
      TColumnPlan column;
      column.Name = field.FieldName();
      column.SourceType = SourceTypeText(field);
      const std::string chosen = ColumnTypeText(field.DataType(), field.Size(), *dialect.Types);
      column.Rule = dialect.Name + " type table, " +
                    ColumnTypeRule(field.DataType(), field.Size(), *dialect.Types);
      // The type is read back from the CREATE actually built, so the plan shows what the
      // destination would really get rather than the type table's first choice.
      column.Type = TypeInCreate(plan.Create, QuoteIdentifier(column.Name, dialect.Identifiers));
      if (column.Type.empty()) column.Type = chosen;
      // The type table's choice and the CREATE's type differ here. The rule records why, so the
      // report explains the change.
      if (column.Type != chosen)
        column.Rule += "; the row passes the " + std::to_string(dialect.Types->RowBytes) +
                       " bytes a row may take, so this column takes its long text type";
      checkName(column.Name, "the column name");
      // Keyed by upper-case name: with fields "Id" then "ID", the second is refused with a message
      // naming both.
      const auto [first, added] = seen.emplace(UpperCase(column.Name), column.Name);
      if (!added)
        plan.Refusals.push_back("the columns " + first->second + " and " + column.Name +
                                " differ only in letter case; the destination takes one name "
                                "once");
      plan.Columns.push_back(std::move(column));
    }
  } catch (const std::exception& e) {
    // Any failure while opening the table, building the CREATE or reading fields becomes a single
    // refusal. Columns already planned stay in the plan.
    plan.Refusals.push_back(std::string("the table cannot be read or its CREATE built: ") +
                            e.what());
  }
  // Runs after a failure too, so the next table starts with the source closed.
  source_->CloseTable();

  // Whether the destination holds the table already: it is there when it can be read.
  try {
    // Existence is judged only by whether ReadBack throws, so any failure to read the table counts
    // as absence.
    dest_->ReadBack(tableName);
    plan.Exists = true;
  } catch (const std::exception&) {
  }
  dest_->CloseReadBack();
  // The else-if order decides overlapping options: with both drop and append set, only the drop
  // warning is given. An existing table with VerifyOnly alone adds nothing.
  if (plan.Exists && !options_.DropExisting && !options_.AppendToExisting && !options_.VerifyOnly)
    plan.Refusals.push_back(
        "the destination holds a table of this name already; without --drop or --append its "
        "CREATE is refused and nothing is copied");
  else if (plan.Exists && options_.DropExisting)
    plan.Warnings.push_back("the destination's table of this name is dropped and made anew");
  else if (plan.Exists && options_.AppendToExisting)
    plan.Warnings.push_back("the records are added to the destination's table of this name");
  else if (!plan.Exists && options_.VerifyOnly)
    plan.Refusals.push_back("the destination holds no table of this name to compare");
  return plan;
}

TRunPlan TTransferRun::PlanDatabase() {
  TRunPlan plan;
  // When the ends do not open, the plan returns with Opened false and no tables.
  if (!OpenEnds(TTransferMode::tmSingle)) return plan;
  // The guard closes the ends on every exit, including an exception thrown by PlanTable.
  struct CloseAtEnd {
    TTransferRun& run;
    ~CloseAtEnd() { run.CloseEnds(); }
  } closeAtEnd{*this};
  plan.Opened = true;
  plan.DestinationDialect = dest_->Dialect().Name;
  TTable& status = objects_.StatusTable;
  std::map<std::string, std::string> seen;
  for (status.First(); !status.Eof(); status.Next()) {
    if (status.FieldByName(kStatusTransferField).AsString() != kTransferYes) continue;
    TTablePlan table = PlanTable(status.FieldByName(kStatusTableNameField).AsString());
    // A null record count is planned as 0 source records.
    table.SourceRecords = status.FieldByName(kStatusRecordCountField).IsNull()
                              ? 0
                              : status.FieldByName(kStatusRecordCountField).AsInteger();
    // Compares across tables: a later ticked table whose name matches an earlier one apart from
    // letter case is refused, naming the first.
    const auto [first, added] = seen.emplace(UpperCase(table.Name), table.Name);
    if (!added)
      table.Refusals.push_back("its name differs from the table " + first->second +
                               " only in letter case; the destination takes one name once");
    plan.Tables.push_back(std::move(table));
  }
  return plan;
}

}  // namespace selvane
