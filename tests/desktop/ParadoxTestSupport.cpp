#include "ParadoxTestSupport.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

namespace selvane::paradox::testing {

std::filesystem::path TestTablesDir() {
  const std::filesystem::path dir = std::filesystem::path(SELVANE_TESTDATA_DIR) / "paradox";
  return std::filesystem::exists(dir / "tables.tsv") ? dir : std::filesystem::path();
}

std::vector<std::vector<Variant>> ReadAll(const std::filesystem::path& dbFile,
                                          ReadOptions options) {
  TableReader reader(dbFile, options);
  std::vector<std::vector<Variant>> rows;
  std::vector<Variant> values;
  while (reader.Next(values)) rows.push_back(values);
  return rows;
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("selvane-paradox-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace selvane::paradox::testing
