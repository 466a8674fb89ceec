// Writing and reading a large Paradox table through the desktop engine, as the transfer does
// (TTable Append/Post one record at a time; First/Next over every record), unkeyed and keyed
// on its first field, with the time and
// the peak resident memory of each. Each phase runs in a child process of its own, so that
// its peak is its own.
//
//   desktop_rw_bench [records] [folder]
//   (defaults: 1000000 records, ./desktop_rw_bench.scratch, removed afterwards)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "desktop/Query.h"
#include "desktop/Table.h"

using namespace selvane;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Every 10th record carries a memo longer than its leader, so that the blob file is used.
std::string Memo(int i) {
  return i % 10 == 0 ? "Opis artikla " + std::to_string(i) + std::string(200, '.') : std::string();
}

// keyed: SIFRA is the primary key (the records come in its order, as from a keyed source).
int Write(const std::string& dir, const std::string& name, bool keyed, int records) {
  TQuery create;
  create.SetDatabaseName(dir);
  create.SQL().SetText("CREATE TABLE " + name +
                       " (SIFRA INTEGER, NAZIV CHAR(40), CENA FLOAT, OPIS MEMO" +
                       (keyed ? ", PRIMARY KEY (SIFRA))" : ")"));
  create.ExecSQL();
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.Open();
  for (int i = 0; i < records; ++i) {
    table.Append();
    table.FieldByName("SIFRA").SetAsInteger(i);
    table.FieldByName("NAZIV").SetAsString("Artikel številka " + std::to_string(i));
    table.FieldByName("CENA").SetAsFloat(i * 1.25);
    if (i % 10 == 0) table.FieldByName("OPIS").SetAsString(Memo(i));
    table.Post();
  }
  table.Close();  // the records reach the file here
  return 0;
}

int Read(const std::string& dir, const std::string& name, int records) {
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.Open();
  int n = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("SIFRA").AsInteger() != n ||
        table.FieldByName("OPIS").AsString() != Memo(n)) {
      std::fprintf(stderr, "record %d does not read back as written\n", n);
      return 1;
    }
    ++n;
  }
  if (n != records) {
    std::fprintf(stderr, "read %d records, not %d\n", n, records);
    return 1;
  }
  return 0;
}

// Runs `phase` in a child; prints its time and peak resident memory. False when it failed.
bool Run(const char* name, int records, const std::function<int()>& phase) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) _exit(phase());
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    std::perror("desktop_rw_bench");
    return false;
  }
  const double seconds = Seconds(start);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("%-11s %9d records  %7.2f s  %9.0f records/s  peak RSS %7.1f MB%s\n", name, records,
              seconds, records / seconds, usage.ru_maxrss / 1024.0, ok ? "" : "  FAILED");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::filesystem::path folder = argc > 2 ? argv[2] : "desktop_rw_bench.scratch";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string();
  const bool ok =
      Run("write", records, [&] { return Write(dir, "ARTIKLI", false, records); }) &&
      Run("read", records, [&] { return Read(dir, "ARTIKLI", records); }) &&
      Run("write keyed", records, [&] { return Write(dir, "SIFRANT", true, records); }) &&
      Run("read keyed", records, [&] { return Read(dir, "SIFRANT", records); });
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
