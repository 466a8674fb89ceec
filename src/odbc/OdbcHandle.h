#pragma once

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace selvane {

// Owns one ODBC handle of one kind. The owner frees it explicitly (the free can fail and the
// failure must be reported); the destructor is only the safety net for paths that unwind.
template <SQLSMALLINT Kind>
class OdbcHandle {
 public:
  OdbcHandle() = default;
  ~OdbcHandle() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(Kind, handle_);
  }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, SQL_NULL_HANDLE)) {}
  OdbcHandle& operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
      if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(Kind, handle_);
      handle_ = std::exchange(other.handle_, SQL_NULL_HANDLE);
    }
    return *this;
  }

  static constexpr SQLSMALLINT kKind = Kind;

  SQLHANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != SQL_NULL_HANDLE; }

  // Allocates under `parent` (SQL_NULL_HANDLE for an environment); keeps the handle only when
  // the driver manager handed one out.
  SQLRETURN Allocate(SQLHANDLE parent) {
    SQLHANDLE fresh = SQL_NULL_HANDLE;
    const SQLRETURN rc = SQLAllocHandle(Kind, parent, &fresh);
    if ((rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && fresh != SQL_NULL_HANDLE) {
      if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(Kind, handle_);
      handle_ = fresh;
    }
    return rc;
  }

  // Frees the handle; on success it is forgotten, on failure it stays owned.
  SQLRETURN Free() {
    if (handle_ == SQL_NULL_HANDLE) return SQL_SUCCESS;
    const SQLRETURN rc = SQLFreeHandle(Kind, handle_);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) handle_ = SQL_NULL_HANDLE;
    return rc;
  }

  // Gives up a handle the driver manager refused to free, so that the owner can still reach
  // its unallocated state. The handle is lost to the driver manager.
  void Abandon() { handle_ = SQL_NULL_HANDLE; }

 private:
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

using EnvHandle = OdbcHandle<SQL_HANDLE_ENV>;
using DbcHandle = OdbcHandle<SQL_HANDLE_DBC>;
using StmtHandle = OdbcHandle<SQL_HANDLE_STMT>;

}  // namespace selvane
