#include "odbc/Dbc.h"

#include <cstring>

#include "core/Text.h"
#include "odbc/PromptWindow.h"

namespace selvane {

namespace {

SQLCHAR* Text(const std::string& s) {
  // The ODBC prototypes take non-const text they never write to.
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

SQLPOINTER Value(SQLULEN v) { return reinterpret_cast<SQLPOINTER>(v); }

}  // namespace

THdbc::THdbc() : driver_recs_(DefaultDriverRecs()) {}

THdbc::~THdbc() {
  BeginDestruction();
  DestroyComponents();
  if (!Allocated()) return;
  TSuppressErrors quiet(GlobalEnv());
  try {
    Terminate();
  } catch (...) {  // nothing is raised while suppressed; a destructor must not throw anyway
  }
}

THbase* THdbc::ParentHandle() const { return GlobalEnvIfCreated(); }

bool THdbc::Init() {
  if (Allocated()) return true;
  THenv& env = GlobalEnv();
  env.Children().Add(*this);
  const SQLRETURN rc = handle_.Allocate(env.Handle());
  if (!IsSuccess(rc)) {
    env.Children().Remove(*this);
    Check(rc);
    return false;
  }
  SetRetCode(rc);
  ApplyCursorLib();
  THbase::Init();
  return true;
}

bool THdbc::Terminate() {
  THbase::Terminate();
  if (Allocated()) {
    children_.TerminateAll();
    if (connected_) Disconnect();
    if (THenv* env = GlobalEnvIfCreated()) env->Children().Remove(*this);
    Check(handle_.Free());
    handle_.Abandon();  // still held only when the failure was suppressed
  }
  return !Allocated();
}

bool THdbc::UsesDriverConnect() const {
  return info_prompt_ != SQL_DRIVER_NOPROMPT || !driver_.empty() || attributes_.Count() > 0;
}

std::string BracedAttributeValue(const std::string& value) {
  if (value.find_first_of(";{}") == std::string::npos) return value;
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + '}';
}

std::string THdbc::ConnectString() const {
  std::string s;
  if (!data_source_.empty()) s += "DSN=" + BracedAttributeValue(data_source_) + ";";
  if (!user_name_.empty()) s += "UID=" + BracedAttributeValue(user_name_) + ";";
  if (!password_.empty()) s += "PWD=" + BracedAttributeValue(password_) + ";";
  // A driver name is commonly written in braces already ("{SQL Server}").
  const bool braced = driver_.size() >= 2 && driver_.front() == '{' && driver_.back() == '}';
  if (!driver_.empty()) s += "DRIVER=" + (braced ? driver_ : BracedAttributeValue(driver_)) + ";";
  for (const std::string& line : attributes_) s += line + ";";
  return s;
}

void THdbc::Connect() {
  Init();
  if (connected_) return;
  DoBeforeConnect();
  ApplyCursorLib();
  SQLRETURN rc;
  if (!UsesDriverConnect()) {
    rc = SQLConnect(handle_.Get(), Text(data_source_), SQL_NTS, Text(user_name_), SQL_NTS,
                    Text(password_), SQL_NTS);
  } else {
    const std::string text = ConnectString();
    SQLCHAR completed[256] = {};
    SQLSMALLINT completed_length = 0;
    rc = SQLDriverConnect(handle_.Get(), PromptWindow(), Text(text), SQL_NTS, completed,
                          sizeof completed, &completed_length, info_prompt_);
  }
  // A suppressed failure must not pass for a connection.
  if (!IsSuccess(Check(rc))) return;
  connected_ = true;
  ApplyIsolationLevel();
  if (connected_) no_describe_param_ = !FunctionSupported(SQL_API_SQLDESCRIBEPARAM);
  if (connected_) DoAfterConnect();
}

void THdbc::Disconnect() {
  if (!connected_) return;
  DoBeforeDisconnect();
  children_.TerminateAll();
  SQLRETURN rc = SQLDisconnect(handle_.Get());
  if (!IsSuccess(rc) && GlobalEnv().ErrorSuppressed()) {
    // Being torn down: a driver that refuses to leave an open transaction would keep the
    // session (and its locks) alive behind a handle nobody can reach any more.
    SQLEndTran(SQL_HANDLE_DBC, handle_.Get(), SQL_ROLLBACK);
    rc = SQLDisconnect(handle_.Get());
  }
  Check(rc);
  connected_ = false;
  DoAfterDisconnect();
}

void THdbc::SetConnected(bool connected) {
  if (connected)
    Connect();
  else
    Disconnect();
}

void THdbc::ApplyCursorLib() {
  if (connected_) Disconnect();
  if (!Allocated()) return;
  SQLULEN current = 0;
  const SQLRETURN read =
      SQLGetConnectAttr(handle_.Get(), SQL_ATTR_ODBC_CURSORS, &current, sizeof current, nullptr);
  if (IsSuccess(read) && current != cursor_lib_)
    Check(SQLSetConnectAttr(handle_.Get(), SQL_ATTR_ODBC_CURSORS, Value(cursor_lib_),
                            SQL_IS_UINTEGER));
}

void THdbc::SetCursorLib(SQLUINTEGER value) {
  if (connected_) Disconnect();
  cursor_lib_ = value;
  ApplyCursorLib();
}

void THdbc::ApplyIsolationLevel() {
  if (!Allocated()) return;
  SQLULEN current = 0;
  const SQLRETURN read =
      SQLGetConnectAttr(handle_.Get(), SQL_ATTR_TXN_ISOLATION, &current, sizeof current, nullptr);
  if (IsSuccess(read) && current != isolation_level_)
    Check(SQLSetConnectAttr(handle_.Get(), SQL_ATTR_TXN_ISOLATION, Value(isolation_level_), 0));
}

void THdbc::SetIsolationLevel(SQLUINTEGER level) {
  isolation_level_ = level;
  ApplyIsolationLevel();
}

TConnectionPooling THdbc::ConnectionPooling() const { return GlobalEnv().ConnectionPooling(); }

void THdbc::SetConnectionPooling(TConnectionPooling mode) {
  GlobalEnv().SetConnectionPooling(mode);
}

void THdbc::StartTransaction() {
  Connect();
  Check(SQLSetConnectAttr(handle_.Get(), SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_OFF),
                          SQL_IS_UINTEGER));
}

void THdbc::Commit() {
  Connect();
  Check(SQLEndTran(SQL_HANDLE_DBC, handle_.Get(), SQL_COMMIT));
}

void THdbc::EndTransaction() {
  Commit();
  Check(SQLSetConnectAttr(handle_.Get(), SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_ON),
                          SQL_IS_UINTEGER));
}

bool THdbc::FunctionSupported(SQLUSMALLINT functionId) {
  if (functionId == SQL_API_ALL_FUNCTIONS || functionId == SQL_API_ODBC3_ALL_FUNCTIONS)
    throw EQuarnelix(ocl_text::kMultipleFunctions);
  Connect();
  SQLUSMALLINT supported = SQL_FALSE;
  const SQLRETURN rc = SQLGetFunctions(handle_.Get(), functionId, &supported);
  SetRetCode(rc);
  return IsSuccess(rc) && supported != SQL_FALSE;
}

std::string THdbc::InfoString(SQLUSMALLINT infoType) {
  Connect();
  std::vector<char> buffer(256, '\0');
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(handle_.Get(), infoType, buffer.data(),
                            static_cast<SQLSMALLINT>(buffer.size()), &length);
  if (IsSuccess(rc) && length >= static_cast<SQLSMALLINT>(buffer.size())) {
    // Longer answers (keyword lists) are read whole rather than cut at the first buffer.
    buffer.assign(static_cast<std::size_t>(length) + 1, '\0');
    rc = SQLGetInfo(handle_.Get(), infoType, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                    &length);
  }
  SetRetCode(rc);
  if (!IsSuccess(rc)) return "";
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::int32_t THdbc::InfoInteger(SQLUSMALLINT infoType) {
  Connect();
  // Eight zeroed bytes: 16- and 32-bit answers land in the low bytes, and a driver that
  // answers a 64-bit value cannot write past the buffer.
  SQLULEN value = 0;
  const SQLRETURN rc = SQLGetInfo(handle_.Get(), infoType, &value, sizeof value, nullptr);
  SetRetCode(rc);
  return IsSuccess(rc) ? static_cast<std::int32_t>(value) : 0;
}

std::string THdbc::DriverIdentity() {
  return InfoString(SQL_DBMS_NAME) + ";" + InfoString(SQL_DRIVER_NAME);
}

bool THdbc::IsDriver(std::initializer_list<std::string> names) {
  return IsDriver(std::vector<std::string>(names));
}

bool THdbc::IsDriver(const std::vector<std::string>& names) {
  const std::string identity = DriverIdentity();
  for (const std::string& name : names)
    if (SameText(identity, name)) return true;
  return false;
}

bool THdbc::NoDescribeParam() {
  Connect();
  return no_describe_param_;
}

void THdbc::DoBeforeConnect() {
  if (before_connect_) before_connect_(*this);
}
void THdbc::DoAfterConnect() {
  if (after_connect_) after_connect_(*this);
}
void THdbc::DoBeforeDisconnect() {
  if (before_disconnect_) before_disconnect_(*this);
}
void THdbc::DoAfterDisconnect() {
  if (after_disconnect_) after_disconnect_(*this);
}

}  // namespace selvane
