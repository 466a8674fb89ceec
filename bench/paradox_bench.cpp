// Paradox codec figures: read rate on the 43k-record ZIPCODES table, write rate for one
// million generated records, and peak memory after each phase.
//   paradox_bench [ZIPCODES.DB] [work directory]

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

using namespace selvane;
using namespace selvane::paradox;
using Clock = std::chrono::steady_clock;

namespace {

// Peak resident memory since the last ResetPeak (VmHWM of /proc/self/status).
long PeakRssKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// Starts a new peak measurement, after giving freed memory back to the system.
void ResetPeak() {
  malloc_trim(0);
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::int64_t ReadAllRecords(const std::filesystem::path& table) {
  TableReader reader(table);
  std::vector<Variant> values;
  std::int64_t n = 0;
  while (reader.Next(values)) ++n;
  return n;
}

void WriteMillion(const std::filesystem::path& table, int keyFields) {
  const int n = 1'000'000;
  CreateTable(table,
              {{"Id", FieldKind::Long, 0},
               {"Naziv", FieldKind::Alpha, 30},
               {"Znesek", FieldKind::Currency, 0},
               {"Datum", FieldKind::Date, 0},
               {"Opomba", FieldKind::Alpha, 40}},
              keyFields);
  ResetPeak();
  const auto start = Clock::now();
  {
    TableEditor editor(table);
    for (int i = 0; i < n; ++i) {
      // Keys arrive out of order in the keyed table, as copies from other databases do.
      const int id = keyFields ? (static_cast<int>((i * 7919LL) % n)) : i;
      editor.Append({Variant::FromInteger(id), Variant::FromString("Artikel " + std::to_string(id)),
                     Variant::FromFloat(id * 0.25), Variant::FromDateTime(40000 + id % 10000),
                     Variant::FromString("opomba \xC4\x8D\xC5\xA1\xC5\xBE")});
    }
    editor.Commit();
  }
  const double s = Seconds(start);
  std::printf("write %s: %d records in %.2f s = %.0f records/s, file %.1f MB, peak RSS %ld KB\n",
              keyFields ? "keyed" : "unkeyed", n, s, n / s, std::filesystem::file_size(table) / 1e6,
              PeakRssKb());
  ResetPeak();
  const auto readStart = Clock::now();
  const std::int64_t back = ReadAllRecords(table);
  const double rs = Seconds(readStart);
  std::printf("read back %s: %lld records in %.2f s = %.0f records/s, peak RSS %ld KB\n",
              keyFields ? "keyed" : "unkeyed", static_cast<long long>(back), rs, back / rs,
              PeakRssKb());
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path source = SELVANE_SOURCE_DIR;
  const std::filesystem::path zip =
      argc > 1 ? std::filesystem::path(argv[1])
               : source / "../shared/testdata/paradox/paradoxdriver/areas/ZIPCODES.DB";
  const std::filesystem::path work = argc > 2
                                         ? std::filesystem::path(argv[2])
                                         : std::filesystem::temp_directory_path() / "paradox-bench";
  try {
    if (std::filesystem::exists(zip)) {
      const int passes = 20;
      ResetPeak();
      const auto start = Clock::now();
      std::int64_t total = 0;
      for (int i = 0; i < passes; ++i) total += ReadAllRecords(zip);
      const double s = Seconds(start);
      std::printf(
          "read ZIPCODES: %d passes of %lld records in %.2f s = %.0f records/s, peak RSS %ld KB\n",
          passes, static_cast<long long>(total / passes), s, total / s, PeakRssKb());
    } else {
      std::printf("read ZIPCODES: skipped, %s not found\n", zip.c_str());
    }
    std::filesystem::create_directories(work);
    WriteMillion(work / "MILIJON.DB", 0);
    WriteMillion(work / "MILIJONK.DB", 1);
    DeleteTable(work / "MILIJON.DB");
    DeleteTable(work / "MILIJONK.DB");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "paradox_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
