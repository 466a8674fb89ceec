#pragma once

// Errors of the ODBC layer: the library's own misuse errors (EQuarnelix), failed ODBC calls
// with the driver's diagnostic records (EODBC), and the error object that builds and raises
// them (TODBCError).

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ConnectionLost.h"
#include "core/Exception.h"

namespace selvane {

class THbase;
class THenv;
struct THandleLife;

// Success for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO only.
constexpr bool IsSuccess(SQLRETURN code) {
  return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

// Base of every failure this layer raises; its own misuse errors are raised as this class.
class EQuarnelix : public virtual EDatabaseError {
 public:
  explicit EQuarnelix(const std::string& message) : EDatabaseError(message) {}
  // Copied, never moved: a move through the virtual base could be done twice over.
  EQuarnelix(const EQuarnelix&) = default;
  EQuarnelix& operator=(const EQuarnelix&) = default;
};

// One diagnostic record. The layer's own records have an empty SqlState and NativeError 0.
struct TErrorRec {
  std::string SqlState;
  SQLINTEGER NativeError = 0;
  std::string MessageText;  // at most 255 characters
  bool operator==(const TErrorRec&) const = default;
};

// A failed ODBC call. The message is the first record's text, exactly as the driver gave it.
//
// When the records report a connection failure (SQLSTATE class "08"), the connection behind
// the failing handle is torn down once the last copy of the exception is gone, that is once
// whoever caught it is done with it; the copies share that duty, so it happens once.
class EODBC : public EQuarnelix {
 public:
  EODBC(THbase* source, std::vector<TErrorRec> errors, SQLRETURN retCode);

  // The handle object whose call failed; nullptr once it has been destroyed.
  THbase* Source() const;
  SQLRETURN RetCode() const { return ret_code_; }
  const std::vector<TErrorRec>& Errors() const;
  int ErrorCount() const;

  // The current record; navigation may step one place outside the records, where the
  // accessors answer empty values.
  int ErrorIndex() const { return error_index_; }
  void First() { error_index_ = 0; }
  bool Next();
  bool Prev();
  std::string SqlState() const;
  SQLINTEGER NativeError() const;
  std::string MessageText() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> state_;
  SQLRETURN ret_code_;
  int error_index_ = 0;
};

// A failed ODBC call whose records say the connection itself is gone (ReportsLostConnection):
// an EODBC with every record, and an EConnectionLost, so that a copy tells a lost connection
// by its type wherever it catches it.
class EODBCConnectionLost : public EODBC, public EConnectionLost {
 public:
  EODBCConnectionLost(THbase* source, std::vector<TErrorRec> errors, SQLRETURN retCode);
};

// Whether diagnostic records say the connection is gone: SQLSTATE class "08", or PostgreSQL's
// class 57P0 (the server ended the session: an administrator, a shutdown, a crash), which its
// driver passes through as they are.
bool ReportsLostConnection(const std::vector<TErrorRec>& errors);

// Reads the diagnostic records of the handle being reported and raises them as EODBC (as
// EODBCConnectionLost when they report a lost connection). One
// belongs to each environment; every handle object reports through the process environment's.
class TODBCError {
 public:
  explicit TODBCError(THenv& env) : env_(env) {}
  TODBCError(const TODBCError&) = delete;
  TODBCError& operator=(const TODBCError&) = delete;

  SQLSMALLINT HandleType() const { return handle_type_; }
  SQLHANDLE Handle() const { return handle_; }
  void SetHandle(SQLSMALLINT handleType, SQLHANDLE handle) {
    handle_type_ = handleType;
    handle_ = handle;
  }

  // The records for `code` of the handle held: the driver's for SQL_ERROR and
  // SQL_SUCCESS_WITH_INFO, otherwise one record of the layer's own.
  std::vector<TErrorRec> GetErrors(SQLRETURN code) const;

  // Raises EODBC for a failed call of `object`; returns without raising while the
  // environment suppresses errors.
  void RaiseError(THbase& object, SQLRETURN code);

 private:
  THenv& env_;
  SQLSMALLINT handle_type_ = SQL_HANDLE_ENV;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The fixed texts of the layer's own errors, raised as EQuarnelix.
namespace ocl_text {
std::string HdbcNotSet(const std::string& componentName);
inline const char* const kInvalidParameterToken = "Invalid parameter token in SQL statement.";
inline const char* const kBulkBlobs = "Cannot insert bulk blobs.";
inline const char* const kParamRowsDiffer = "Parameters bound for different numbers of rows.";
inline const char* const kBlobRetrieve =
    "Unable to retrieve blob.  You may have to increase the BlobSize property.";
inline const char* const kNoTableName =
    "Unable to determine table name:  set TargetTable property.";
inline const char* const kNoPrimaryCols =
    "Unable to determine primary columns:  set PrimaryCols property.";
std::string TokenNotFound(const std::string& name);       // the name in capitals
std::string IdentifierNotFound(const std::string& name);  // the name unchanged
// "Value " + value + " out of range for column " + column + "."
std::string ValueOutOfRange(const std::string& value, const std::string& column);
inline const char* const kMultipleFunctions =
    "Cannot return information for more than one function at a time.";
}  // namespace ocl_text

// Cuts a text to at most `count` characters: UTF-8 characters when the text is valid UTF-8,
// bytes otherwise, so that a cut never splits a character.
std::string CutToCharacters(const std::string& text, std::size_t count);

}  // namespace selvane
