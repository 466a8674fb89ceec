#include "odbc/Env.h"

#include <cstdlib>

namespace selvane {

namespace {

SQLUINTEGER PoolingValue(TConnectionPooling mode) {
  switch (mode) {
    case TConnectionPooling::cpOff:
      return SQL_CP_OFF;
    case TConnectionPooling::cpOnePerDriver:
      return SQL_CP_ONE_PER_DRIVER;
    case TConnectionPooling::cpOnePerEnv:
      return SQL_CP_ONE_PER_HENV;
    case TConnectionPooling::cpDefault:
      break;
  }
  return SQL_CP_DEFAULT;
}

}  // namespace

THenv::THenv() : error_(std::make_unique<TODBCError>(*this)) { Init(); }

THenv::~THenv() {
  BeginDestruction();
  DestroyComponents();
  TSuppressErrors quiet(*this);
  try {
    FreeHandle();
  } catch (...) {  // nothing is raised while suppressed; a destructor must not throw anyway
  }
}

bool THenv::Init() {
  if (Allocated()) return true;
  if (pooling_ != TConnectionPooling::cpDefault) {
    // Connection pooling is a process attribute, set with a null environment handle. The
    // driver manager here cannot read it back (SQL_INVALID_HANDLE), so an unreadable value
    // is set rather than assumed to be right.
    const SQLUINTEGER wanted = PoolingValue(pooling_);
    SQLUINTEGER current = 0;
    const SQLRETURN read = SQLGetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING, &current,
                                         sizeof current, nullptr);
    if (!IsSuccess(read) || current != wanted) {
      Check(SQLSetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(wanted)),
                          SQL_IS_UINTEGER));
    }
  }
  if (!IsSuccess(Check(handle_.Allocate(SQL_NULL_HANDLE)))) return false;
  if (!IsSuccess(Check(SQLSetEnvAttr(handle_.Get(), SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))))
    return false;
  THbase::Init();
  return true;
}

bool THenv::Terminate() {
  THbase::Terminate();
  children_.TerminateAll();
  return !Allocated();
}

void THenv::FreeHandle() {
  if (!Allocated()) return;
  Terminate();
  Check(handle_.Free());
  // Only reached with the handle still held when errors are suppressed: give it up.
  handle_.Abandon();
}

void THenv::SetConnectionPooling(TConnectionPooling mode) {
  if (mode == pooling_) return;
  FreeHandle();
  pooling_ = mode;
  Init();
}

namespace {

// Emptied at exit by ShutdownGlobalEnv, which is registered after the slot exists and so runs
// before the slot itself is destroyed.
std::unique_ptr<THenv>& GlobalEnvSlot() {
  static std::unique_ptr<THenv> env;
  return env;
}

}  // namespace

THenv& GlobalEnv() {
  auto& slot = GlobalEnvSlot();
  if (!slot) {
    static const bool registered = std::atexit(ShutdownGlobalEnv) == 0;
    (void)registered;
    slot = std::make_unique<THenv>();
  }
  return *slot;
}

THenv* GlobalEnvIfCreated() { return GlobalEnvSlot().get(); }

void ShutdownGlobalEnv() {
  auto& slot = GlobalEnvSlot();
  if (!slot) return;
  slot->SetErrorSuppressed(true);
  // End every connection while they can still reach the environment through the slot
  // (unique_ptr::reset empties the slot before it destroys the object).
  slot->FreeHandle();
  slot.reset();
}

}  // namespace selvane
