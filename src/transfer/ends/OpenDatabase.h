#pragma once

// Opening a side's database by the name chosen for it: a desktop database by alias, an ODBC
// connection by data source. Both tell the operator why an open failed (a message box through
// the seams) and answer false; neither raises.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/common/DatabaseKind.h"

namespace selvane {

class TDatabase;
class THdbc;
class TOEAdministrator;
class TStringList;

// The variable the program edges read the InterBase password from; the library itself reads
// no environment and is handed the password as a value.
inline constexpr const char* kInterBasePasswordVariable = "SELVANE_INTERBASE_PASSWORD";

// The password InterBase databases are opened with, for the user SYSDBA, from the setting the
// edge read (`setting`, null when there is none): the setting when it is given and not empty,
// otherwise the password these databases were always opened with. It goes to the engine
// only, never shown or written anywhere.
std::string InterBasePasswordSetting(const char* setting);

// The login lines of a desktop database, added to `params`: for InterBase the user SYSDBA and
// `interBasePassword`, for Paradox none. The one place these lines are written.
void AddLoginParams(TStringList& params, TDatabaseKind kind, const std::string& interBasePassword);

// Closes `database`; with `setAlias` names it by `aliasName` and replaces its parameter lines
// with the login lines (AddLoginParams); then opens it. With `setAlias` clear the alias and
// parameters the caller put there are used. False, after an error message
// "Prijava v banko podatkov ni možna!" with the failure, when it did not open.
bool OpenDesktopDatabase(TDatabase& database, const std::string& aliasName, TDatabaseKind kind,
                         bool setAlias, const std::string& interBasePassword);

// The login dialog offered after a failed connect: shown modally for `connection`, it tries
// the user and password the operator types (leaving them on the connection) until a connect
// succeeds or the operator gives up. True when `connection` ended up connected.
using TLoginDialog = std::function<bool(THdbc& connection)>;

// Disconnects `connection`; with `useName` sets its data source to `dataSource` and keeps the
// user and password it has, otherwise keeps the driver and attributes the caller set and logs
// in as "sa" with no password; then connects. On a failure the operator is asked whether to
// try another user and password; Yes runs `login` (an empty one counts as given up). True
// when the connection is open.
bool ConnectDataSource(THdbc& connection, const std::string& dataSource, bool useName,
                       const TLoginDialog& login);

// Whether a data source's driver serves the SQL Server kind: its name is "SQL Server" in any
// letter case.
bool IsSqlServerDriver(std::string_view driver);

// The data sources the SQL Server kind offers, read anew from `administrator` in its order:
// those whose driver IsSqlServerDriver. Where a user and a system data source share a name,
// the driver of the one listed first decides.
std::vector<std::string> SqlServerDataSources(TOEAdministrator& administrator);

// The message the login dialog shows when its attempt failed, with the failure's text: Yes
// keeps the dialog open for another attempt.
std::string LoginRetryQuestion(const std::string& failure);

}  // namespace selvane
