#pragma once

// Shared helpers of the Paradox tests.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "desktop/paradox/ParadoxReader.h"

namespace selvane {

// Failed comparisons show values as text, not as the bytes of the object.
inline void PrintTo(const Variant& v, std::ostream* os) {
  *os << VarTypeName(v.VarType());
  if (v.IsNull()) return;
  if (v.VarType() == Variant::Type::Bytes) {
    *os << " of " << v.ToBytes().size() << " bytes";
    return;
  }
  const std::string text = v.ToString();
  *os << " \"" << text.substr(0, 60) << (text.size() > 60 ? "...\" (" : "\" (") << text.size()
      << " bytes)";
}

}  // namespace selvane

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

// Scrambles a plain table in place with `key` (data blocks, header key and blob file), the
// way a program that protects tables with a password leaves them.
void EncryptTable(const std::filesystem::path& dbFile, std::uint32_t key);

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// paradox-dump run with `args` (written for the shell): its exit status and output.
struct DumpRun {
  int status = -1;
  std::string out;
  std::string err;
};
DumpRun Dump(const std::string& args);

}  // namespace selvane::paradox::testing
