#pragma once

// Shared helpers of the Paradox tests.

#include <filesystem>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "desktop/paradox/ParadoxReader.h"

namespace selvane::paradox::testing {

// The shared test tables, or an empty path when they are not on this machine.
std::filesystem::path TestTablesDir();

// Every record of a table.
std::vector<std::vector<Variant>> ReadAll(const std::filesystem::path& dbFile,
                                          ReadOptions options = {});

// A fresh, empty directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace selvane::paradox::testing
