#include "version/Version.h"

#include "SelvaneVersionInfo.h"

namespace selvane {

std::string VersionText() {
  const std::string_view description = SELVANE_GIT_DESCRIPTION;
  std::string text = SELVANE_VERSION;
  if (!description.empty()) text += " (git " + std::string(description) + ")";
  return text;
}

std::string VersionLine(std::string_view program) {
  return std::string(program) + " " + VersionText() + "\n";
}

}  // namespace selvane
