/*
 * Keeps the status table that lists each table of a run, with its record count and how many were
 * copied. PrepareStatusTable is the entry point: an open table is emptied, and a closed one is
 * created in the temporary directory and opened. Emptying and the bulk Transfer update run as SQL
 * through RunOnStatusTable, which points the query at the table's directory. AppendStatusRow then
 * adds one row per table.
 */
#include "transfer/common/StatusTable.h"

#include <filesystem>
#include <system_error>

#include "core/Exception.h"
#include "dataset/Field.h"
#include "desktop/Query.h"
#include "desktop/Table.h"

namespace selvane {
namespace {

constexpr const char* kCountFormat = "#,###,###,##0";

// The table is named by its file path, so that making it needs nothing of the engine's
// configuration; its statements run in the directory that path names.
std::string DirectoryOf(const TTable& table) {
  // CreateStatusTable clears DatabaseName and puts the full path into TableName, so the directory
  // is then that path's parent.
  if (!table.DatabaseName().empty()) return table.DatabaseName();
  return std::filesystem::path(table.TableName()).parent_path().string();
}

void RunOnStatusTable(TTable& table, TQuery& query, const std::string& statement) {
  query.Close();
  query.SetDatabaseName(DirectoryOf(table));
  query.SQL().Clear();
  query.SQL().Add(statement);
  query.ExecSQL();
  // Refreshing lets an open table show the rows the statement deleted or changed.
  if (table.Active()) table.Refresh();
}

}  // namespace

const std::array<TStatusColumn, 5>& StatusColumns() {
  // Display order puts the number column first, unlike the storage order in DefineStatusTable;
  // only the Prenos column has its flag set.
  static constexpr std::array<TStatusColumn, 5> kColumns = {{
      {kStatusNoField, "Zap", 4, "###0", false},
      {kStatusTransferField, "Prenos", 1, "", true},
      {kStatusTableNameField, "Tabela", 40, "", false},
      {kStatusRecordCountField, "Zapisov", 13, kCountFormat, false},
      {kStatusRecordTransferedField, "Prepisanih", 13, kCountFormat, false},
  }};
  return kColumns;
}

std::string StatusTableDirectory() {
  std::error_code error;
  // The error_code overloads keep a missing temporary directory from throwing filesystem_error, so
  // it is reported through the message below instead.
  std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (error || !std::filesystem::is_directory(directory, error))
    throw Exception(Format("Začasna mapa '%s' ne obstaja.", {directory.string()}));
  std::string text = directory.string();
  // The trailing slash lets callers append a file name directly.
  if (text.back() != '/') text += '/';
  return text;
}

void DefineStatusTable(TTable& table) {
  table.FieldDefs().Clear();
  table.IndexDefs().Clear();
  table.FieldDefs().Add(kStatusTableNameField, ftString, 80);
  table.FieldDefs().Add(kStatusTransferField, ftString, 1);
  table.FieldDefs().Add(kStatusNoField, ftInteger);
  table.FieldDefs().Add(kStatusRecordCountField, ftInteger);
  table.FieldDefs().Add(kStatusRecordTransferedField, ftInteger);
  // The primary unique index on the table name means a second row with the same name cannot be
  // posted.
  table.IndexDefs().Add("", kStatusTableNameField, {ixPrimary, ixUnique});
}

void CreateStatusTable(TTable& table, const std::string& directory) {
  table.Close();
  // With no database name the path in TableName is used as it is, so nothing depends on the
  // engine's configuration.
  table.SetDatabaseName("");
  table.SetTableName((std::filesystem::path(directory) / kStatusTableName).string());
  DefineStatusTable(table);
  table.CreateTable();
  table.Open();
}

void PrepareStatusTable(TTable& table, TQuery& query) {
  if (table.Active())
    EmptyStatusTable(table, query);
  else
    CreateStatusTable(table, StatusTableDirectory());
}

void EmptyStatusTable(TTable& table, TQuery& query) {
  RunOnStatusTable(table, query, std::string("DELETE FROM ") + kStatusTableName);
}

void SetTransferAll(TTable& table, TQuery& query, bool transfer) {
  RunOnStatusTable(table, query,
                   std::string("UPDATE ") + kStatusTableName + " SET Transfer = '" +
                       (transfer ? kTransferYes : kTransferNo) + "'");
}

void AppendStatusRow(TTable& table, const std::string& tableName, std::int32_t no,
                     std::int32_t recordCount) {
  table.Append();
  table.FieldByName(kStatusNoField).SetAsInteger(no);
  table.FieldByName(kStatusTransferField).SetAsString(kTransferYes);
  TField& name = table.FieldByName(kStatusTableNameField);
  name.SetAsString(tableName);
  // A name the field cannot hold whole would later name another table, or none.
  if (name.AsString() != tableName) {
    // Cancel drops the pending appended row before the throw, so the table is not left in insert
    // state.
    table.Cancel();
    throw EDatabaseError(Format("Table name too long for the status table: %s", {tableName}));
  }
  table.FieldByName(kStatusRecordCountField).SetAsInteger(recordCount);
  table.FieldByName(kStatusRecordTransferedField).SetAsInteger(0);
  table.Post();
}

bool IsShortCountCell(std::string_view fieldName, std::string_view transfer,
                      std::int32_t recordCount, std::int32_t recordTransfered) {
  const bool countCell =
      fieldName == kStatusRecordCountField || fieldName == kStatusRecordTransferedField;
  // Zapisov 100 and Prepisanih 98 on a row marked yes gives true; equal counts, a row not marked
  // yes, or any other column gives false.
  return countCell && transfer == kTransferYes && recordCount != recordTransfered;
}

}  // namespace selvane
