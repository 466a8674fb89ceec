// libFuzzer target for the Paradox table reader. An input is a table file and its blob file:
// four bytes (little endian) giving the table file's length, the table file, then the blob
// file (absent when nothing follows). Every value read is also turned into text, as the dump
// tool prints it and as the desktop table's fields give it, since damaged values reach those
// conversions and not only the decoding.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "desktop/Table.h"
#include "desktop/paradox/ParadoxCsv.h"
#include "desktop/paradox/ParadoxReader.h"

namespace {

const std::filesystem::path& WorkDir() {
  static const std::filesystem::path dir = [] {
    const char* base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/paradox-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t dbLength =
      data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::size_t>(data[3]) << 24);
  data += 4;
  size -= 4;
  if (dbLength > size) dbLength = size;
  const auto db = WorkDir() / "F.DB";
  const auto mb = WorkDir() / "F.MB";
  WriteFile(db, data, dbLength);
  std::error_code ec;
  if (size > dbLength)
    WriteFile(mb, data + dbLength, size - dbLength);
  else
    std::filesystem::remove(mb, ec);
  try {
    selvane::paradox::ReadTableInfo(db);
    selvane::paradox::TableReader reader(db);
    const auto& fields = reader.Info().fields;
    std::vector<selvane::Variant> values;
    std::size_t guard = 0;
    while (reader.Next(values)) {
      for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i)
        (void)selvane::paradox::CsvValue(fields[i].kind, values[i]);
      if (++guard > 10'000'000) abort();  // a reader that never ends is a finding too
    }
  } catch (const selvane::Exception&) {
    // A clear error is the expected answer to a damaged file.
  }
  try {
    selvane::TTable table;
    table.SetTableName(db.string());
    table.SetReadOnly(true);
    table.Open();
    std::size_t guard = 0;
    for (; !table.Eof(); table.Next()) {
      for (int i = 0; i < table.FieldCount(); ++i) (void)table.Fields(i).AsString();
      if (++guard > 10'000'000) abort();
    }
  } catch (const selvane::Exception&) {
  }
  return 0;
}
