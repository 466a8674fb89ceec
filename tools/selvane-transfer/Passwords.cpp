/*
 * Picks the password of one end from the source its arguments name. Only the variable and file
 * sources can fail, and their messages carry the option and the name looked up, never a value.
 */
#include "Passwords.h"

#include <cstdlib>
#include <fstream>

#include "transfer/ends/OpenDatabase.h"

namespace selvane::cli {

std::string ResolvePassword(const TEndArgument& end, const std::string& option) {
  switch (end.password.from) {
    case TPasswordSource::From::Setting:
      if (end.kind == dkInterBase)
        return InterBasePasswordSetting(std::getenv(kInterBasePasswordVariable));
      if (IsOdbcKind(end.kind)) {
        const char* value = std::getenv("SELVANE_SQLSERVER_PASSWORD");
        // For ODBC kinds, an unset variable gives an empty password rather than an error.
        return value != nullptr ? value : "";
      }
      return "";
    case TPasswordSource::From::Environment: {
      const char* value = std::getenv(end.password.name.c_str());
      if (value == nullptr)
        throw EUsage(option + "-password-env: the variable " + end.password.name + " is not set");
      return value;
    }
    case TPasswordSource::From::File: {
      std::ifstream in(end.password.name, std::ios::binary);
      std::string line;
      // An empty file fails getline and is refused, while a file whose first line is empty gives
      // an empty password.
      if (!in || !std::getline(in, line))
        throw EUsage(option + "-password-file: cannot read a password from " + end.password.name);
      // Drops the CR that getline leaves with CR LF endings: "secret\r\n" gives "secret".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
  }
  return "";
}

}  // namespace selvane::cli
