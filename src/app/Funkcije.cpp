#include "app/Funkcije.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/Exception.h"

namespace selvane {

std::string TempDirectory() {
  // The same variables, in the same order, as the C++ library and most programs consult.
  std::string directory = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      directory = value;
      break;
    }
  }
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error))
    throw Exception(Format("Začasna mapa '%s' ne obstaja.", {directory}));
  if (directory.back() != '/') directory += '/';
  return directory;
}

std::string RootDirectory() { return "/"; }

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : RootDirectory();
}

}  // namespace selvane
