#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "core/Variant.h"
#include "odbc/BlobMemory.h"
#include "odbc/CellText.h"
#include "odbc/Dbc.h"
#include "odbc/Handle.h"
#include "odbc/OdbcHandle.h"
#include "odbc/ParamValue.h"

namespace selvane {

class THstmt;

enum class TBlobPlacement { bpDetect, bpByParts, bpByExec };
enum class TEmptyToNull { enNever, enAlways, enIfNullable };
enum class TRowCountMethod { rcFunction, rcSelect, rcTraverse, rcCustom };

// Which row operations report "No Data Found" when they affect no row.
enum class TNoRowsAffectedItem : std::uint8_t {
  nrByInsert = 1,
  nrByUpdate = 2,
  nrByDelete = 4,
  nrByRefresh = 8
};
class TNoRowsAffected {
 public:
  constexpr TNoRowsAffected() = default;
  constexpr TNoRowsAffected(std::initializer_list<TNoRowsAffectedItem> items) {
    for (TNoRowsAffectedItem item : items) bits_ |= static_cast<std::uint8_t>(item);
  }
  constexpr bool Contains(TNoRowsAffectedItem item) const {
    return (bits_ & static_cast<std::uint8_t>(item)) != 0;
  }
  constexpr std::uint8_t Bits() const { return bits_; }
  bool operator==(const TNoRowsAffected&) const = default;

 private:
  std::uint8_t bits_ = 0;
};

using TStmtNotify = std::function<void(THstmt& sender)>;
// Asked before a row operation with its default message; false ends it without effect.
using TConfirmEvent = std::function<bool(THstmt& sender, const std::string& message)>;
// Sees a generated row statement before it is prepared and may replace its text.
using TStatementEvent = std::function<void(THstmt& sender, int operation, std::string& sql)>;
// Counts the rows of the result itself; a negative answer means "unknown".
using TRowCountEvent = std::function<SQLLEN(THstmt& sender)>;

// One bound parameter. The value buffer is the caller's and must stay valid until the
// statement has been executed; nullptr sends NULL.
struct TParamRec {
  void* buffer = nullptr;
  std::vector<SQLLEN> indicators;  // one per parameter row
  SQLSMALLINT cType = 0;
  SQLSMALLINT sqlType = 0;
  SQLUSMALLINT number = 0;
  SQLULEN rows = 0;
  SQLULEN columnSize = 0;
  SQLSMALLINT decimalDigits = 0;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
};

// What a driver tells of one parameter of a prepared statement.
struct TParamDescription {
  SQLSMALLINT sqlType = 0;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
};

// One result column: a buffer holding the column's value for every row of the rowset, or,
// for a long column, the value of the current row in `stream`.
struct TColRec {
  std::vector<std::uint8_t> buffer;  // rows × elementSize; empty for long and unknown types
  std::vector<SQLLEN> indicators;    // one per row; each starts as SQL_NULL_DATA
  std::size_t elementSize = 0;
  SQLSMALLINT cType = 0;
  SQLSMALLINT sqlType = 0;  // as the driver describes it
  TBlobMemory stream;       // long columns only
  // The whole values of cells whose text is longer than their buffer, by row: read on first
  // use after a fetch.
  std::map<int, std::string> wholeTexts;
  bool isBlob = false;
  // A character column read in the binary C form (SetColumnsReadAs): its value is text,
  // every byte of it, zero bytes too.
  bool textAsBytes = false;
  bool blobRead = false;
  // The stream holds a value written since the fetch (by the caller, or a refresh); reading
  // the fetched value must not replace it.
  bool blobKept = false;
  bool primary = false;
  bool ignore = false;
  SQLULEN columnSize = 0;
  SQLSMALLINT decimalDigits = 0;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;

  // Bytes of a cell that can hold a value (without a character column's terminator).
  std::size_t Capacity() const;
};

// A TIME column, read as its text so that its fraction of a second stays.
bool IsTimeText(const TColRec& rec);
// A DATE or TIMESTAMP column read as its text (SetDatesAsText).
bool IsDateText(const TColRec& rec);
// Text in the C form of a character column or as bytes (textAsBytes).
bool IsTextCell(const TColRec& rec);

// How a result column is described and read instead of as the driver describes it
// (THstmt::SetColumnsReadAs).
struct TColumnReadAs {
  SQLSMALLINT sqlType = 0;
  SQLULEN size = 0;
  bool bytes = false;  // a character column, read in the binary C form
};

// A value the driver may ask for after SQL_NEED_DATA: the buffer bound for it and its
// indicator in the data-at-execution form (-100 minus the length).
struct TExecData {
  const void* buffer = nullptr;
  SQLLEN indicator = 0;
};

// An ODBC statement: SQL text with :name parameter tokens, prepared and executed on its
// connection, with its result columns bound one rowset at a time.
//
// Columns are numbered from 1 and rows of the rowset from 1. A column or row outside the
// result reads as empty ('' / 0 / nullptr / the zero timestamp) and ignores writes.
class THstmt : public THbase {
 public:
  // With an owner, the first connection among the owner's components becomes hDbc. The
  // statement is not inserted into the owner; the caller does that (owner.CreateOwned).
  explicit THstmt(TComponent* owner = nullptr);
  ~THstmt() override;

  bool Init() override;
  bool Terminate() override;
  SQLSMALLINT HandleType() const override { return SQL_HANDLE_STMT; }
  SQLHANDLE Handle() const override { return handle_.Get(); }
  THbase* ParentHandle() const override;
  void BeforeRaise() override;

  // --- settings ---------------------------------------------------------------------------
  THdbc* hDbc() const { return hdbc_; }
  // Terminates the statement, then uses the new connection.
  void SetHdbc(THdbc* dbc);
  const std::string& SQL() const { return sql_; }
  // Closes an allocated statement; a new text is parsed at the next Prepare or Execute.
  void SetSQL(const std::string& sql);

  std::uint32_t ConcurrencyType() const { return concurrency_type_; }
  void SetConcurrencyType(std::uint32_t value);
  std::uint32_t CursorType() const { return cursor_type_; }
  void SetCursorType(std::uint32_t value);
  std::uint32_t RowSetSize() const { return row_set_size_; }
  void SetRowSetSize(std::uint32_t value);  // 0 is ignored
  // SQL_CA1_* bits of the current cursor type; known once the statement is allocated.
  std::uint32_t CursorAttributes() const { return cursor_attributes_; }

  bool SkipByPosition() const { return skip_by_position_; }
  void SetSkipByPosition(bool value);
  bool SkipByCursor() const { return skip_by_cursor_; }
  void SetSkipByCursor(bool value);
  const std::string& TargetTable() const { return target_table_; }
  void SetTargetTable(const std::string& value) { target_table_ = value; }
  bool BindBookmarks() const { return bind_bookmarks_; }
  void SetBindBookmarks(bool value) { bind_bookmarks_ = value; }
  std::int32_t BlobSize() const { return blob_size_; }
  void SetBlobSize(std::int32_t value);  // only values above 1024 are taken
  bool BlobDeferral() const { return blob_deferral_; }
  void SetBlobDeferral(bool value) { blob_deferral_ = value; }
  TBlobPlacement BlobPlacement() const { return blob_placement_; }
  void SetBlobPlacement(TBlobPlacement value) { blob_placement_ = value; }
  // Result columns, by name, whose values the query gives in another form than their own:
  // each is described as the type and size given and read in that type's C form, the driver
  // converting; with `bytes`, a character column is read in the binary C form. A query can so
  // carry a value whole where the driver's own form of it would not (SQLite's driver gives a
  // REAL with 15 digits, while text holds all 17; it ends its character form at a zero byte,
  // while a BLOB holds every byte). Taken at the next description of the columns.
  void SetColumnsReadAs(std::map<std::string, TColumnReadAs> columns) {
    columns_read_as_ = std::move(columns);
  }
  // DATE and TIMESTAMP columns read as the driver's text of them, which says what the C date
  // form cannot ('infinity', a day before Christ): CellTimeStamp then raises for a text that
  // is no day of the calendar between years 1 and 9999, naming the column and the text.
  void SetDatesAsText(bool value) { dates_as_text_ = value; }
  bool ExecAsync() const { return exec_async_; }
  void SetExecAsync(bool value) { exec_async_ = value; }
  bool AsyncActive() const { return async_active_; }
  TEmptyToNull EmptyStringToNull() const { return empty_to_null_; }
  void SetEmptyStringToNull(TEmptyToNull value) { empty_to_null_ = value; }
  TStringTrimming StringTrimming() const { return string_trimming_; }
  void SetStringTrimming(TStringTrimming value) { string_trimming_ = value; }
  bool BindByName() const { return bind_by_name_; }
  void SetBindByName(bool value) { bind_by_name_ = value; }
  TRowCountMethod RowCountMethod() const { return row_count_method_; }
  void SetRowCountMethod(TRowCountMethod value) { row_count_method_ = value; }
  TNoRowsAffected NoRowsAffected() const { return no_rows_affected_; }
  void SetNoRowsAffected(TNoRowsAffected value) { no_rows_affected_ = value; }

  // SQL_ATTR_MAX_ROWS of the handle.
  SQLULEN MaxRows();
  void SetMaxRows(SQLULEN value);

  // --- execution --------------------------------------------------------------------------
  bool Prepared() const { return prepared_; }
  // Closes, turns the tokens into markers and prepares the text. Parameters are bound after.
  void Prepare();
  // Executes the prepared statement, or the text directly; SQL_NO_DATA is no error.
  void Execute();
  // Closes the cursor, frees the parameters and the result columns; stays allocated.
  virtual void Close();
  virtual void CloseCursor();
  // Marks the generated row statements so that their next use builds them anew.
  void UnprepareRowStatements();

  // --- row operations (StmtRowOps.cpp) ----------------------------------------------------
  // Ask OnInsert (OnUpdate, OnDelete, OnRefresh), then write back the rows of the rowset
  // flagged for the operation, or row 1.
  virtual void InsertRows();
  virtual void UpdateRows();
  virtual void DeleteRows();
  virtual void RefreshRows();
  // Through the cursor where it allows and the skip flags do not forbid, else through a
  // generated statement whose values are all parameters bound to row 1.
  void InsertRow();
  void UpdateRow(int row);
  void DeleteRow(int row);
  void RefreshRow(int row);
  // The table the row statements write: TargetTable, else the driver's table of column 1,
  // else the word after FROM in SQL.
  std::string TableName();
  // The key columns, each name followed by ";", found through the driver when none is marked.
  std::string PrimaryCols();
  std::string CursorName();

  // --- parameters -------------------------------------------------------------------------
  // Binds one parameter row; its SQL type and size come from the driver's description when
  // the statement is prepared, else from the connection's driver limits table.
  void BindParam(int param, SQLSMALLINT cType, SQLSMALLINT sqlType, void* buffer);
  // Binds a long value; the memory must stay valid until the statement has been executed.
  void BindBlobParam(int param, const void* memory, std::size_t size, bool isBinary);
  void BindBlobParam(int param, const TBlobMemory& memory, bool isBinary) {
    BindBlobParam(param, memory.Data(), memory.Size(), isBinary);
  }
  // Binds `value` exactly as it describes itself (SQL type, size, digits, length), in the
  // direction SetParamType set. The value must stay in place until the statement has run;
  // after the value changes it is bound again.
  void BindValue(int param, TParamValue& value);
  // The driver forgets every parameter's buffer, before their owner frees them; the names of
  // the last parse stay.
  void UnbindParams();
  // What the driver says of parameter `param` of the prepared statement; nothing when it
  // cannot say.
  std::optional<TParamDescription> DescribeParam(int param);
  void BindParamMain(int param, SQLSMALLINT cType, SQLULEN rows, SQLSMALLINT nullable,
                     SQLSMALLINT decimalDigits, SQLULEN columnSize, SQLSMALLINT sqlType,
                     void* buffer);
  // The length of parameter row 1 (a data-at-execution length reads as the length itself);
  // 0 for a parameter that is not bound.
  SQLLEN ParamSize(int param) const;
  void SetParamSize(int param, SQLLEN size);
  SQLSMALLINT ParamType() const { return param_type_; }
  // SQL_PARAM_INPUT, SQL_PARAM_INPUT_OUTPUT or SQL_PARAM_OUTPUT for the next binding only;
  // other values are ignored.
  void SetParamType(SQLSMALLINT value);
  // The number of the first token with that name in the last parse, without regard to case.
  int ParamByName(const std::string& name) const;
  // Parses SQL and returns the token names.
  const TStringList& ParamNames();
  const TParamRec* FindParam(int param) const;

  // --- counts -----------------------------------------------------------------------------
  SQLLEN NumRowsAffected();
  // The rows of the result, by RowCountMethod, falling back to a counting query and then to
  // reading every row on a second statement; like fetching, never more than MaxRows.
  SQLLEN RowCount();

  // --- result columns ---------------------------------------------------------------------
  void BindCols();
  bool ColsBound() const { return cols_bound_; }
  bool HasBlobs() const { return has_blobs_; }
  int NumCols();
  SQLULEN NumRowsFetched() const { return rows_fetched_; }
  const TStringList& ColNames() const { return col_names_; }
  int ColByName(const std::string& name);
  SQLLEN BookmarkLength() const { return bookmark_length_; }

  bool Fetch(SQLSMALLINT orientation, SQLLEN offset);
  bool FetchFirst() { return Fetch(SQL_FETCH_FIRST, 0); }
  bool FetchNext() { return Fetch(SQL_FETCH_NEXT, 0); }
  bool FetchLast() { return Fetch(SQL_FETCH_LAST, 0); }
  bool FetchPrior() { return Fetch(SQL_FETCH_PRIOR, 0); }
  bool FetchAbsolute(SQLLEN row) { return Fetch(SQL_FETCH_ABSOLUTE, row); }
  bool FetchBookmark(const Bytes& bookmark);
  // The bookmark of row 1, or nothing when the cursor has none or row 1 is not valid.
  Bytes Bookmark();

  SQLUSMALLINT RowStatus(int row) const;
  bool RowValid(int row) const;
  std::uint16_t RowFlags(int row) const;
  void SetRowFlags(int row, std::uint16_t flags);

  SQLSMALLINT ColCType(int col);
  SQLSMALLINT ColSqlType(int col);
  SQLULEN ColSize(int col);
  SQLSMALLINT ColScale(int col);
  SQLSMALLINT ColNullable(int col);
  bool ColIsBlob(int col);
  bool ColPrimary(int col);
  void SetColPrimary(int col, bool flag);

  SQLLEN CellLength(int col, int row);
  SQLLEN ColLength(int col) { return CellLength(col, 1); }
  // True when the driver had more of the cell's value than its buffer holds (the driver
  // reports that as success, so nothing else tells); CellLength is then what the buffer holds.
  bool CellTruncated(int col, int row);
  void SetCellLength(int col, int row, SQLLEN length);
  void SetColLength(int col, SQLLEN length) { SetCellLength(col, 1, length); }
  bool CellNull(int col, int row) { return CellLength(col, row) == SQL_NULL_DATA; }
  bool ColNull(int col) { return CellNull(col, 1); }
  void SetColNull(int col, bool flag);
  bool CellIgnore(int col, int row) { return CellLength(col, row) == SQL_COLUMN_IGNORE; }
  void SetColIgnore(int col, bool flag);

  // The cell's element in the column buffer; for a long column the value read into memory.
  void* CellValue(int col, int row);
  void* ColValue(int col) { return CellValue(col, 1); }
  // A long column's value, read from the driver on first use after a fetch.
  const TBlobMemory* CellMemory(int col, int row);
  // Reads only with BlobDeferral; otherwise the fetch has read it already.
  const TBlobMemory* ColMemory(int col);
  void SetColMemory(int col, const void* data, std::size_t size);
  void SetColMemory(int col, const Bytes& bytes) { SetColMemory(col, bytes.data(), bytes.size()); }

  std::string CellString(int col, int row);
  double CellDouble(int col, int row);
  std::int16_t CellSmallint(int col, int row);
  std::uint16_t CellWord(int col, int row);
  std::int32_t CellInteger(int col, int row);
  std::int64_t CellLargeint(int col, int row);
  TTimeStamp CellTimeStamp(int col, int row);
  std::string ColString(int col) { return CellString(col, 1); }
  std::int16_t ColSmallint(int col) { return CellSmallint(col, 1); }
  std::int32_t ColInteger(int col) { return CellInteger(col, 1); }
  std::int32_t ColLongint(int col) { return CellInteger(col, 1); }

  void SetCellString(int col, int row, const std::string& value);
  void SetCellDouble(int col, int row, double value);
  void SetCellInteger(int col, int row, std::int32_t value);
  void SetCellLargeint(int col, int row, std::int64_t value);
  void SetCellTimeStamp(int col, int row, const TTimeStamp& value);
  void SetColString(int col, const std::string& value) { SetCellString(col, 1, value); }
  void SetColDouble(int col, double value) { SetCellDouble(col, 1, value); }
  void SetColSmallint(int col, std::int16_t value) { SetCellInteger(col, 1, value); }
  void SetColWord(int col, std::uint16_t value) { SetCellInteger(col, 1, value); }
  void SetColInteger(int col, std::int32_t value) { SetCellInteger(col, 1, value); }
  void SetColLargeint(int col, std::int64_t value) { SetCellLargeint(col, 1, value); }
  void SetColTimeStamp(int col, const TTimeStamp& value) { SetCellTimeStamp(col, 1, value); }

  // --- events -----------------------------------------------------------------------------
  void SetBeforePrepare(TStmtNotify e) { before_prepare_ = std::move(e); }
  void SetAfterPrepare(TStmtNotify e) { after_prepare_ = std::move(e); }
  void SetBeforeExecute(TStmtNotify e) { before_execute_ = std::move(e); }
  void SetAfterExecute(TStmtNotify e) { after_execute_ = std::move(e); }
  void SetBeforeFetch(TStmtNotify e) { before_fetch_ = std::move(e); }
  void SetAfterFetch(TStmtNotify e) { after_fetch_ = std::move(e); }
  void SetOnInsert(TConfirmEvent e) { on_insert_ = std::move(e); }
  void SetOnUpdate(TConfirmEvent e) { on_update_ = std::move(e); }
  void SetOnDelete(TConfirmEvent e) { on_delete_ = std::move(e); }
  void SetOnRefresh(TConfirmEvent e) { on_refresh_ = std::move(e); }
  void SetOnStatement(TStatementEvent e) { on_statement_ = std::move(e); }
  void SetOnRowCount(TRowCountEvent e) { on_row_count_ = std::move(e); }
  const TConfirmEvent& OnInsert() const { return on_insert_; }
  const TConfirmEvent& OnUpdate() const { return on_update_; }
  const TConfirmEvent& OnDelete() const { return on_delete_; }
  const TConfirmEvent& OnRefresh() const { return on_refresh_; }
  const TStatementEvent& OnStatement() const { return on_statement_; }
  const TRowCountEvent& OnRowCount() const { return on_row_count_; }

 protected:
  void Notification(TComponent& component, TOperation operation) override;

  virtual void DoBeforePrepare();
  virtual void DoAfterPrepare();
  virtual void DoBeforeExecute();
  virtual void DoAfterExecute();
  virtual void DoBeforeFetch();
  virtual void DoAfterFetch();
  // The OnRowCount answer, or -1 without a handler.
  virtual SQLLEN DoRowCount();

  // After SQL_NEED_DATA: sends every value the driver asks for, in BlobSize pieces, and
  // returns the final code (SQL_NO_DATA passes unchecked).
  SQLRETURN SendExecData(std::span<const TExecData> values);

 private:
  friend class TRowOps;
  void ForgetHdbc();
  void ApplyConcurrency();
  void ApplyCursorType();
  void ApplyRowSetSize();
  void FreeParams();
  // The record of parameter `param`, made when there is none yet.
  TParamRec& ParamRecord(int param);
  // Gives the driver a bound parameter's name when parameters are bound by name.
  void NameParam(int param);
  // The rows the bound parameters hold (at least one); raises when they differ.
  SQLULEN ParamSetSize() const;
  void UnbindCols();
  void DescribeAndBindCols();
  // Unbinds and frees the result columns; the code of the unbinding call is returned.
  SQLRETURN ReleaseCols();
  std::string ParseSQL();
  bool LongDataInParts();
  // Repeats an execution call while an asynchronous driver is still busy.
  SQLRETURN Run(const std::function<SQLRETURN()>& call);
  void RebindParams(THstmt& target, int firstParam, int count) const;

  TColRec* Column(int col);
  bool RowInRange(const TColRec& rec, int row) const;
  SQLLEN ReadBlob(TColRec& rec, int col, int row);
  SQLLEN ReadBlobData(TColRec& rec, int col);
  // A text cell's whole value, read in pieces past its bound buffer; raises naming the column
  // when the driver cannot read a bound column again.
  const std::string& WholeText(TColRec& rec, int col, int row);
  const std::uint8_t* Element(const TColRec& rec, int row) const;
  std::string ElementText(const TColRec& rec, int row) const;
  // A text cell's value after StringTrimming.
  std::string Trimmed(const TColRec& rec, std::string text) const;
  // The setters' common way: trims `text`, then writes it into the cell by the column's C
  // type. Only text from SetCellString reaches a long column or turns empty into NULL.
  void SetCellText(int col, int row, const std::string& text, bool fromString);
  void StoreText(TColRec& rec, int row, const std::string& text);

  THdbc* hdbc_ = nullptr;
  StmtHandle handle_;
  SQLHDESC param_desc_ = SQL_NULL_HDESC;
  std::vector<std::unique_ptr<TParamRec>> params_;
  // SQL_ATTR_PARAMSET_SIZE as last set on the handle.
  SQLULEN handle_param_set_size_ = 1;
  std::vector<std::unique_ptr<TColRec>> cols_;
  std::vector<SQLUSMALLINT> row_status_;
  std::vector<std::uint16_t> row_flags_;
  std::unique_ptr<TColRec> bookmarks_;
  int num_cols_ = 0;
  SQLULEN rows_fetched_ = 0;
  bool has_blobs_ = false;
  bool cols_bound_ = false;
  bool bind_bookmarks_ = false;
  SQLLEN bookmark_length_ = 4;
  Bytes fetch_bookmark_;
  std::vector<char> blob_work_;
  bool prepared_ = false;
  SQLSMALLINT param_type_ = SQL_PARAM_INPUT;
  std::string target_table_;
  bool skip_by_position_ = false;
  bool skip_by_cursor_ = false;
  TStringList param_names_;
  TStringList col_names_;
  std::string sql_;
  std::uint32_t cursor_attributes_ = 0;
  std::uint32_t concurrency_type_ = SQL_CONCUR_READ_ONLY;
  std::uint32_t cursor_type_ = SQL_CURSOR_FORWARD_ONLY;
  std::uint32_t row_set_size_ = 1;
  std::int32_t blob_size_ = 32768;
  bool blob_deferral_ = false;
  TBlobPlacement blob_placement_ = TBlobPlacement::bpDetect;
  std::map<std::string, TColumnReadAs> columns_read_as_;
  bool dates_as_text_ = false;
  bool exec_async_ = false;
  bool async_active_ = false;
  bool sending_exec_data_ = false;
  TEmptyToNull empty_to_null_ = TEmptyToNull::enNever;
  TStringTrimming string_trimming_ = TStringTrimming::stTrimTrailing;
  bool bind_by_name_ = false;
  TRowCountMethod row_count_method_ = TRowCountMethod::rcFunction;
  TNoRowsAffected no_rows_affected_{TNoRowsAffectedItem::nrByUpdate};
  std::array<std::unique_ptr<THstmt>, 4> row_statements_;

  TStmtNotify before_prepare_;
  TStmtNotify after_prepare_;
  TStmtNotify before_execute_;
  TStmtNotify after_execute_;
  TStmtNotify before_fetch_;
  TStmtNotify after_fetch_;
  TConfirmEvent on_insert_;
  TConfirmEvent on_update_;
  TConfirmEvent on_delete_;
  TConfirmEvent on_refresh_;
  TStatementEvent on_statement_;
  TRowCountEvent on_row_count_;
};

// Calls `call` until it answers something other than SQL_STILL_EXECUTING, pumping pending
// window messages after every call.
SQLRETURN PollWhileExecuting(const std::function<SQLRETURN()>& call);

}  // namespace selvane
