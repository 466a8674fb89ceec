/*
 * Binds parameters of a statement: each parameter number gets one TParamRec holding the buffer,
 * types, sizes and indicator array that the driver reads when the statement executes. Sizes come
 * from SQLDescribeParam on a prepared statement, or from the driver limits table otherwise. Long
 * values may be sent at execution, marked by data-at-exec indicators whose length SetParamSize
 * keeps encoded. A direction set by SetParamType applies to the next bind only. FreeParams and
 * UnbindParams release the driver's bindings before dropping the records it points into.
 */
#include <algorithm>
#include <climits>

#include "core/Text.h"
#include "odbc/OCLError.h"
#include "odbc/Stmt.h"

namespace selvane {

namespace {

// Wide long text counts as long here too, so BindParam can reject a long description of a
// parameter bound as a short type.
bool IsLongType(SQLSMALLINT sqlType) {
  return sqlType == SQL_LONGVARCHAR || sqlType == SQL_LONGVARBINARY || sqlType == SQL_WLONGVARCHAR;
}

// The size a parameter gets from the driver limits table when the driver does not describe it.
TParamDescription FromLimitsTable(THdbc& dbc, SQLSMALLINT sqlType) {
  // Limits are looked up for the driver's own identity, then the "Default" row, then a
  // default-constructed record.
  const TDriverRec* row = dbc.FindDriverRec(dbc.DriverIdentity());
  if (row == nullptr) row = dbc.FindDriverRec("Default");
  const TDriverRec fallback;
  if (row == nullptr) row = &fallback;
  TParamDescription d;
  d.sqlType = sqlType;
  switch (sqlType) {
    case SQL_CHAR:
      d.size = static_cast<SQLULEN>(row->CharSize);
      break;
    case SQL_VARCHAR:
      d.size = static_cast<SQLULEN>(row->VarCharSize);
      break;
    case SQL_LONGVARCHAR:
      d.size = static_cast<SQLULEN>(row->LongVarCharSize);
      break;
    case SQL_BINARY:
      d.size = static_cast<SQLULEN>(row->BinarySize);
      break;
    case SQL_VARBINARY:
      d.size = static_cast<SQLULEN>(row->VarBinarySize);
      break;
    case SQL_LONGVARBINARY:
      d.size = static_cast<SQLULEN>(row->LongVarBinarySize);
      break;
    case SQL_DECIMAL:
      d.size = static_cast<SQLULEN>(row->DecimalSize);
      d.digits = row->DecimalDigits;
      break;
    case SQL_NUMERIC:
      d.size = static_cast<SQLULEN>(row->NumericSize);
      d.digits = row->NumericDigits;
      break;
    case SQL_TYPE_TIMESTAMP:
      d.size = static_cast<SQLULEN>(row->TimestampSize);
      d.digits = row->TimestampDigits;
      break;
    // Any other type keeps the size and digits that a fresh TParamDescription holds.
    default:
      break;
  }
  return d;
}

}  // namespace

const TParamRec* THstmt::FindParam(int param) const {
  // Parameters are mostly bound in order, so the record usually sits at its number.
  const auto at = static_cast<std::size_t>(param - 1);
  // Fast path: parameter 3 bound third sits at index 2; out-of-order binds fall back to the linear
  // search.
  if (param >= 1 && at < params_.size() && params_[at]->number == param) return params_[at].get();
  for (const auto& rec : params_)
    if (rec->number == param) return rec.get();
  return nullptr;
}

TParamRec& THstmt::ParamRecord(int param) {
  // An existing record is reused, so binding a number again updates it in place rather than adding
  // a duplicate.
  if (const TParamRec* found = FindParam(param)) return *const_cast<TParamRec*>(found);
  auto fresh = std::make_unique<TParamRec>();
  fresh->number = static_cast<SQLUSMALLINT>(param);
  params_.push_back(std::move(fresh));
  return *params_.back();
}

void THstmt::NameParam(int param) {
  // Nothing happens unless binding by name and the parsed names reach this number: with two names,
  // parameter 3 is left unnamed.
  if (!bind_by_name_ || param_names_.Count() < param) return;
  // The descriptor handle is fetched once and kept until FreeParams resets it.
  if (param_desc_ == SQL_NULL_HDESC)
    Check(SQLGetStmtAttr(handle_.Get(), SQL_ATTR_IMP_PARAM_DESC, &param_desc_, 0, nullptr));
  const std::string& name = param_names_.Strings(param - 1);
  SQLSetDescField(param_desc_, static_cast<SQLSMALLINT>(param), SQL_DESC_NAME,
                  const_cast<char*>(name.c_str()), SQL_NTS);
  SQLSetDescField(param_desc_, static_cast<SQLSMALLINT>(param), SQL_DESC_UNNAMED,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(SQL_NAMED)), 0);
}

void THstmt::BindValue(int param, TParamValue& value) {
  Init();
  TParamRec& rec = ParamRecord(param);
  rec.buffer = value.Data();
  rec.cType = value.CType();
  rec.sqlType = value.SqlType();
  rec.rows = 0;
  rec.columnSize = value.ColumnSize();
  rec.decimalDigits = value.DecimalDigits();
  if (rec.indicators.empty()) rec.indicators.resize(1);
  // A null buffer binds SQL NULL; otherwise the value's own length goes in the indicator.
  rec.indicators.front() = rec.buffer == nullptr ? SQL_NULL_DATA : value.Length();
  const SQLRETURN rc = SQLBindParameter(
      handle_.Get(), static_cast<SQLUSMALLINT>(param), param_type_, rec.cType, rec.sqlType,
      rec.columnSize, rec.decimalDigits, rec.buffer, value.BufferLength(), rec.indicators.data());
  // The direction is reset before Check can throw, so even a failed bind leaves the next one as
  // input.
  param_type_ = SQL_PARAM_INPUT;
  Check(rc);
  NameParam(param);
}

void THstmt::BindParam(int param, SQLSMALLINT cType, SQLSMALLINT sqlType, void* buffer) {
  Init();
  TParamDescription d;
  bool described = false;
  // Only a prepared statement can be described, and not when binding by name.
  if (!hdbc_->NoDescribeParam() && prepared_ && !bind_by_name_) {
    described = IsSuccess(SQLDescribeParam(handle_.Get(), static_cast<SQLUSMALLINT>(param),
                                           &d.sqlType, &d.size, &d.digits, &d.nullable));
    // A driver that describes a short value's parameter as long data (both drivers at hand
    // do so for every text parameter) would have the value sent as empty long data.
    if (described && IsLongType(d.sqlType) && !IsLongType(sqlType)) described = false;
  }
  // Without a usable description, the size and digits come from the limits table.
  if (!described) d = FromLimitsTable(*hdbc_, sqlType);
  BindParamMain(param, cType, 0, d.nullable, d.digits, d.size, d.sqlType, buffer);
}

void THstmt::BindBlobParam(int param, const void* memory, std::size_t size, bool isBinary) {
  void* buffer = const_cast<void*>(memory);  // bound for input only
  if (isBinary)
    BindParam(param, SQL_C_BINARY, SQL_LONGVARBINARY, buffer);
  else
    BindParam(param, SQL_C_CHAR, SQL_LONGVARCHAR, buffer);
  // A size of zero binds NULL instead of an empty value.
  SetParamSize(param, size > 0 ? static_cast<SQLLEN>(size) : SQL_NULL_DATA);
}

bool THstmt::LongDataInParts() {
  switch (blob_placement_) {
    case TBlobPlacement::bpByParts:
      return true;
    case TBlobPlacement::bpByExec:
      return false;
    case TBlobPlacement::bpDetect:
      break;
  }
  // A driver answering "Y" needs the length before the data, so long values are marked for sending
  // in parts at execution.
  return hdbc_->InfoString(SQL_NEED_LONG_DATA_LEN).starts_with("Y");
}

void THstmt::BindParamMain(int param, SQLSMALLINT cType, SQLULEN rows, SQLSMALLINT nullable,
                           SQLSMALLINT decimalDigits, SQLULEN columnSize, SQLSMALLINT sqlType,
                           void* buffer) {
  Init();
  TParamRec* rec = &ParamRecord(param);
  rec->cType = cType;
  rec->sqlType = sqlType;
  rec->buffer = buffer;
  rec->rows = rows;
  rec->columnSize = columnSize;
  rec->decimalDigits = decimalDigits;
  rec->nullable = nullable;
  // Every row needs its own indicator, also when a record is bound again for more rows.
  const std::size_t entries = std::max<SQLULEN>(rows, 1);
  // The array only grows: a record bound for 10 rows and then for 1 keeps its 10 indicators.
  if (rec->indicators.size() < entries) rec->indicators.resize(entries, 0);

  SQLLEN buffer_length = 0;
  SQLLEN& indicator = rec->indicators.front();
  indicator = 0;
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
      // A single text value gets its column size plus one byte for the terminator, e.g. 50 gives
      // 51; array elements are 256 bytes each.
      buffer_length = rows > 0 ? 256 : static_cast<SQLLEN>(columnSize) + 1;
      indicator = SQL_NTS;
      break;
    case SQL_BINARY:
    case SQL_VARBINARY:
      buffer_length = rows > 0 ? 256 : static_cast<SQLLEN>(columnSize);
      break;
    case SQL_LONGVARCHAR:
    case SQL_LONGVARBINARY:
      if (rows > 0) throw EQuarnelix(ocl_text::kBulkBlobs);
      buffer_length = INT32_MAX;
      // Data-at-exec with length 0 until SetParamSize encodes the real length.
      indicator = LongDataInParts() ? SQL_LEN_DATA_AT_EXEC(0) : 0;
      break;
    default:
      break;
  }
  if (buffer == nullptr) indicator = SQL_NULL_DATA;
  // Each row of an array starts with the same indicator.
  if (rows > 0) std::fill(rec->indicators.begin(), rec->indicators.begin() + rows, indicator);

  const SQLRETURN rc =
      SQLBindParameter(handle_.Get(), static_cast<SQLUSMALLINT>(param), param_type_, cType, sqlType,
                       columnSize, decimalDigits, buffer, buffer_length, rec->indicators.data());
  param_type_ = SQL_PARAM_INPUT;
  Check(rc);
  NameParam(param);
}

SQLLEN THstmt::ParamSize(int param) const {
  const TParamRec* rec = FindParam(param);
  if (rec == nullptr) return 0;
  const SQLLEN indicator = rec->indicators.front();
  // Indicators below -99 encode a data-at-exec length: SQL_LEN_DATA_AT_EXEC(500) is -600, and -100
  // minus -600 gives 500 back.
  return indicator < -99 ? SQL_LEN_DATA_AT_EXEC_OFFSET - indicator : indicator;
}

void THstmt::SetParamSize(int param, SQLLEN size) {
  const TParamRec* found = FindParam(param);
  if (found == nullptr) return;
  SQLLEN& indicator = const_cast<TParamRec*>(found)->indicators.front();
  // A plain indicator is replaced outright; a data-at-exec one is re-encoded with the new length,
  // except that a negative size such as SQL_NULL_DATA is stored as it is.
  if (indicator >= -99 || size < 0)
    indicator = size;
  else
    indicator = SQL_LEN_DATA_AT_EXEC(size);
}

void THstmt::SetParamType(SQLSMALLINT value) {
  // Any other value is ignored and the current direction stays.
  if (value == SQL_PARAM_INPUT || value == SQL_PARAM_INPUT_OUTPUT || value == SQL_PARAM_OUTPUT)
    param_type_ = value;
}

int THstmt::ParamByName(const std::string& name) const {
  for (int i = 0; i < param_names_.Count(); ++i)
    if (SameText(param_names_.Strings(i), name)) return i + 1;
  // Returns the 1-based position of the name, compared by SameText.
  throw EQuarnelix(ocl_text::TokenNotFound(name));
}

std::optional<TParamDescription> THstmt::DescribeParam(int param) {
  TParamDescription d;
  // A driver that cannot describe the parameter yields no value rather than an error.
  if (!IsSuccess(SQLDescribeParam(handle_.Get(), static_cast<SQLUSMALLINT>(param), &d.sqlType,
                                  &d.size, &d.digits, &d.nullable)))
    return std::nullopt;
  return d;
}

void THstmt::UnbindParams() {
  // Names and the descriptor handle survive, unlike in FreeParams.
  if (Allocated()) Check(SQLFreeStmt(handle_.Get(), SQL_RESET_PARAMS));
  params_.clear();
}

void THstmt::FreeParams() {
  // The driver lets go of the indicator arrays before they are freed.
  const SQLRETURN rc = Allocated() ? SQLFreeStmt(handle_.Get(), SQL_RESET_PARAMS) : SQL_SUCCESS;
  params_.clear();
  param_desc_ = SQL_NULL_HDESC;
  param_names_.Clear();
  if (Allocated()) Check(rc);
}

}  // namespace selvane
