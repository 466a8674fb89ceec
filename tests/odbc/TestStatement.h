#pragma once

#include <string>

#include "odbc/OCL.h"

namespace selvane::test {

// A bare statement handle object for tests of the connection and error layer: it lives in its
// connection's children list like a real statement and reports through the same error object.
class TestStatement : public THbase {
 public:
  explicit TestStatement(THdbc& dbc) : dbc_(dbc) {}
  ~TestStatement() override {
    BeginDestruction();
    if (!Allocated()) return;
    TSuppressErrors quiet(GlobalEnv());
    Terminate();
  }

  bool Init() override {
    if (Allocated()) return true;
    dbc_.Connect();
    dbc_.Children().Add(*this);
    const SQLRETURN rc = handle_.Allocate(dbc_.Handle());
    if (!IsSuccess(rc)) {
      dbc_.Children().Remove(*this);
      Check(rc);
      return false;
    }
    THbase::Init();
    return true;
  }
  bool Terminate() override {
    THbase::Terminate();
    if (Allocated()) {
      dbc_.Children().Remove(*this);
      Check(handle_.Free());
      handle_.Abandon();
    }
    return !Allocated();
  }
  SQLSMALLINT HandleType() const override { return SQL_HANDLE_STMT; }
  SQLHANDLE Handle() const override { return handle_.Get(); }
  THbase* ParentHandle() const override { return &dbc_; }

  void Execute(const std::string& sql) {
    Init();
    SQLFreeStmt(handle_.Get(), SQL_CLOSE);
    Check(SQLExecDirect(handle_.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                        SQL_NTS));
  }
  // Column 1 of the next row as text; empty at the end of the rows.
  std::string FetchText() {
    if (SQLFetch(handle_.Get()) != SQL_SUCCESS) return "";
    char buf[1024] = {};
    SQLLEN len = 0;
    Check(SQLGetData(handle_.Get(), 1, SQL_C_CHAR, buf, sizeof buf, &len));
    return len == SQL_NULL_DATA ? "" : std::string(buf);
  }
  std::string Scalar(const std::string& sql) {
    Execute(sql);
    return FetchText();
  }

 private:
  THdbc& dbc_;
  StmtHandle handle_;
};

}  // namespace selvane::test
