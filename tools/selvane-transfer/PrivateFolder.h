#pragma once

// A folder of this run's own under $TMPDIR (or /tmp), removed with everything in it when the
// object goes: where the run keeps its status table, so that a window running at the same
// time keeps its own.

#include <filesystem>
#include <string>

namespace selvane::cli {

class PrivateFolder {
 public:
  // Fails with std::runtime_error when the folder cannot be made.
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  std::string WithSeparator() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace selvane::cli
