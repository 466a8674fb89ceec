#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "odbc/Env.h"
#include "odbc/Handle.h"
#include "odbc/OdbcHandle.h"

namespace selvane {

// Column sizes a parameter gets when the driver cannot describe it, per driver.
struct TDriverRec {
  std::string Key;  // DBMS name ";" driver file name, as DriverIdentity answers
  std::int32_t CharSize = 255;
  std::int32_t VarCharSize = 255;
  std::int32_t LongVarCharSize = 2147483647;
  std::int32_t BinarySize = 255;
  std::int32_t VarBinarySize = 255;
  std::int32_t LongVarBinarySize = 2147483647;
  std::int32_t DecimalSize = 15;
  std::int32_t NumericSize = 15;
  std::int32_t TimestampSize = 19;
  std::int16_t DecimalDigits = 15;
  std::int16_t NumericDigits = 15;
  std::int16_t TimestampDigits = 0;
};

// One row of SQLGetTypeInfo: the name a CREATE TABLE uses and what goes in its parentheses.
struct TDriverType {
  std::string TypeName;
  std::int64_t ColumnSize = 0;  // the longest value, in characters or bytes; 0 when unknown
  std::string CreateParams;     // e.g. "length", "precision,scale"; empty for none
};

// The limits rows every connection starts with, "Default" first.
std::vector<TDriverRec> DefaultDriverRecs();

// A value of a driver-connect text as it goes after "NAME=": one that could end its attribute
// (";") or open a braced one goes in braces with every "}" doubled, so that nothing in it (a
// password with ";", say) becomes an attribute of its own.
std::string BracedAttributeValue(const std::string& value);

// An ODBC connection. Its handle is allocated on first use; statements are its children and
// are freed before it disconnects or frees its handle.
class THdbc : public THbase {
 public:
  THdbc();
  ~THdbc() override;

  bool Init() override;
  bool Terminate() override;
  SQLSMALLINT HandleType() const override { return SQL_HANDLE_DBC; }
  SQLHANDLE Handle() const override { return handle_.Get(); }
  THbase* ParentHandle() const override;
  TChildren& Children() { return children_; }

  // Connects unless connected: SQLConnect with DataSource, UserName and Password when
  // InfoPrompt is 0, Driver is empty and there are no Attributes; SQLDriverConnect with
  // ConnectString() otherwise.
  void Connect();
  void Disconnect();
  bool Connected() const { return connected_; }
  void SetConnected(bool connected);

  // Which call Connect makes, and the text it gives SQLDriverConnect: "DSN=", "UID=", "PWD="
  // and "DRIVER=" parts for the values that are not empty, then every Attributes line, each
  // followed by ";". Values are sent as they are.
  bool UsesDriverConnect() const;
  std::string ConnectString() const;

  const std::string& Driver() const { return driver_; }
  void SetDriver(const std::string& value) { driver_ = value; }
  const std::string& DataSource() const { return data_source_; }
  void SetDataSource(const std::string& value) { data_source_ = value; }
  const std::string& UserName() const { return user_name_; }
  void SetUserName(const std::string& value) { user_name_ = value; }
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& value) { password_ = value; }
  // Key=value lines added to the connection string.
  const TStringList& Attributes() const { return attributes_; }
  TStringList& Attributes() { return attributes_; }
  void SetAttributes(const TStringList& lines) { attributes_ = lines; }

  SQLUINTEGER IsolationLevel() const { return isolation_level_; }
  // Stores the level and applies it to an allocated handle; never disconnects.
  void SetIsolationLevel(SQLUINTEGER level);
  // The DriverCompletion argument of SQLDriverConnect; not 0 means SQLDriverConnect is used.
  SQLUSMALLINT InfoPrompt() const { return info_prompt_; }
  void SetInfoPrompt(SQLUSMALLINT prompt) { info_prompt_ = prompt; }
  SQLUINTEGER CursorLib() const { return cursor_lib_; }
  // Disconnects first, stores the value and applies it to an allocated handle.
  void SetCursorLib(SQLUINTEGER value);

  // The pooling mode of the process environment.
  TConnectionPooling ConnectionPooling() const;
  void SetConnectionPooling(TConnectionPooling mode);
  std::string Version() const { return "5.05"; }
  void SetVersion(const std::string&) {}

  // Manual commit until Commit and EndTransaction; each connects first.
  void StartTransaction();
  void Commit();
  void EndTransaction();

  // SQLGetFunctions for one function; a failing call answers false.
  bool FunctionSupported(SQLUSMALLINT functionId);
  // SQLGetInfo; a failing call answers empty text or 0 instead of raising.
  std::string InfoString(SQLUSMALLINT infoType);
  std::int32_t InfoInteger(SQLUSMALLINT infoType);
  // DBMS name ";" driver file name, e.g. "Microsoft SQL Server;sqlsrv32.dll".
  std::string DriverIdentity();
  // True when DriverIdentity equals one of the names without regard to case.
  bool IsDriver(std::initializer_list<std::string> names);
  bool IsDriver(const std::vector<std::string>& names);
  // What the driver says about the database behind the connection (each connects first; a
  // failing call answers empty, as InfoString does).
  // SQL_DBMS_NAME: "PostgreSQL", "MariaDB", "SQLite", "Microsoft SQL Server", ...
  std::string DbmsName();
  // SQL_IDENTIFIER_QUOTE_CHAR: the character that quotes identifiers; " " when the database
  // has none.
  std::string IdentifierQuoteChar();
  // SQL_SERVER_NAME and SQL_DATABASE_NAME: the server and the database the driver says it
  // reached (for SQLite the database file).
  std::string ServerName();
  std::string DatabaseName();
  // SQL_KEYWORDS: the database's own reserved words (beyond ODBC's), upper case.
  std::vector<std::string> Keywords();
  // SQLGetTypeInfo for one SQL data type: the database's types for it, best match first.
  std::vector<TDriverType> TypesOf(SQLSMALLINT sqlType);

  // Connects; true when the driver cannot describe parameters (SQLDescribeParam missing).
  bool NoDescribeParam();

  // The first limits row whose key equals `key` without regard to case; nullptr when none.
  const TDriverRec* FindDriverRec(const std::string& key) const;
  std::vector<TDriverRec>& DriverRecs() { return driver_recs_; }
  const std::vector<TDriverRec>& DriverRecs() const { return driver_recs_; }

  const THandleNotify& BeforeConnect() const { return before_connect_; }
  void SetBeforeConnect(THandleNotify event) { before_connect_ = std::move(event); }
  const THandleNotify& AfterConnect() const { return after_connect_; }
  void SetAfterConnect(THandleNotify event) { after_connect_ = std::move(event); }
  const THandleNotify& BeforeDisconnect() const { return before_disconnect_; }
  void SetBeforeDisconnect(THandleNotify event) { before_disconnect_ = std::move(event); }
  const THandleNotify& AfterDisconnect() const { return after_disconnect_; }
  void SetAfterDisconnect(THandleNotify event) { after_disconnect_ = std::move(event); }

 protected:
  virtual void DoBeforeConnect();
  virtual void DoAfterConnect();
  virtual void DoBeforeDisconnect();
  virtual void DoAfterDisconnect();

 private:
  void ApplyCursorLib();
  void ApplyIsolationLevel();

  DbcHandle handle_;
  TChildren children_;
  bool connected_ = false;
  std::string driver_;
  std::string data_source_;
  std::string user_name_;
  std::string password_;
  TStringList attributes_;
  SQLUINTEGER isolation_level_ = SQL_TXN_READ_COMMITTED;
  SQLUSMALLINT info_prompt_ = SQL_DRIVER_NOPROMPT;
  SQLUINTEGER cursor_lib_ = SQL_CUR_USE_DRIVER;
  bool no_describe_param_ = false;
  std::vector<TDriverRec> driver_recs_;
  THandleNotify before_connect_;
  THandleNotify after_connect_;
  THandleNotify before_disconnect_;
  THandleNotify after_disconnect_;
};

}  // namespace selvane
