/*
 * Makes a uniquely named folder with mkdtemp under TMPDIR, or under /tmp when TMPDIR is unset or
 * empty, and removes it with everything in it in the destructor.
 */
#include "PrivateFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace selvane::cli {

PrivateFolder::PrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/selvane-transfer-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the path it made.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a folder for the status table under " +
                             std::filesystem::path(pattern).parent_path().string());
  path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  // Removal errors go into ec, so the destructor does not throw.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace selvane::cli
