// ConfigDSN, the entry point the driver manager's installer calls (SQLConfigDataSource) after it
// has loaded the driver's setup library and chosen the user's or the system's profile.

#include <odbcinst.h>

#include <new>
#include <optional>
#include <string>

#include "DialogPlugin.h"
#include "DsnProfile.h"
#include "DsnRequest.h"

namespace selvane::odbcsetup {
namespace {

bool Fail(unsigned code, const std::string& message) {
  SQLPostInstallerError(code, message.c_str());
  return false;
}
bool Fail(const TSetupError& error) { return Fail(error.Code, error.Message); }

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// A data source names its driver by the driver's name or by the driver library's path.
bool BelongsToDriver(const std::string& dsnDriver, const std::string& driver) {
  if (SameText(dsnDriver, driver)) return true;
  char path[4096] = {};
  SQLGetPrivateProfileString(driver.c_str(), "Driver", "", path, sizeof path, "odbcinst.ini");
  return path[0] != '\0' && dsnDriver == path;
}

// The existing data source of the request, checked to belong to the request's driver, so that
// one driver's setup never rewrites or removes another driver's data source.
std::optional<std::string> ExistingDriver(const TDsnRequest& request, const std::string& driver) {
  if (request.Name.empty()) {
    Fail(ODBC_ERROR_INVALID_DSN, "no data source name given");
    return std::nullopt;
  }
  const auto dsnDriver = TDsnProfile::DriverOf(request.Name);
  if (!dsnDriver) {
    Fail(ODBC_ERROR_REQUEST_FAILED, "data source not found: " + request.Name);
    return std::nullopt;
  }
  if (!BelongsToDriver(*dsnDriver, driver)) {
    Fail(ODBC_ERROR_REQUEST_FAILED,
         "data source " + request.Name + " belongs to driver " + *dsnDriver);
    return std::nullopt;
  }
  return dsnDriver;
}

// Runs the window when there is one; false when the request ends here.
bool Dialog(void* parent, const std::string& driver, bool adding, TDsnRequest& request) {
  TSetupError error{};
  switch (ShowSetupDialog(parent, driver.c_str(), adding, request, error)) {
    case TDialogOutcome::Accepted:
    case TDialogOutcome::NotShown:
      return true;
    case TDialogOutcome::Canceled:
      return Fail(ODBC_ERROR_USER_CANCELED, "canceled in the setup window");
    case TDialogOutcome::Invalid:
      return Fail(error);
  }
  return false;
}

bool Add(void* parent, const std::string& driver, TDsnRequest request) {
  if (!Dialog(parent, driver, true, request)) return false;
  if (request.Name.empty()) return Fail(ODBC_ERROR_INVALID_DSN, "no data source name given");
  if (!TDsnProfile::Write(request.Name, driver, request.Entries))
    return Fail(ODBC_ERROR_CREATE_DSN_FAILED, "could not write data source " + request.Name);
  return true;
}

bool Configure(void* parent, const std::string& driver, const TDsnRequest& request) {
  const auto dsnDriver = ExistingDriver(request, driver);
  if (!dsnDriver) return false;
  if (parent == nullptr) {
    if (!TDsnProfile::Update(request.Name, request.Entries))
      return Fail(ODBC_ERROR_WRITING_SYSINFO_FAILED, "could not write " + request.Name);
    return true;
  }
  // The window shows the whole data source as it will be: what is stored, with the request's
  // entries applied; what the operator accepts replaces the section.
  TDsnRequest shown;
  shown.Name = request.Name;
  for (const TDsnEntry& entry : TDsnProfile::Entries(request.Name))
    if (!SameText(entry.Key, "Driver")) shown.Entries.push_back(entry);
  for (const TDsnEntry& entry : request.Entries) {
    bool replaced = false;
    for (TDsnEntry& old : shown.Entries)
      if (SameText(old.Key, entry.Key)) {
        old.Value = entry.Value;
        replaced = true;
      }
    if (!replaced) shown.Entries.push_back(entry);
  }
  TDsnRequest edited = shown;
  if (!Dialog(parent, driver, false, edited)) return false;
  const bool renamed = !SameText(edited.Name, request.Name);
  if (renamed && TDsnProfile::DriverOf(edited.Name))
    return Fail(ODBC_ERROR_REQUEST_FAILED, "data source already exists: " + edited.Name);
  if (!TDsnProfile::Write(edited.Name, *dsnDriver, edited.Entries))
    return Fail(ODBC_ERROR_WRITING_SYSINFO_FAILED, "could not write " + edited.Name);
  if (renamed && !TDsnProfile::Remove(request.Name))
    return Fail(ODBC_ERROR_REMOVE_DSN_FAILED, "could not remove " + request.Name);
  return true;
}

bool Remove(const std::string& driver, const TDsnRequest& request) {
  if (!ExistingDriver(request, driver)) return false;
  if (!TDsnProfile::Remove(request.Name))
    return Fail(ODBC_ERROR_REMOVE_DSN_FAILED, "could not remove " + request.Name);
  return true;
}

// Requests for system data sources reach the library already in their plain form, with the
// installer set to the system profile; a caller that sends the system form itself gets the same.
class TSystemProfile {
 public:
  TSystemProfile() {
    SQLGetConfigMode(&previous_);
    SQLSetConfigMode(ODBC_SYSTEM_DSN);
  }
  ~TSystemProfile() { SQLSetConfigMode(previous_); }
  TSystemProfile(const TSystemProfile&) = delete;
  TSystemProfile& operator=(const TSystemProfile&) = delete;

 private:
  UWORD previous_ = ODBC_BOTH_DSN;
};

bool Run(void* parent, WORD request, const char* driverName, const char* attributes) {
  if (driverName == nullptr || driverName[0] == '\0')
    return Fail(ODBC_ERROR_INVALID_NAME, "no driver named");
  const std::string driver = driverName;
  std::optional<TSystemProfile> system;
  switch (request) {
    case ODBC_ADD_SYS_DSN:
      request = ODBC_ADD_DSN;
      system.emplace();
      break;
    case ODBC_CONFIG_SYS_DSN:
      request = ODBC_CONFIG_DSN;
      system.emplace();
      break;
    case ODBC_REMOVE_SYS_DSN:
      request = ODBC_REMOVE_DSN;
      system.emplace();
      break;
    default:
      break;
  }
  TDsnRequest dsn;
  if (auto error = ParseAttributeList(attributes, dsn)) return Fail(*error);
  switch (request) {
    case ODBC_ADD_DSN:
      return Add(parent, driver, dsn);
    case ODBC_CONFIG_DSN:
      return Configure(parent, driver, dsn);
    case ODBC_REMOVE_DSN:
      return Remove(driver, dsn);
    case ODBC_REMOVE_DEFAULT_DSN:
      // The old default-data-source request: a named data source is removed like any other;
      // without a name the [Default] section goes.
      if (!dsn.Name.empty()) return Remove(driver, dsn);
      if (!TDsnProfile::RemoveSection("Default"))
        return Fail(ODBC_ERROR_REMOVE_DSN_FAILED, "could not remove the default data source");
      return true;
    default:
      return Fail(ODBC_ERROR_INVALID_REQUEST_TYPE, "unknown request " + std::to_string(request));
  }
}

}  // namespace
}  // namespace selvane::odbcsetup

extern "C" __attribute__((visibility("default"))) BOOL INSTAPI ConfigDSN(HWND parent, WORD request,
                                                                         LPCSTR driver,
                                                                         LPCSTR attributes) {
  try {
    return selvane::odbcsetup::Run(parent, request, driver, attributes) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    SQLPostInstallerError(ODBC_ERROR_OUT_OF_MEM, "out of memory");
  } catch (...) {
    SQLPostInstallerError(ODBC_ERROR_GENERAL_ERR, "setup failed");
  }
  return 0;
}
