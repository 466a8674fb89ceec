#include "app/ProgramSettings.h"

#include <cstdlib>

#include "transfer/CompanyCopy.h"
#include "transfer/OpenDatabase.h"

namespace selvane {

std::string InterBasePassword() {
  return InterBasePasswordSetting(std::getenv(kInterBasePasswordVariable));
}

std::string CompanyCopyTarget() {
  return CompanyCopyPath(std::getenv(kCompanyCopyVariable), std::getenv("HOME"));
}

}  // namespace selvane
