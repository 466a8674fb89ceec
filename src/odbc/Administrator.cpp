#include "odbc/Administrator.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include "core/Text.h"
#include "odbc/Env.h"
#include "odbc/OCLError.h"
#include "odbc/PromptWindow.h"

namespace selvane {

namespace {

// The installer's own check lets control characters through, and a line break in a name would
// split the profile section it becomes.
bool AcceptableName(const std::string& name) {
  if (name.empty()) return true;
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  return !control && SQLValidDSN(name.c_str());
}

std::string Text(const SQLCHAR* buffer) { return reinterpret_cast<const char*>(buffer); }

}  // namespace

void TOEAdministrator::SetDataSourceType(TDataSourceType value) {
  data_source_type_ = value;
  stale_ = true;
}

void TOEAdministrator::SetDataSource(const std::string& value) {
  const std::string trimmed = Trim(value);
  if (AcceptableName(trimmed)) data_source_ = trimmed;
}

const TStringList& TOEAdministrator::DataSourceList() {
  if (stale_) FillLists();
  stale_ = false;
  return names_;
}

void TOEAdministrator::FillLists() {
  names_.Clear();
  drivers_.Clear();
  THenv& env = GlobalEnv();
  env.Init();
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  if (data_source_type_ == TDataSourceType::dsUser) direction = SQL_FETCH_FIRST_USER;
  if (data_source_type_ == TDataSourceType::dsSystem) direction = SQL_FETCH_FIRST_SYSTEM;
  for (;;) {
    SQLCHAR name[256] = {};
    SQLCHAR description[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    const SQLRETURN rc = SQLDataSources(env.Handle(), direction, name, sizeof name, &nameLength,
                                        description, sizeof description, &descriptionLength);
    // End of the list and failures alike end the listing; what was read stays.
    if (!IsSuccess(rc)) break;
    names_.Add(Text(name));
    drivers_.Add(Text(description));
    direction = SQL_FETCH_NEXT;
  }
}

std::string TOEAdministrator::DriverOf(const std::string& name) {
  const TStringList& names = DataSourceList();
  for (int i = 0; i < names.Count(); ++i)
    if (SameText(names.Strings(i), name)) return drivers_.Strings(i);
  return "";
}

std::string TOEAdministrator::AttributeText() const {
  std::string text;
  const auto add = [&text](const std::string& entry) {
    text += entry;
    text += '\0';
  };
  if (!data_source_.empty()) add("DSN=" + data_source_);
  if (!user_name_.empty()) add("UID=" + user_name_);
  if (!password_.empty()) add("PWD=" + password_);
  for (const std::string& line : attributes_) add(line);
  text += '\0';
  return text;
}

unsigned short TOEAdministrator::CreateRequest() const {
  return data_source_type_ == TDataSourceType::dsSystem ? ODBC_ADD_SYS_DSN : ODBC_ADD_DSN;
}

unsigned short TOEAdministrator::DeleteRequest() const {
  switch (data_source_type_) {
    case TDataSourceType::dsUser:
      return ODBC_REMOVE_DSN;
    case TDataSourceType::dsSystem:
      return ODBC_REMOVE_SYS_DSN;
    case TDataSourceType::dsDefault:
      break;
  }
  return ODBC_REMOVE_DEFAULT_DSN;
}

bool TOEAdministrator::CreateDataSource() { return Configure(CreateRequest()); }

bool TOEAdministrator::DeleteDataSource() { return Configure(DeleteRequest()); }

bool TOEAdministrator::Configure(unsigned short request) {
  if (driver_.empty()) throw EQuarnelix("No Driver Value Specified");
  const SQLHWND parent = prompt_ ? PromptWindow() : nullptr;
  const std::string attributes = AttributeText();
  return SQLConfigDataSource(parent, request, driver_.c_str(), attributes.c_str()) != 0;
}

}  // namespace selvane
