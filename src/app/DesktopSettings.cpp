#include "app/DesktopSettings.h"

#include <cstdlib>

namespace selvane {

std::string InterBasePassword() {
  if (const char* value = std::getenv("SELVANE_INTERBASE_PASSWORD"); value && *value) return value;
  return "pondeviro";
}

}  // namespace selvane
