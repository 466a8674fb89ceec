#include <algorithm>

#include "core/UiSeams.h"
#include "odbc/OCLError.h"
#include "odbc/Stmt.h"
#include "odbc/StmtText.h"

namespace selvane {

namespace {

SQLPOINTER Value(SQLULEN v) { return reinterpret_cast<SQLPOINTER>(v); }

SQLCHAR* Text(const std::string& s) {
  // The ODBC prototypes take non-const text they never write to.
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

}  // namespace

SQLRETURN PollWhileExecuting(const std::function<SQLRETURN()>& call) {
  for (;;) {
    const SQLRETURN rc = call();
    ProcessMessages();
    if (rc != SQL_STILL_EXECUTING) return rc;
  }
}

SQLRETURN THstmt::Run(const std::function<SQLRETURN()>& call) {
  return async_active_ ? PollWhileExecuting(call) : call();
}

std::string THstmt::ParseSQL() { return ParseParamTokens(sql_, param_names_); }

const TStringList& THstmt::ParamNames() {
  ParseSQL();
  return param_names_;
}

void THstmt::Prepare() {
  Close();
  DoBeforePrepare();
  const std::string text = ParseSQL();
  Check(SQLPrepare(handle_.Get(), Text(text), SQL_NTS));
  DoAfterPrepare();
  prepared_ = true;
}

void THstmt::Execute() {
  Init();
  const SQLULEN set_size = ParamSetSize();
  DoBeforeExecute();
  const SQLRETURN size_rc =
      SQLSetStmtAttr(handle_.Get(), SQL_ATTR_PARAMSET_SIZE, Value(set_size), SQL_IS_UINTEGER);
  // A driver that refuses the size keeps the one it had: after an array that would send
  // every single row as many times, reading past the one-row buffers.
  if (set_size > 1 || handle_param_set_size_ > 1) Check(size_rc);
  handle_param_set_size_ = set_size;
  async_active_ = false;

  std::string text;
  if (prepared_) {
    if (hdbc_->CursorLib() == SQL_CUR_USE_DRIVER) CloseCursor();
  } else {
    text = ParseSQL();
  }
  if (exec_async_) {
    Check(SQLSetStmtAttr(handle_.Get(), SQL_ATTR_ASYNC_ENABLE, Value(SQL_ASYNC_ENABLE_ON),
                         SQL_IS_UINTEGER));
    async_active_ = true;
  }
  SQLRETURN rc = Run([&] {
    return prepared_ ? SQLExecute(handle_.Get())
                     : SQLExecDirect(handle_.Get(), Text(text), SQL_NTS);
  });
  if (rc != SQL_NEED_DATA && rc != SQL_NO_DATA) Check(rc);
  if (rc == SQL_NEED_DATA) {
    std::vector<TExecData> values;
    values.reserve(params_.size());
    for (const auto& rec : params_) values.push_back({rec->buffer, rec->indicators.front()});
    rc = SendExecData(values);
  }
  // Only now: the driver refuses attribute changes while it still waits for data.
  if (exec_async_) {
    Check(SQLSetStmtAttr(handle_.Get(), SQL_ATTR_ASYNC_ENABLE, Value(SQL_ASYNC_ENABLE_OFF),
                         SQL_IS_UINTEGER));
    async_active_ = false;
  }
  if (IsSuccess(rc)) DoAfterExecute();
  SQLSetStmtAttr(handle_.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched_, 0);
}

SQLULEN THstmt::ParamSetSize() const {
  SQLULEN size = 1;
  for (const auto& rec : params_) size = std::max<SQLULEN>(size, rec->rows);
  // The driver reads that many rows from every parameter's buffer and indicators.
  for (const auto& rec : params_)
    if (std::max<SQLULEN>(rec->rows, 1) != size) throw EQuarnelix(ocl_text::kParamRowsDiffer);
  return size;
}

SQLRETURN THstmt::SendExecData(std::span<const TExecData> values) {
  const SQLHSTMT h = handle_.Get();
  // While set, a failure cancels the statement (after its diagnostics are read), so that it
  // does not stay waiting for data nobody sends.
  sending_exec_data_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{sending_exec_data_};
  SQLPOINTER token = nullptr;
  SQLRETURN rc = Run([&] { return SQLParamData(h, &token); });
  while (rc == SQL_NEED_DATA) {
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const TExecData& v) { return v.buffer == token; });
    if (it == values.end()) {
      // Nothing of ours was bound there.
      BeforeRaise();
      throw EQuarnelix("The driver asked for data of a parameter that was not bound.");
    }
    // A length the caller left unknown (SQL_DATA_AT_EXEC) sends an empty value.
    const SQLLEN total = std::max<SQLLEN>(0, SQL_LEN_DATA_AT_EXEC_OFFSET - it->indicator);
    const auto* data = static_cast<const std::uint8_t*>(it->buffer);
    SQLLEN sent = 0;
    do {
      const SQLLEN piece = std::min<SQLLEN>(blob_size_, total - sent);
      rc = Run([&] { return SQLPutData(h, const_cast<std::uint8_t*>(data) + sent, piece); });
      if (!IsSuccess(rc)) break;
      sent += piece;
    } while (sent < total);
    Check(rc);
    rc = Run([&] { return SQLParamData(h, &token); });
  }
  // As from Execute: a change that matched no row is no error.
  if (rc != SQL_NO_DATA) Check(rc);
  return rc;
}

}  // namespace selvane
