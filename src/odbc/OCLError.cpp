#include "odbc/OCLError.h"

#include <cstring>

#include "core/Text.h"
#include "odbc/Env.h"
#include "odbc/Handle.h"

namespace selvane {

namespace {

const char* const kUnableToRetrieve = "Unable to Retrieve ODBC Error";
const char* const kInvalidHandle = "Invalid ODBC Handle";
const char* const kNoDataFound = "No Data Found";
const char* const kReturnCode = "ODBC Return Code ";

constexpr std::size_t kMessageCharacters = 255;
// Room for 255 characters of four UTF-8 bytes each and the terminator.
constexpr SQLSMALLINT kMessageBuffer = 1024;

bool IsConnectionFailure(const std::vector<TErrorRec>& errors) {
  for (const TErrorRec& rec : errors)
    if (rec.SqlState.rfind("08", 0) == 0) return true;
  return false;
}

// What an EODBC says: its first record's text, exactly as the driver gave it.
std::string FirstMessage(const std::vector<TErrorRec>& errors) {
  return errors.empty() ? std::string() : errors.front().MessageText;
}

// Length of the UTF-8 sequence that starts at s[i], or 0 when it is not valid there.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t n;
  if (lead < 0x80)
    return 1;
  else if (lead >= 0xC2 && lead <= 0xDF)
    n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    n = 4;
  else
    return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string CutToCharacters(const std::string& text, std::size_t count) {
  std::size_t pos = 0;
  std::size_t characters = 0;
  while (pos < text.size() && characters < count) {
    const std::size_t n = Utf8SequenceLength(text, pos);
    if (n == 0) return text.substr(0, count);  // not UTF-8: cut bytes
    pos += n;
    ++characters;
  }
  // Past the cut the rest must still be valid for the text to count as UTF-8.
  for (std::size_t rest = pos; rest < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, rest);
    if (n == 0) return text.substr(0, count);
    rest += n;
  }
  return text.substr(0, pos);
}

namespace ocl_text {
std::string HdbcNotSet(const std::string& componentName) {
  return "Property Hdbc of " + componentName + " not set.";
}
std::string TokenNotFound(const std::string& name) {
  return "Token " + UpperCase(name) + " not found in SQL statement.";
}
std::string IdentifierNotFound(const std::string& name) {
  return "Identifier " + name + " not found in result set.";
}
std::string ValueOutOfRange(const std::string& value, const std::string& column) {
  return "Value " + value + " out of range for column " + column + ".";
}
}  // namespace ocl_text

// What all copies of one EODBC share: the records, and the duty to tear down the connection
// after a connection failure when the last copy goes.
struct EODBC::Shared {
  std::vector<TErrorRec> errors;
  std::weak_ptr<THandleLife> source;
  bool had_source = false;

  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  ~Shared() {
    if (!IsConnectionFailure(errors)) return;
    try {
      Teardown();
    } catch (...) {  // errors are suppressed around the teardown; nothing may escape here
    }
  }

  void Teardown() const {
    if (!had_source) return;
    THenv* env = GlobalEnvIfCreated();
    if (env == nullptr) return;  // already shut down: nothing is left allocated
    const auto life = source.lock();
    TSuppressErrors quiet(*env);
    if (!life || life->object == nullptr || life->destroying) {
      // The failing object is gone or half gone, and with it the way to its connection.
      env->Terminate();
      return;
    }
    THbase* target = life->object;
    if (target->HandleType() == SQL_HANDLE_STMT) target = target->ParentHandle();
    if (target != nullptr) target->Terminate();
  }
};

EODBC::EODBC(THbase* source, std::vector<TErrorRec> errors, SQLRETURN retCode)
    : EDatabaseError(FirstMessage(errors)),
      EQuarnelix(FirstMessage(errors)),
      state_(std::make_shared<Shared>()),
      ret_code_(retCode) {
  state_->errors = std::move(errors);
  if (source != nullptr) {
    state_->source = source->Life();
    state_->had_source = true;
  }
}

// The virtual base takes the message before the records are moved into the shared state; the
// EConnectionLost base's own message is unused, as the virtual base is built once, here.
EODBCConnectionLost::EODBCConnectionLost(THbase* source, std::vector<TErrorRec> errors,
                                         SQLRETURN retCode)
    : EDatabaseError(FirstMessage(errors)),
      EODBC(source, std::move(errors), retCode),
      EConnectionLost(std::string()) {}

bool ReportsLostConnection(const std::vector<TErrorRec>& errors) {
  for (const TErrorRec& error : errors)
    if (error.SqlState.starts_with("08") || error.SqlState.starts_with("57P0")) return true;
  return false;
}

THbase* EODBC::Source() const {
  const auto life = state_->source.lock();
  if (!life || life->destroying) return nullptr;
  return life->object;
}

const std::vector<TErrorRec>& EODBC::Errors() const { return state_->errors; }
int EODBC::ErrorCount() const { return static_cast<int>(state_->errors.size()); }

bool EODBC::Next() {
  if (error_index_ < ErrorCount()) {
    ++error_index_;
    return error_index_ < ErrorCount();
  }
  return false;
}

bool EODBC::Prev() {
  if (error_index_ > -1) {
    --error_index_;
    return error_index_ > -1;
  }
  return false;
}

std::string EODBC::SqlState() const {
  if (error_index_ < 0 || error_index_ >= ErrorCount()) return "";
  return state_->errors[static_cast<std::size_t>(error_index_)].SqlState;
}

SQLINTEGER EODBC::NativeError() const {
  if (error_index_ < 0 || error_index_ >= ErrorCount()) return 0;
  return state_->errors[static_cast<std::size_t>(error_index_)].NativeError;
}

std::string EODBC::MessageText() const {
  if (error_index_ < 0 || error_index_ >= ErrorCount()) return "";
  return state_->errors[static_cast<std::size_t>(error_index_)].MessageText;
}

std::vector<TErrorRec> TODBCError::GetErrors(SQLRETURN code) const {
  std::vector<TErrorRec> records;
  if (code == SQL_ERROR || code == SQL_SUCCESS_WITH_INFO) {
    SQLRETURN rc = SQL_NO_DATA;
    for (SQLSMALLINT number = 1;; ++number) {
      SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
      SQLCHAR message[kMessageBuffer] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      rc = SQLGetDiagRec(handle_type_, handle_, number, state, &native, message, kMessageBuffer,
                         &length);
      if (!IsSuccess(rc)) break;
      const auto* text = reinterpret_cast<const char*>(message);
      records.push_back(
          {std::string(reinterpret_cast<const char*>(state)), native,
           CutToCharacters(std::string(text, strnlen(text, sizeof message)), kMessageCharacters)});
    }
    if (records.empty() || rc != SQL_NO_DATA) records.push_back({"", 0, kUnableToRetrieve});
  } else if (code == SQL_INVALID_HANDLE) {
    records.push_back({"", 0, kInvalidHandle});
  } else if (code == SQL_NO_DATA) {
    records.push_back({"", 0, kNoDataFound});
  } else {
    records.push_back({"", 0, kReturnCode + std::to_string(code)});
  }
  return records;
}

void TODBCError::RaiseError(THbase& object, SQLRETURN code) {
  if (env_.ErrorSuppressed()) return;
  SQLSMALLINT type = object.HandleType();
  SQLHANDLE handle = object.Handle();
  if (handle == SQL_NULL_HANDLE) {
    // An object without a handle failed to allocate one; the driver manager puts the reason
    // on the handle it was to be allocated under.
    if (THbase* parent = object.ParentHandle()) {
      type = parent->HandleType();
      handle = parent->Handle();
    }
  }
  SetHandle(type, handle);
  std::vector<TErrorRec> errors = GetErrors(code);
  object.BeforeRaise();
  if (ReportsLostConnection(errors)) throw EODBCConnectionLost(&object, std::move(errors), code);
  throw EODBC(&object, std::move(errors), code);
}

}  // namespace selvane
