#include "ParadoxTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "desktop/paradox/Binary.h"
#include "desktop/paradox/Cipher.h"
#include "desktop/paradox/File.h"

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

void EncryptTable(const std::filesystem::path& dbFile, std::uint32_t key) {
  using namespace detail;
  std::vector<std::uint8_t> db = ReadFileBytes(dbFile);
  if (db.size() < 0x78 || HeaderKey(db.data(), db.size()) != 0)
    throw std::runtime_error(dbFile.string() + ": not a plain table");
  const std::size_t headerSize = GetU16(db.data() + 2);
  const std::size_t blockSize = db[5] * std::size_t{1024};
  PutHeaderKey(db.data(), db[0x39], key);
  std::uint32_t number = 1;
  for (std::size_t at = headerSize; at < db.size(); at += blockSize, ++number) {
    const std::size_t n = std::min(blockSize, db.size() - at);
    EncryptDataBlock(key, number, db.data() + at, n - n % kCipherUnit);
  }
  WriteFileBytes(dbFile, db);
  if (const auto mbFile = FindCompanion(dbFile, ".MB")) {
    std::vector<std::uint8_t> mb = ReadFileBytes(*mbFile);
    std::vector<std::uint8_t> out(mb.size());
    const UnitCipher cipher = BlobFileCipher(key);
    for (std::size_t at = 0; at + kCipherUnit <= mb.size(); at += kCipherUnit)
      cipher.Encrypt(mb.data() + at, out.data() + at);
    WriteFileBytes(*mbFile, out);
  }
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

namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

DumpRun Dump(const std::string& args) {
  TempDir dir;
  const std::string cmd = std::string("'") + PARADOX_DUMP + "' " + args + " >'" +
                          (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  DumpRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(dir / "out");
  r.err = Slurp(dir / "err");
  return r;
}

}  // namespace selvane::paradox::testing
