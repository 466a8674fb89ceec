// Writing rows of a query result back: through the cursor (SQLSetPos, SQLBulkOperations)
// where the driver's cursor allows it and the skip flags do not forbid it, otherwise through
// generated INSERT, UPDATE, DELETE and SELECT statements whose values are parameters bound to
// row 1 of the query's column buffers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Text.h"
#include "odbc/Env.h"
#include "odbc/OCLError.h"
#include "odbc/RowStatementText.h"
#include "odbc/SqlTypes.h"
#include "odbc/Stmt.h"

namespace selvane {

namespace {

// Which of the query's four row statements does what.
enum TRowStatementKind : std::size_t { rsInsert = 0, rsUpdate = 1, rsDelete = 2, rsRefresh = 3 };

struct TTarget {
  std::string Schema;
  std::string Table;
  std::string Text;  // the table as the generated texts write it
};

std::string ColumnText(SQLHSTMT handle, SQLUSMALLINT field, bool& ok) {
  SQLCHAR buffer[256] = {};
  SQLSMALLINT length = 0;
  ok = IsSuccess(SQLColAttribute(handle, 1, field, buffer, sizeof buffer, &length, nullptr));
  return ok ? Trim(reinterpret_cast<const char*>(buffer)) : std::string();
}

SQLCHAR* Text(const std::string& text) {
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// What a row statement tells the driver a column's value is. A time held as its text goes as
// VARCHAR (MariaDB's driver refuses a fraction of a second for a parameter said to be a
// TIME); a GUID held as its text goes as a GUID, which drivers take as text.
SQLSMALLINT ParamSqlType(const TColRec& rec) {
  if (IsTimeText(rec)) return SQL_VARCHAR;
  if (rec.sqlType == SQL_GUID) return SQL_GUID;
  return NarrowSqlType(rec.sqlType);
}

}  // namespace

// The row operations of a query statement; a friend of THstmt, which owns the four row
// statements and the column buffers they read.
class TRowOps {
 public:
  explicit TRowOps(THstmt& query) : q_(query) {}

  void Rows(TRowOperation operation);
  void InsertRow();
  void UpdateRow(int row);
  void DeleteRow(int row);
  void RefreshRow(int row);
  TTarget ResolveTarget();
  std::vector<std::string> PrimaryNames();

 private:
  std::uint32_t PositionMask() const { return q_.skip_by_position_ ? 0 : q_.cursor_attributes_; }
  std::uint32_t CursorMask() const { return q_.skip_by_cursor_ ? 0 : q_.cursor_attributes_; }
  bool Reports(TNoRowsAffectedItem item) const { return q_.no_rows_affected_.Contains(item); }
  // "No Data Found" on the query statement.
  void RaiseNoData() { GlobalEnv().Error().RaiseError(q_, SQL_NO_DATA); }

  THstmt& RowStatement(TRowStatementKind kind);
  std::vector<TRowColumn> Columns();
  void FindPrimary();
  std::string KeyWhere() { return "WHERE " + KeyCondition(PrimaryNames()); }
  std::string Generated(int operation, std::string text);
  void BindPass(THstmt& statement, const std::vector<TRowColumn>& columns,
                const std::vector<TRowParam>& params, bool justPrepared);

  void InsertByStatement();
  void UpdateByStatement(const std::string& condition, bool bindKeys);
  void DeleteByStatement(const std::string& condition, bool bindKeys);
  void RefreshByStatement(const std::string& condition);

  void Positioned(TRowOperation operation, int row);
  void BindLongColumns();
  void UnbindLongColumns();
  void MarkReadOnlyColumns();
  void ReadDeferredLongColumns();

  THstmt& q_;
};

void TRowOps::Rows(TRowOperation operation) {
  q_.Init();
  const TConfirmEvent* confirm = &q_.on_insert_;
  const char* message = "Insert row(s)?";
  switch (operation) {
    case roUpdate:
      confirm = &q_.on_update_;
      message = "Update row(s)?";
      break;
    case roDelete:
      confirm = &q_.on_delete_;
      message = "Delete row(s)?";
      break;
    case roRefresh:
      confirm = &q_.on_refresh_;
      message = "Refresh row(s)?";
      break;
    case roInsert:
      break;
  }
  if (*confirm && !(*confirm)(q_, message)) return;

  const auto run = [&](int row) {
    switch (operation) {
      case roInsert:
        InsertRow();
        break;
      case roUpdate:
        UpdateRow(row);
        break;
      case roDelete:
        DeleteRow(row);
        break;
      case roRefresh:
        RefreshRow(row);
        break;
    }
  };
  if (q_.row_set_size_ > 1 && q_.rows_fetched_ > 0) {
    for (int row = 1; row <= static_cast<int>(q_.rows_fetched_); ++row)
      if (q_.RowFlags(row) == operation) run(row);
  } else {
    run(1);
  }
}

THstmt& TRowOps::RowStatement(TRowStatementKind kind) {
  auto& statement = q_.row_statements_[kind];
  if (!statement) {
    statement = std::make_unique<THstmt>();
    statement->SetBlobSize(q_.blob_size_);
  }
  // A query moved to another connection takes its row statements along.
  if (statement->hDbc() != q_.hdbc_) statement->SetHdbc(q_.hdbc_);
  return *statement;
}

TTarget TRowOps::ResolveTarget() {
  TTarget target;
  target.Table = Trim(q_.target_table_);
  if (!target.Table.empty()) {
    target.Text = QuoteDatabaseName(target.Table);
    return target;
  }
  q_.Init();
  bool schemaRead = false;
  bool tableRead = false;
  target.Schema = ColumnText(q_.handle_.Get(), SQL_DESC_SCHEMA_NAME, schemaRead);
  target.Table = ColumnText(q_.handle_.Get(), SQL_DESC_TABLE_NAME, tableRead);
  if (!target.Table.empty()) {
    target.Text = QuoteDatabaseName(target.Table);
  } else {
    // The caller's own text names the table: written as the caller wrote it.
    target.Table = TableFromSelect(q_.sql_);
    target.Text = QuoteName(target.Table);
  }
  if (!tableRead || target.Table.empty()) throw EQuarnelix(ocl_text::kNoTableName);
  return target;
}

void TRowOps::FindPrimary() {
  q_.Init();
  q_.BindCols();
  for (const auto& column : q_.cols_)
    if (column->primary) return;
  const TTarget target = ResolveTarget();
  THstmt lookup;
  lookup.SetHdbc(q_.hdbc_);
  lookup.Init();
  const std::string schema = target.Schema;
  const std::string table = target.Table;
  SQLCHAR* schemaText = schema.empty() ? nullptr : Text(schema);
  const SQLSMALLINT schemaLength = schema.empty() ? 0 : SQL_NTS;

  lookup.Check(SQLSpecialColumns(lookup.Handle(), SQL_BEST_ROWID, nullptr, 0, schemaText,
                                 schemaLength, Text(table), SQL_NTS, SQL_SCOPE_CURROW,
                                 SQL_NULLABLE));
  bool taken = false;
  while (lookup.FetchNext()) {
    if (lookup.ColSmallint(8) == SQL_PC_PSEUDO) continue;
    q_.SetColPrimary(q_.ColByName(lookup.ColString(2)), true);
    taken = true;
  }
  if (taken) return;
  lookup.Close();
  lookup.Check(
      SQLPrimaryKeys(lookup.Handle(), nullptr, 0, schemaText, schemaLength, Text(table), SQL_NTS));
  while (lookup.FetchNext()) q_.SetColPrimary(q_.ColByName(lookup.ColString(4)), true);
}

std::vector<std::string> TRowOps::PrimaryNames() {
  FindPrimary();
  std::vector<std::string> names;
  for (int i = 0; i < static_cast<int>(q_.cols_.size()); ++i)
    if (q_.cols_[static_cast<std::size_t>(i)]->primary) names.push_back(q_.col_names_.Strings(i));
  return names;
}

std::vector<TRowColumn> TRowOps::Columns() {
  q_.Init();
  q_.BindCols();
  std::vector<TRowColumn> columns;
  for (int i = 0; i < static_cast<int>(q_.cols_.size()); ++i) {
    const TColRec& rec = *q_.cols_[static_cast<std::size_t>(i)];
    columns.push_back(
        {q_.col_names_.Strings(i), q_.CellLength(i + 1, 1), rec.cType, rec.primary, rec.isBlob});
  }
  return columns;
}

std::string TRowOps::Generated(int operation, std::string text) {
  if (q_.on_statement_) q_.on_statement_(q_, operation, text);
  return text;
}

void TRowOps::BindPass(THstmt& statement, const std::vector<TRowColumn>& columns,
                       const std::vector<TRowParam>& params, bool justPrepared) {
  for (const TRowParam& p : params) {
    TColRec& rec = *q_.cols_[static_cast<std::size_t>(p.Column)];
    if (rec.isBlob) {
      // The stream may have moved since the last row: bound anew every time.
      statement.BindBlobParam(p.Param, rec.stream, rec.cType == SQL_C_BINARY);
      // An empty value is a value; only a NULL length sends NULL.
      if (columns[static_cast<std::size_t>(p.Column)].Length == 0)
        statement.SetParamSize(p.Param, 0);
      if (p.Size == SQL_NULL_DATA) statement.SetParamSize(p.Param, SQL_NULL_DATA);
      continue;
    }
    if (justPrepared)
      statement.BindParam(p.Param, rec.cType, ParamSqlType(rec),
                          rec.buffer.empty() ? nullptr : rec.buffer.data());
    statement.SetParamSize(p.Param, p.Size);
  }
}

void TRowOps::InsertByStatement() {
  THstmt& statement = RowStatement(rsInsert);
  const std::vector<TRowColumn> columns = Columns();
  const auto values = PassParams(columns, TParamPass::Values, 1);
  if (statement.Prepared()) {
    BindPass(statement, columns, values, false);
  } else if (values.empty()) {
    // Nothing to insert: the driver's answer to an empty statement is the error reported.
    statement.SetSQL("");
  } else {
    std::vector<std::string> names;
    for (const TRowParam& p : values)
      names.push_back(columns[static_cast<std::size_t>(p.Column)].Name);
    statement.SetSQL(Generated(roInsert, InsertText(ResolveTarget().Text, names)));
    statement.Prepare();
    BindPass(statement, columns, values, true);
  }
  statement.Execute();
  if (statement.NumRowsAffected() == 0 && Reports(TNoRowsAffectedItem::nrByInsert)) RaiseNoData();
}

void TRowOps::UpdateByStatement(const std::string& condition, bool bindKeys) {
  THstmt& statement = RowStatement(rsUpdate);
  const std::vector<TRowColumn> columns = Columns();
  const auto values = PassParams(columns, TParamPass::Values, 1);
  const auto keys = bindKeys
                        ? PassParams(columns, TParamPass::Keys, static_cast<int>(values.size()) + 1)
                        : std::vector<TRowParam>();
  if (statement.Prepared()) {
    BindPass(statement, columns, values, false);
    BindPass(statement, columns, keys, false);
  } else if (values.empty()) {
    statement.SetSQL("");
  } else {
    std::vector<std::string> names;
    for (const TRowParam& p : values)
      names.push_back(columns[static_cast<std::size_t>(p.Column)].Name);
    statement.SetSQL(Generated(roUpdate, UpdateText(ResolveTarget().Text, names, condition)));
    statement.Prepare();
    BindPass(statement, columns, values, true);
    BindPass(statement, columns, keys, true);
  }
  statement.Execute();
  if (statement.NumRowsAffected() == 0 && Reports(TNoRowsAffectedItem::nrByUpdate)) RaiseNoData();
}

void TRowOps::DeleteByStatement(const std::string& condition, bool bindKeys) {
  THstmt& statement = RowStatement(rsDelete);
  const std::vector<TRowColumn> columns = Columns();
  const auto keys = bindKeys ? PassParams(columns, TParamPass::Keys, 1) : std::vector<TRowParam>();
  const bool justPrepared = !statement.Prepared();
  if (justPrepared) {
    statement.SetSQL(Generated(roDelete, DeleteText(ResolveTarget().Text, condition)));
    statement.Prepare();
  }
  BindPass(statement, columns, keys, justPrepared);
  statement.Execute();
  if (statement.NumRowsAffected() == 0 && Reports(TNoRowsAffectedItem::nrByDelete)) RaiseNoData();
}

void TRowOps::RefreshByStatement(const std::string& condition) {
  THstmt& statement = RowStatement(rsRefresh);
  const std::vector<TRowColumn> columns = Columns();
  const auto keys = PassParams(columns, TParamPass::Keys, 1);
  const bool justPrepared = !statement.Prepared();
  if (justPrepared) {
    std::vector<std::string> names;
    for (const TRowColumn& column : columns) names.push_back(column.Name);
    statement.SetSQL(Generated(roRefresh, RefreshText(ResolveTarget().Text, names, condition)));
    statement.Prepare();
  }
  BindPass(statement, columns, keys, justPrepared);
  statement.Execute();
  if (!statement.FetchNext()) {
    if (Reports(TNoRowsAffectedItem::nrByRefresh)) RaiseNoData();
    return;
  }
  // Only a row that came back overwrites row 1; a failure above leaves the buffers alone.
  const int count = std::min(static_cast<int>(q_.cols_.size()), statement.NumCols());
  for (int col = 1; col <= count; ++col) {
    TColRec& rec = *q_.cols_[static_cast<std::size_t>(col - 1)];
    if (rec.isBlob) {
      const TBlobMemory* fresh = statement.CellMemory(col, 1);
      if (fresh != nullptr) rec.stream = *fresh;
      rec.blobRead = true;
      rec.blobKept = true;
    } else if (!rec.buffer.empty()) {
      const void* source = statement.CellValue(col, 1);
      const std::size_t size = std::min(
          rec.elementSize, statement.cols_[static_cast<std::size_t>(col - 1)]->elementSize);
      if (source != nullptr) std::memcpy(rec.buffer.data(), source, size);
    }
    rec.indicators.front() = statement.CellLength(col, 1);
  }
}

void TRowOps::BindLongColumns() {
  const bool atExecution = q_.hdbc_->InfoString(SQL_NEED_LONG_DATA_LEN).starts_with("Y");
  for (std::size_t i = 0; i < q_.cols_.size(); ++i) {
    TColRec& rec = *q_.cols_[i];
    if (!rec.isBlob) continue;
    const int col = static_cast<int>(i) + 1;
    const SQLLEN length = q_.CellLength(col, 1);
    SQLLEN bufferLength = 0;
    rec.indicators.front() = length;
    if (atExecution) {
      if (length >= 0) rec.indicators.front() = SQL_LEN_DATA_AT_EXEC(length);
    } else if (length >= 0) {
      bufferLength = rec.cType == SQL_C_CHAR ? length + 1 : length;
    }
    q_.Check(SQLBindCol(q_.handle_.Get(), static_cast<SQLUSMALLINT>(col), rec.cType,
                        rec.stream.Data(), bufferLength, rec.indicators.data()));
  }
}

void TRowOps::UnbindLongColumns() {
  for (std::size_t i = 0; i < q_.cols_.size(); ++i) {
    TColRec& rec = *q_.cols_[i];
    if (!rec.isBlob) continue;
    q_.Check(SQLBindCol(q_.handle_.Get(), static_cast<SQLUSMALLINT>(i + 1), rec.cType, nullptr, 0,
                        rec.indicators.data()));
    SQLLEN& length = rec.indicators.front();
    if (length <= SQL_LEN_DATA_AT_EXEC_OFFSET) length = SQL_LEN_DATA_AT_EXEC_OFFSET - length;
  }
}

void TRowOps::Positioned(TRowOperation operation, int row) {
  q_.Init();
  q_.BindCols();
  const bool refresh = operation == roRefresh;
  if (!refresh) BindLongColumns();
  struct TUnbind {
    TRowOps& ops;
    bool active;
    ~TUnbind() {
      if (active) {
        try {
          ops.UnbindLongColumns();
        } catch (...) {  // the operation's own failure is the one reported
        }
      }
    }
  } unbind{*this, !refresh};

  SQLRETURN rc = SQL_SUCCESS;
  const SQLHSTMT h = q_.handle_.Get();
  const auto position = static_cast<SQLSETPOSIROW>(row);
  switch (operation) {
    case roInsert:
      rc = SQLBulkOperations(h, SQL_ADD);
      break;
    case roUpdate:
      rc = SQLSetPos(h, position, SQL_UPDATE, SQL_LOCK_NO_CHANGE);
      break;
    case roDelete:
      rc = SQLSetPos(h, position, SQL_DELETE, SQL_LOCK_NO_CHANGE);
      break;
    case roRefresh:
      rc = SQLSetPos(h, position, SQL_REFRESH, SQL_LOCK_NO_CHANGE);
      break;
  }
  q_.SetRetCode(rc);
  if (rc == SQL_NEED_DATA && !refresh) {
    std::vector<TExecData> values;
    for (const auto& rec : q_.cols_)
      if (rec->isBlob) values.push_back({rec->stream.Data(), rec->indicators.front()});
    rc = q_.SendExecData(values);
  }
  if (rc == SQL_NO_DATA) {
    const TNoRowsAffectedItem item = operation == roInsert   ? TNoRowsAffectedItem::nrByInsert
                                     : operation == roUpdate ? TNoRowsAffectedItem::nrByUpdate
                                     : operation == roDelete ? TNoRowsAffectedItem::nrByDelete
                                                             : TNoRowsAffectedItem::nrByRefresh;
    if (Reports(item)) RaiseNoData();
  } else {
    // SQL_NEED_DATA is left only for a refresh, which sends no data: a failure there.
    q_.Check(rc);
  }
  if (!refresh) {
    unbind.active = false;
    UnbindLongColumns();
  }
}

void TRowOps::MarkReadOnlyColumns() {
  for (std::size_t i = 0; i < q_.cols_.size(); ++i) {
    SQLLEN updatable = SQL_ATTR_READWRITE_UNKNOWN;
    if (IsSuccess(SQLColAttribute(q_.handle_.Get(), static_cast<SQLUSMALLINT>(i + 1),
                                  SQL_DESC_UPDATABLE, nullptr, 0, nullptr, &updatable)) &&
        updatable == SQL_ATTR_READONLY)
      q_.SetCellLength(static_cast<int>(i) + 1, 1, SQL_COLUMN_IGNORE);
  }
}

void TRowOps::ReadDeferredLongColumns() {
  // Until it is read, a deferred long value stands as NULL in row 1; an update would send that
  // NULL over the value the row holds.
  if (!q_.blob_deferral_ || !q_.has_blobs_ || q_.rows_fetched_ == 0) return;
  for (std::size_t i = 0; i < q_.cols_.size(); ++i) {
    TColRec& rec = *q_.cols_[i];
    if (rec.isBlob && !rec.blobRead && !rec.blobKept)
      rec.indicators.front() = q_.ReadBlob(rec, static_cast<int>(i) + 1, 1);
  }
}

void TRowOps::InsertRow() {
  q_.Init();
  if (PositionMask() & SQL_CA1_BULK_ADD)
    Positioned(roInsert, 1);
  else
    InsertByStatement();
}

void TRowOps::UpdateRow(int row) {
  q_.Init();
  q_.BindCols();
  ReadDeferredLongColumns();
  MarkReadOnlyColumns();
  if (PositionMask() & SQL_CA1_POS_UPDATE)
    Positioned(roUpdate, row);
  else if (CursorMask() & SQL_CA1_POSITIONED_UPDATE)
    UpdateByStatement("WHERE CURRENT OF " + q_.CursorName(), false);
  else
    UpdateByStatement(KeyWhere(), true);
}

void TRowOps::DeleteRow(int row) {
  q_.Init();
  if (PositionMask() & SQL_CA1_POS_DELETE)
    Positioned(roDelete, row);
  else if (CursorMask() & SQL_CA1_POSITIONED_DELETE)
    DeleteByStatement("WHERE CURRENT OF " + q_.CursorName(), false);
  else
    DeleteByStatement(KeyWhere(), true);
}

void TRowOps::RefreshRow(int row) {
  q_.Init();
  if (PositionMask() & SQL_CA1_POS_REFRESH)
    Positioned(roRefresh, row);
  else
    RefreshByStatement(KeyWhere());
}

void THstmt::InsertRows() { TRowOps(*this).Rows(roInsert); }
void THstmt::UpdateRows() { TRowOps(*this).Rows(roUpdate); }
void THstmt::DeleteRows() { TRowOps(*this).Rows(roDelete); }
void THstmt::RefreshRows() { TRowOps(*this).Rows(roRefresh); }
void THstmt::InsertRow() { TRowOps(*this).InsertRow(); }
void THstmt::UpdateRow(int row) { TRowOps(*this).UpdateRow(row); }
void THstmt::DeleteRow(int row) { TRowOps(*this).DeleteRow(row); }
void THstmt::RefreshRow(int row) { TRowOps(*this).RefreshRow(row); }

std::string THstmt::TableName() { return TRowOps(*this).ResolveTarget().Table; }

std::string THstmt::PrimaryCols() {
  std::string text;
  for (const std::string& name : TRowOps(*this).PrimaryNames()) text += name + ";";
  return text;
}

std::string THstmt::CursorName() {
  Init();
  SQLCHAR name[256] = {};
  SQLSMALLINT length = 0;
  Check(SQLGetCursorName(handle_.Get(), name, sizeof name, &length));
  return reinterpret_cast<const char*>(name);
}

}  // namespace selvane
