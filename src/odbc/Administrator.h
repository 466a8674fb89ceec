#pragma once

#include <string>

#include "core/Component.h"
#include "core/StringList.h"

namespace selvane {

// Which data sources are listed, and which installer requests add and remove them.
enum class TDataSourceType { dsDefault, dsUser, dsSystem };

// The ODBC data sources of the machine with the driver of each, and adding or removing one
// through the installer (SQLConfigDataSource).
class TOEAdministrator : public TComponent {
 public:
  TOEAdministrator() = default;

  // When set, the installer may show the driver's setup window (parented to PromptWindow()).
  bool Prompt() const { return prompt_; }
  void SetPrompt(bool value) { prompt_ = value; }
  TDataSourceType DataSourceType() const { return data_source_type_; }
  // Also marks the lists stale when the value is unchanged.
  void SetDataSourceType(TDataSourceType value);
  // The driver's name as the driver manager lists it, e.g. "SQL Server".
  const std::string& Driver() const { return driver_; }
  void SetDriver(const std::string& value) { driver_ = value; }
  const std::string& DataSource() const { return data_source_; }
  // Stores the trimmed name when it is empty or a valid data source name; otherwise the
  // previous name stays.
  void SetDataSource(const std::string& value);
  const std::string& UserName() const { return user_name_; }
  void SetUserName(const std::string& value) { user_name_ = value; }
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& value) { password_ = value; }
  // Further keyword=value lines for the installer.
  const TStringList& Attributes() const { return attributes_; }
  TStringList& Attributes() { return attributes_; }
  void SetAttributes(const TStringList& lines) { attributes_ = lines; }

  // The names of the data sources of DataSourceType, read anew when stale.
  const TStringList& DataSourceList();
  // The driver of the named data source (names compare without regard to case); empty when it
  // is not listed.
  std::string DriverOf(const std::string& name);
  void RefreshDataSources() { stale_ = true; }

  // The installer's result; an empty Driver raises "No Driver Value Specified".
  bool CreateDataSource();
  bool DeleteDataSource();

  // What goes to the installer: "DSN=", "UID=", "PWD=" entries for the values that are set,
  // then every Attributes line; each entry followed by a NUL byte and the whole by one more.
  // Without any entry it is a single NUL byte, the empty list.
  std::string AttributeText() const;
  // The installer request for adding or removing under the current DataSourceType.
  unsigned short CreateRequest() const;
  unsigned short DeleteRequest() const;

 private:
  bool Configure(unsigned short request);
  void FillLists();

  bool prompt_ = false;
  TDataSourceType data_source_type_ = TDataSourceType::dsDefault;
  std::string driver_;
  std::string data_source_;
  std::string user_name_;
  std::string password_;
  TStringList attributes_;
  TStringList names_;
  TStringList drivers_;
  bool stale_ = true;
};

}  // namespace selvane
