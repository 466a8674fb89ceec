// The transfer of one table of 1M rows and 8 columns into PostgreSQL, from a Paradox
// directory and from SQLite (both through the tool's run), beside psql's \copy of the same
// rows from CSV. Each step runs in a child process of its own, so that its peak RSS is its
// own. Prints rows per second, peak RSS and the ratio of each to \copy.
//
//   transfer_bench [rows]        (default 1000000)
//
// TRANSFER_BENCH_SQLITE_STEP=1 reads the SQLite source with the driver's StepAPI=1, which
// keeps its memory flat; without it the driver holds the whole result.
//
// With SELVANE_ODBC_FIXTURE=<dir> it uses a running test fixture (tests/support/odbc-fixture.sh
// setup <dir>); otherwise it starts a PostgreSQL server of its own through that script in a
// temporary folder and stops it at the end.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "BenchFixture.h"
#include "core/DateTime.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Session.h"
#include "desktop/Table.h"
#include "odbc/Catalog.h"
#include "odbc/OCL.h"
#include "odbcdataset/OEDataSet.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/ends/TransferObjects.h"
#include "transfer/run/TransferRun.h"
#include "transfer/run/TransferSession.h"

namespace {

using namespace selvane;
namespace fs = std::filesystem;

using bench::Fixture;
using bench::Run;

struct Measured {
  double seconds = 0;
  long peakKb = 0;
};

// Runs `work` in a child process; its time and peak RSS.
Measured InChild(const std::function<void()>& work) {
  std::fflush(nullptr);  // what is buffered would be printed twice
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int code = 0;
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "failed: %s\n", e.what());
      code = 1;
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("step failed");
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          usage.ru_maxrss};
}

const char* const kTable = "BENCH";

// Row i of the table, as CSV: the same values go into every source.
std::string CsvRow(int i) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%d,Artikel %d,%d.25,%d,2024-%02d-%02d %02d:%02d:%02d,K%d,%s,Opomba k zapisu %d\n",
                i, i, i % 100000, i % 30000, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60,
                i % 1000, i % 2 ? "T" : "F", i);
  return line;
}

void MakeParadox(const fs::path& dir, int rows) {
  TTable table;
  table.SetDatabaseName(dir.string());
  table.SetTableName(kTable);
  table.FieldDefs().Add("ID", ftInteger, 0);
  table.FieldDefs().Add("NAZIV", ftString, 30);
  table.FieldDefs().Add("CENA", ftFloat, 0);
  table.FieldDefs().Add("KOLICINA", ftSmallint, 0);
  table.FieldDefs().Add("DATUM", ftDateTime, 0);
  table.FieldDefs().Add("KODA", ftString, 10);
  table.FieldDefs().Add("AKTIVEN", ftString, 1);
  table.FieldDefs().Add("OPOMBA", ftString, 40);
  table.CreateTable();
  table.Open();
  for (int i = 0; i < rows; ++i) {
    table.Append();
    table.Fields(0).SetAsInteger(i);
    table.Fields(1).SetAsString("Artikel " + std::to_string(i));
    table.Fields(2).SetAsFloat((i % 100000) + 0.25);
    table.Fields(3).SetAsInteger(i % 30000);
    table.Fields(4).SetAsDateTime(CombineDateTime(EncodeDate(2024, 1 + i % 12, 1 + i % 28),
                                                  EncodeTime(i % 24, i % 60, (i * 7) % 60, 0)));
    table.Fields(5).SetAsString("K" + std::to_string(i % 1000));
    table.Fields(6).SetAsString(i % 2 ? "T" : "F");
    table.Fields(7).SetAsString("Opomba k zapisu " + std::to_string(i));
    table.Post();
  }
  table.Close();
}

// One run of the tool: `sourceKind` by `sourceName` into the PostgreSQL data source.
void Transfer(const Fixture& fixture, const fs::path& work, TDatabaseKind sourceKind,
              const std::string& sourceName, int rows) {
  TTransferSession session("dbLevo", "dbDesno");
  TTable& status = session.StatusTable;
  const fs::path statusDir = work / ("status-" + std::to_string(getpid()));
  fs::create_directories(statusDir);
  CreateStatusTable(status, statusDir.string() + "/");
  status.Append();
  status.FieldByName(kStatusTableNameField).SetAsString(kTable);
  status.FieldByName(kStatusTransferField).SetAsString("T");
  status.FieldByName(kStatusRecordCountField).SetAsInteger(rows);
  status.Post();

  TTransferObjects objects = session.Objects();
  const TTransferEnds ends = session.Ends(sourceKind, sourceName, dkSqlServer, "selvane_pg");
  TTransferOptions options;
  options.DropExisting = true;
  TTransferHooks hooks;
  hooks.OpenDesktopDatabase = [](TDatabase& database, const std::string& alias, TDatabaseKind,
                                 bool) {
    database.SetAliasName(alias);
    database.Open();
    return true;
  };
  hooks.ConnectDataSource = [&](THdbc& connection, const std::string& name, bool) {
    connection.SetDataSource(name);
    if (name == "selvane_sqlite" && std::getenv("TRANSFER_BENCH_SQLITE_STEP") != nullptr) {
      // SQLite's driver reads a whole result before the first row is fetched unless told to
      // step through it (StepAPI), as a server driver does.
      connection.SetDataSource("");
      connection.SetDriver("SQLite3");
      connection.Attributes().Clear();
      connection.Attributes().Add("Database=" + fixture.Value("SELVANE_SQLITE_DATABASE"));
      connection.Attributes().Add("StepAPI=1");
    }
    if (name == "selvane_pg") {
      connection.SetUserName(fixture.Value("SELVANE_PG_USER"));
      connection.SetPassword(fixture.Value("SELVANE_PG_PASSWORD"));
    }
    connection.Connect();
    return true;
  };
  TTransferRun run(objects, ends, options, hooks);
  run.TransferDatabase(TTransferMode::tmSingle);
  for (const auto& line : session.ErrorLog.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  status.First();
  const int copied = status.FieldByName(kStatusRecordTransferedField).AsInteger();
  if (copied != rows)
    throw std::runtime_error("copied " + std::to_string(copied) + " of " + std::to_string(rows));
}

void Print(const char* what, const Measured& m, int rows, double copyRate) {
  const double rate = rows / m.seconds;
  std::printf("%-34s %8.2f s %10.0f rows/s  peak RSS %7.1f MB", what, m.seconds, rate,
              m.peakKb / 1024.0);
  if (copyRate > 0) std::printf("  %.2f x \\copy", rate / copyRate);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    Fixture fixture;
    const fs::path work = fs::absolute("transfer_bench.scratch");
    fs::remove_all(work);
    fs::create_directories(work / "paradox");
    const fs::path csv = work / "bench.csv";
    {
      std::ofstream out(csv);
      for (int i = 0; i < rows; ++i) out << CsvRow(i);
    }
    const fs::path aliases = work / "aliases.conf";
    std::ofstream(aliases) << "[BENCHPX]\nDRIVER=STANDARD\nPATH=" << (work / "paradox").string()
                           << "\nDEFAULT DRIVER=PARADOX\n";
    setenv("SELVANE_ALIASES", aliases.c_str(), 1);
    Session().SetAliasLocations({aliases.string(), "", ""});

    const std::string pg =
        "PGPASSWORD='" + fixture.Value("SELVANE_PG_PASSWORD") + "' psql -q -v ON_ERROR_STOP=1 -h " +
        fixture.Value("SELVANE_PG_HOST") + " -p " + fixture.Value("SELVANE_PG_PORT") + " -U " +
        fixture.Value("SELVANE_PG_USER") + " " + fixture.Value("SELVANE_PG_DATABASE");
    const std::string columns =
        "(ID INTEGER, NAZIV CHAR(30), CENA FLOAT, KOLICINA SMALLINT, DATUM DATETIME, "
        "KODA CHAR(10), AKTIVEN CHAR(1), OPOMBA CHAR(40))";

    std::printf("rows: %d, 8 columns\n", rows);
    const Measured made = InChild([&] { MakeParadox(work / "paradox", rows); });
    std::printf("(Paradox source written in %.1f s)\n", made.seconds);
    const std::string sqlite = fixture.Value("SELVANE_SQLITE_DATABASE");
    Run("sqlite3 '" + sqlite + "' 'DROP TABLE IF EXISTS " + kTable + "; CREATE TABLE " + kTable +
        columns + ";' && sqlite3 -csv '" + sqlite + "' \".import '" + csv.string() + "' " + kTable +
        "\"");

    Run(pg + " -c 'DROP TABLE IF EXISTS bench_copy' -c 'CREATE TABLE bench_copy " + columns +
        "' >/dev/null 2>&1");
    const Measured copy = InChild([&] {
      execl("/bin/sh", "sh", "-c",
            (pg + " -c \"\\copy bench_copy from '" + csv.string() + "' csv\"").c_str(),
            static_cast<char*>(nullptr));
    });
    const double copyRate = rows / copy.seconds;
    Print("psql \\copy from CSV", copy, rows, 0);
    const Measured fromParadox =
        InChild([&] { Transfer(fixture, work, dkParadox, "BENCHPX", rows); });
    Print("tool: Paradox -> PostgreSQL", fromParadox, rows, copyRate);
    const Measured fromSqlite =
        InChild([&] { Transfer(fixture, work, dkSqlServer, "selvane_sqlite", rows); });
    Print("tool: SQLite -> PostgreSQL", fromSqlite, rows, copyRate);

    Run(pg +
        " -c 'DROP TABLE IF EXISTS bench_copy' -c 'DROP TABLE IF EXISTS bench' >/dev/null 2>&1");
    Run("sqlite3 '" + sqlite + "' 'DROP TABLE IF EXISTS " + kTable + "'");
    fs::remove_all(work);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
