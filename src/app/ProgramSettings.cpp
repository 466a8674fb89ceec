#include "app/ProgramSettings.h"

#include <cstdlib>

#include "transfer/company/CompanyCopy.h"
#include "transfer/ends/OpenDatabase.h"

namespace selvane {

std::string InterBasePassword() {
  return InterBasePasswordSetting(std::getenv(kInterBasePasswordVariable));
}

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

TAliasLocations AliasLocations() {
  return TAliasLocations{Variable(kAliasFileVariable), Variable("XDG_CONFIG_HOME"),
                         Variable("HOME")};
}

std::vector<std::string> DataSourceFiles() {
  const std::string userFile = Variable("ODBCINI");
  const std::string systemFolder = Variable("ODBCSYSINI");
  return {userFile.empty() ? Variable("HOME") + "/.odbc.ini" : userFile,
          (systemFolder.empty() ? std::string("/etc") : systemFolder) + "/odbc.ini"};
}

std::string CompanyCopyTarget() {
  return CompanyCopyPath(std::getenv(kCompanyCopyVariable), std::getenv("HOME"));
}

}  // namespace selvane
