#pragma once

#include <string>

namespace selvane {

// The password the window's right-hand SQL Server connection starts with, for the user "sa":
// the environment variable SELVANE_SQLSERVER_PASSWORD when it is set, otherwise the password
// that connection always started with. It goes to the driver only, never shown or written
// anywhere.
std::string SqlServerPassword();

}  // namespace selvane
