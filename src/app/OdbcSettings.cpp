#include "app/OdbcSettings.h"

#include <cstdlib>

namespace selvane {

std::string SqlServerPassword() {
  if (const char* value = std::getenv("SELVANE_SQLSERVER_PASSWORD"); value && *value) return value;
  return "tulifora";
}

}  // namespace selvane
