#pragma once

// Where a connection's server is and who logs in there, for a second client library that
// reaches the same server beside the driver (a bulk loader, say). The settings are read from
// what the connection was given — its connect-string attributes, user and password — and,
// for what those leave out, from its data source's entries in the ODBC profile, the way a
// driver completes them. Keys are the usual driver keywords in any letter case: SERVER,
// Servername or Host; Port; Database; UID, Username or User; PWD or Password.
//
// The password is a value to hand on, never to show: nothing here writes it anywhere.

#include <string>

namespace selvane {

class THdbc;

struct TServerLogin {
  std::string Host;
  std::string Port;
  std::string Database;
  std::string User;
  std::string Password;
};

// Empty members where neither the connection nor its data source says anything; a
// connected connection fills the database and user from the driver when still empty.
TServerLogin ServerLogin(THdbc& connection);

// The value of `key` (any letter case) in a driver-connect text such as THdbc::ConnectString
// answers, braces taken off and doubled "}" undone; empty when absent.
std::string ConnectStringValue(const std::string& connectString, const std::string& key);

}  // namespace selvane
