#pragma once

#include <memory>

#include "odbc/Handle.h"
#include "odbc/OCLError.h"
#include "odbc/OdbcHandle.h"

namespace selvane {

enum class TConnectionPooling { cpDefault, cpOff, cpOnePerDriver, cpOnePerEnv };

// The ODBC environment. There is one per process, reached through GlobalEnv(); connections
// are its children.
class THenv : public THbase {
 public:
  // Allocates the handle at once; failure raises.
  THenv();
  ~THenv() override;

  bool Init() override;
  // Terminates every connection; the environment handle itself stays allocated.
  bool Terminate() override;
  SQLSMALLINT HandleType() const override { return SQL_HANDLE_ENV; }
  SQLHANDLE Handle() const override { return handle_.Get(); }
  THbase* ParentHandle() const override { return nullptr; }

  // Terminates everything under the environment, then frees its handle.
  void FreeHandle();

  TConnectionPooling ConnectionPooling() const { return pooling_; }
  // A new mode frees the environment (ending every connection and statement of it), then
  // allocates it again under the new mode.
  void SetConnectionPooling(TConnectionPooling mode);

  // While set, failed calls are not raised and operations complete their state changes.
  bool ErrorSuppressed() const { return suppress_errors_; }
  void SetErrorSuppressed(bool suppressed) { suppress_errors_ = suppressed; }

  TODBCError& Error() { return *error_; }
  TChildren& Children() { return children_; }

 private:
  std::unique_ptr<TODBCError> error_;
  EnvHandle handle_;
  TChildren children_;
  TConnectionPooling pooling_ = TConnectionPooling::cpDefault;
  bool suppress_errors_ = false;
};

// Sets the environment's suppression flag for a scope and puts the previous value back.
class TSuppressErrors {
 public:
  explicit TSuppressErrors(THenv& env) : env_(env), previous_(env.ErrorSuppressed()) {
    env_.SetErrorSuppressed(true);
  }
  ~TSuppressErrors() { env_.SetErrorSuppressed(previous_); }
  TSuppressErrors(const TSuppressErrors&) = delete;
  TSuppressErrors& operator=(const TSuppressErrors&) = delete;

 private:
  THenv& env_;
  bool previous_;
};

// The process environment, created on first use.
THenv& GlobalEnv();
// The process environment when it exists, without creating it.
THenv* GlobalEnvIfCreated();
// Frees the process environment with errors suppressed, ending every connection and
// statement; runs at process exit, and a later GlobalEnv() starts a new one.
void ShutdownGlobalEnv();

}  // namespace selvane
