#include "odbc/Stmt.h"

#include <exception>

#include "odbc/Env.h"
#include "odbc/OCLError.h"

namespace selvane {

namespace {

SQLPOINTER Value(SQLULEN v) { return reinterpret_cast<SQLPOINTER>(v); }

}  // namespace

THstmt::THstmt(TComponent* owner) {
  if (owner == nullptr) return;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* dbc = dynamic_cast<THdbc*>(&owner->Components(i))) {
      SetHdbc(dbc);
      break;
    }
}

THstmt::~THstmt() {
  BeginDestruction();
  DestroyComponents();
  if (Allocated()) {
    TSuppressErrors quiet(GlobalEnv());
    try {
      Terminate();
    } catch (...) {  // nothing is raised while suppressed; a destructor must not throw anyway
    }
  }
  if (hdbc_ != nullptr) RemoveFreeNotification(*hdbc_);
}

THbase* THstmt::ParentHandle() const { return hdbc_; }

bool THstmt::Init() {
  if (Allocated()) return true;
  if (hdbc_ == nullptr) throw EQuarnelix(ocl_text::HdbcNotSet(Name()));
  hdbc_->Connect();
  hdbc_->Children().Add(*this);
  const SQLRETURN rc = handle_.Allocate(hdbc_->Handle());
  if (!IsSuccess(rc)) {
    hdbc_->Children().Remove(*this);
    Check(rc);
    return false;
  }
  SetRetCode(rc);
  handle_param_set_size_ = 1;
  // Catalog functions run on the handle without Execute; they too report rows fetched.
  SQLSetStmtAttr(handle_.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched_, 0);
  ApplyConcurrency();
  ApplyCursorType();
  ApplyRowSetSize();
  THbase::Init();
  if ((cursor_attributes_ & SQL_CA1_BOOKMARK) != 0) {
    const SQLRETURN used = SQLSetStmtAttr(handle_.Get(), SQL_ATTR_USE_BOOKMARKS,
                                          Value(SQL_UB_VARIABLE), SQL_IS_UINTEGER);
    if (bind_bookmarks_) bind_bookmarks_ = IsSuccess(used);
  } else {
    bind_bookmarks_ = false;
  }
  return true;
}

bool THstmt::Terminate() {
  THbase::Terminate();
  if (Allocated()) {
    if (hdbc_ != nullptr) hdbc_->Children().Remove(*this);
    // The handle is freed even when closing fails, so that no driver keeps pointers into
    // the buffers that go with it; the failure is raised afterwards.
    std::exception_ptr failure;
    try {
      Close();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // What Close did not reach: the driver lets go of the buffers before they go.
      ReleaseCols();
      SQLFreeStmt(handle_.Get(), SQL_RESET_PARAMS);
      params_.clear();
      param_desc_ = SQL_NULL_HDESC;
      prepared_ = false;
    }
    async_active_ = false;
    const SQLRETURN rc = handle_.Free();
    if (failure) {
      handle_.Abandon();
      std::rethrow_exception(failure);
    }
    // A refused free is raised with the statement's own diagnostics; suppressed, the handle
    // is given up so that the statement still ends unallocated.
    Check(rc);
    handle_.Abandon();
  }
  return !Allocated();
}

void THstmt::BeforeRaise() {
  if (sending_exec_data_ && Allocated()) SQLCancel(handle_.Get());
  if (async_active_ && Allocated()) {
    SQLSetStmtAttr(handle_.Get(), SQL_ATTR_ASYNC_ENABLE, Value(SQL_ASYNC_ENABLE_OFF),
                   SQL_IS_UINTEGER);
    async_active_ = false;
  }
}

void THstmt::SetHdbc(THdbc* dbc) {
  Terminate();
  if (hdbc_ != nullptr) RemoveFreeNotification(*hdbc_);
  hdbc_ = dbc;
  if (hdbc_ != nullptr) FreeNotification(*hdbc_);
}

void THstmt::ForgetHdbc() {
  // The connection is going away: its Terminate has already freed this statement's handle,
  // and its free-notification list is being walked, so it must not be touched.
  Terminate();
  hdbc_ = nullptr;
}

void THstmt::Notification(TComponent& component, TOperation operation) {
  THbase::Notification(component, operation);
  if (operation == TOperation::opRemove && &component == hdbc_) {
    ForgetHdbc();
  } else if (operation == TOperation::opInsert && hdbc_ == nullptr && Owner() != nullptr &&
             component.Owner() == Owner()) {
    if (auto* dbc = dynamic_cast<THdbc*>(&component)) SetHdbc(dbc);
  }
}

void THstmt::SetSQL(const std::string& sql) {
  if (Allocated()) Close();
  prepared_ = false;
  sql_ = sql;
}

void THstmt::SetConcurrencyType(std::uint32_t value) {
  concurrency_type_ = value;
  if (Allocated()) ApplyConcurrency();
}

void THstmt::SetCursorType(std::uint32_t value) {
  cursor_type_ = value;
  if (Allocated()) ApplyCursorType();
}

void THstmt::SetRowSetSize(std::uint32_t value) {
  if (value == 0) return;
  row_set_size_ = value;
  if (Allocated()) ApplyRowSetSize();
}

void THstmt::SetBlobSize(std::int32_t value) {
  if (value > 1024) blob_size_ = value;
}

void THstmt::SetSkipByPosition(bool value) {
  skip_by_position_ = value;
  UnprepareRowStatements();
}

void THstmt::SetSkipByCursor(bool value) {
  skip_by_cursor_ = value;
  UnprepareRowStatements();
}

void THstmt::ApplyConcurrency() {
  Close();
  SQLULEN current = 0;
  const SQLRETURN read =
      SQLGetStmtAttr(handle_.Get(), SQL_ATTR_CONCURRENCY, &current, sizeof current, nullptr);
  if (IsSuccess(read) && current != concurrency_type_)
    Check(SQLSetStmtAttr(handle_.Get(), SQL_ATTR_CONCURRENCY, Value(concurrency_type_),
                         SQL_IS_UINTEGER));
}

void THstmt::ApplyCursorType() {
  Close();
  switch (cursor_type_) {
    case SQL_CURSOR_FORWARD_ONLY:
      cursor_attributes_ = hdbc_->InfoInteger(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1);
      break;
    case SQL_CURSOR_KEYSET_DRIVEN:
      cursor_attributes_ = hdbc_->InfoInteger(SQL_KEYSET_CURSOR_ATTRIBUTES1);
      break;
    case SQL_CURSOR_DYNAMIC:
      cursor_attributes_ = hdbc_->InfoInteger(SQL_DYNAMIC_CURSOR_ATTRIBUTES1);
      break;
    case SQL_CURSOR_STATIC:
      cursor_attributes_ = hdbc_->InfoInteger(SQL_STATIC_CURSOR_ATTRIBUTES1);
      break;
    default:
      break;
  }
  SQLULEN current = 0;
  const SQLRETURN read =
      SQLGetStmtAttr(handle_.Get(), SQL_ATTR_CURSOR_TYPE, &current, sizeof current, nullptr);
  if (IsSuccess(read) && current != cursor_type_)
    Check(
        SQLSetStmtAttr(handle_.Get(), SQL_ATTR_CURSOR_TYPE, Value(cursor_type_), SQL_IS_UINTEGER));
}

void THstmt::ApplyRowSetSize() {
  Close();
  SQLULEN current = 0;
  const SQLRETURN read =
      SQLGetStmtAttr(handle_.Get(), SQL_ATTR_ROW_ARRAY_SIZE, &current, sizeof current, nullptr);
  if (IsSuccess(read) && current != row_set_size_)
    Check(SQLSetStmtAttr(handle_.Get(), SQL_ATTR_ROW_ARRAY_SIZE, Value(row_set_size_),
                         SQL_IS_UINTEGER));
}

SQLULEN THstmt::MaxRows() {
  Init();
  SQLULEN value = 0;
  Check(SQLGetStmtAttr(handle_.Get(), SQL_ATTR_MAX_ROWS, &value, sizeof value, nullptr));
  return value;
}

void THstmt::SetMaxRows(SQLULEN value) {
  Init();
  Check(SQLSetStmtAttr(handle_.Get(), SQL_ATTR_MAX_ROWS, Value(value), SQL_IS_UINTEGER));
}

void THstmt::Close() {
  CloseCursor();
  FreeParams();
  UnbindCols();
  UnprepareRowStatements();
  prepared_ = false;
}

void THstmt::CloseCursor() {
  Init();
  Check(SQLFreeStmt(handle_.Get(), SQL_CLOSE));
}

void THstmt::UnprepareRowStatements() {
  for (auto& statement : row_statements_)
    if (statement) statement->prepared_ = false;
}

void THstmt::DoBeforePrepare() {
  if (before_prepare_) before_prepare_(*this);
}
void THstmt::DoAfterPrepare() {
  if (after_prepare_) after_prepare_(*this);
}
void THstmt::DoBeforeExecute() {
  if (before_execute_) before_execute_(*this);
}
void THstmt::DoAfterExecute() {
  if (after_execute_) after_execute_(*this);
}
void THstmt::DoBeforeFetch() {
  if (before_fetch_) before_fetch_(*this);
}
void THstmt::DoAfterFetch() {
  if (after_fetch_) after_fetch_(*this);
}
SQLLEN THstmt::DoRowCount() { return on_row_count_ ? on_row_count_(*this) : -1; }

}  // namespace selvane
