/*
 * Holds the login helpers both kinds of ends use. Desktop databases open by alias, with InterBase
 * login lines. ODBC connections connect by data source name, or as "sa" with the caller's driver
 * settings. Data sources are filtered to those of the SQL Server driver. Failures are caught and
 * shown as message boxes through the UI seams, so callers only get false.
 */
#include "transfer/ends/OpenDatabase.h"

#include <exception>

#include "core/StringList.h"
#include "core/UiSeams.h"
#include "desktop/Database.h"
#include "odbc/Administrator.h"
#include "odbc/Dbc.h"

namespace selvane {
namespace {

constexpr const char* kCannotOpen = "Prijava v banko podatkov ni možna!\r\n\r\n";
constexpr const char* kLoginFailed = "Prijava v banko podatkov ni bila uspešna!\r\n\r\n";
constexpr const char* kTryAnotherUser = "Ali želite poskusiti z drugim uporabnikom in geslom?";
constexpr const char* kTryAgain = "Ali želite poskusiti ponovno?";

// Only the letters a to z change, so other bytes compare as they are. "sql server" matches the SQL
// Server name, but a name with any non-ASCII byte never does.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string InterBasePasswordSetting(const char* setting) {
  // An empty setting counts as none, so setting the variable to an empty value falls back to the
  // default.
  if (setting != nullptr && *setting != '\0') return setting;
  return "pondeviro";
}

void AddLoginParams(TStringList& params, TDatabaseKind kind, const std::string& interBasePassword) {
  if (kind != dkInterBase) return;
  params.Add("USER NAME=SYSDBA");
  params.Add("PASSWORD=" + interBasePassword);
}

bool OpenDesktopDatabase(TDatabase& database, const std::string& aliasName, TDatabaseKind kind,
                         bool setAlias, const std::string& interBasePassword) {
  try {
    database.Close();
    if (setAlias) {
      database.SetAliasName(aliasName);
      database.Params().Clear();
      AddLoginParams(database.Params(), kind, interBasePassword);
    }
    database.Open();
    return true;
  } catch (const std::exception& e) {
    MessageDlg(kCannotOpen + std::string(e.what()), TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
    return false;
  }
}

bool IsSqlServerDriver(std::string_view driver) {
  constexpr std::string_view kSqlServer = "SQL SERVER";
  // The lengths must match first because the loop compares position by position. "SQL Server 2"
  // has 12 characters against 10, so it is refused here.
  if (driver.size() != kSqlServer.size()) return false;
  for (std::size_t i = 0; i < driver.size(); ++i)
    if (AsciiUpper(driver[i]) != kSqlServer[i]) return false;
  return true;
}

std::vector<std::string> SqlServerDataSources(TOEAdministrator& administrator) {
  administrator.RefreshDataSources();
  std::vector<std::string> taken;
  const TStringList& names = administrator.DataSourceList();
  for (const std::string& name : names)
    if (IsSqlServerDriver(administrator.DriverOf(name))) taken.push_back(name);
  return taken;
}

bool ConnectDataSource(THdbc& connection, const std::string& dataSource, bool useName,
                       const TLoginDialog& login) {
  std::string failure;
  try {
    connection.Disconnect();
    if (useName) {
      connection.SetDataSource(dataSource);
    } else {
      // The data source is left as the caller set it. Only the login changes, with an empty
      // password.
      connection.SetUserName("sa");
      connection.SetPassword("");
    }
    connection.Connect();
    return true;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Asked only once the failure is let go of: the last copy of a connection failure tears its
  // connection down, and would take the login's connection with it.
  const std::string question = kLoginFailed + failure + "\r\n\r\n" + kTryAnotherUser;
  // Any answer but Yes, closing the box included, ends with false, and the login dialog is not
  // shown.
  if (MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo) !=
      TModalResult::mrYes)
    return false;
  return login && login(connection);
}

// It starts like the failed-connect question but asks to try again, not to try another user.
std::string LoginRetryQuestion(const std::string& failure) {
  return kLoginFailed + failure + "\r\n\r\n" + kTryAgain;
}

}  // namespace selvane
