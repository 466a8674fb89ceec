#include "odbc/ServerLogin.h"

#include <odbcinst.h>

#include <array>
#include <initializer_list>
#include <string_view>

#include "core/Text.h"
#include "odbc/Dbc.h"

namespace selvane {

namespace {

// Keywords drivers take for each setting, the first found wins.
struct TLoginKeys {
  std::string TServerLogin::*member;
  std::initializer_list<const char*> keys;
};

const std::array<TLoginKeys, 5> kLoginKeys{{
    {&TServerLogin::Host, {"SERVER", "Servername", "Host"}},
    {&TServerLogin::Port, {"Port"}},
    {&TServerLogin::Database, {"Database", "DB"}},
    {&TServerLogin::User, {"UID", "Username", "User"}},
    {&TServerLogin::Password, {"PWD", "Password"}},
}};

std::string ProfileValue(const std::string& dataSource, const char* key) {
  std::array<char, 1024> value{};
  const int length = SQLGetPrivateProfileString(dataSource.c_str(), key, "", value.data(),
                                                static_cast<int>(value.size()), "odbc.ini");
  return length > 0 ? std::string(value.data(), static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string ConnectStringValue(const std::string& connectString, const std::string& key) {
  std::size_t at = 0;
  while (at < connectString.size()) {
    const std::size_t eq = connectString.find('=', at);
    if (eq == std::string::npos) break;
    const std::string name = Trim(connectString.substr(at, eq - at));
    std::string value;
    std::size_t next = eq + 1;
    if (next < connectString.size() && connectString[next] == '{') {
      // Braced: runs to the "}" that is not doubled.
      for (++next; next < connectString.size(); ++next) {
        if (connectString[next] == '}') {
          if (next + 1 < connectString.size() && connectString[next + 1] == '}') {
            value += '}';
            ++next;
            continue;
          }
          ++next;
          break;
        }
        value += connectString[next];
      }
      const std::size_t end = connectString.find(';', next);
      next = end == std::string::npos ? connectString.size() : end + 1;
    } else {
      const std::size_t end = connectString.find(';', next);
      value = connectString.substr(next, end == std::string::npos ? std::string::npos : end - next);
      next = end == std::string::npos ? connectString.size() : end + 1;
    }
    if (SameText(name, key)) return value;
    at = next;
  }
  return {};
}

TServerLogin ServerLogin(THdbc& connection) {
  const std::string connectString = connection.ConnectString();
  TServerLogin login;
  for (const auto& [member, keys] : kLoginKeys) {
    for (const char* key : keys) {
      login.*member = ConnectStringValue(connectString, key);
      if (!(login.*member).empty()) break;
    }
    if (!(login.*member).empty() || connection.DataSource().empty()) continue;
    for (const char* key : keys) {
      login.*member = ProfileValue(connection.DataSource(), key);
      if (!(login.*member).empty()) break;
    }
  }
  if (connection.Connected()) {
    if (login.Database.empty()) login.Database = connection.InfoString(SQL_DATABASE_NAME);
    if (login.User.empty()) login.User = connection.InfoString(SQL_USER_NAME);
  }
  return login;
}

}  // namespace selvane
