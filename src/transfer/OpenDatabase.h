#pragma once

// Opening a side's database by the name chosen for it: a desktop database by alias, an ODBC
// connection by data source. Both tell the operator why an open failed (a message box through
// the seams) and answer false; neither raises.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/DatabaseKind.h"

namespace selvane {

class TDatabase;
class THdbc;
class TOEAdministrator;

// The password InterBase databases are opened with, for the user SYSDBA: the environment
// variable SELVANE_INTERBASE_PASSWORD when it is set, otherwise the password these databases
// were always opened with. It goes to the engine only, never shown or written anywhere.
std::string InterBasePassword();

// Closes `database`; with `setAlias` names it by `aliasName` and replaces its parameter lines
// (for InterBase the user and password, for Paradox none); then opens it. With `setAlias`
// clear the alias and parameters the caller put there are used. False, after an error message
// "Prijava v banko podatkov ni možna!" with the failure, when it did not open.
bool OpenDesktopDatabase(TDatabase& database, const std::string& aliasName, TDatabaseKind kind,
                         bool setAlias);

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
