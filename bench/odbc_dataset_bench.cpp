// The ODBC data set as the transfer uses it, against the plain statement loop in the same run:
// reading a PostgreSQL table forward (Cached off, as a source is read) and appending records
// through the destination cycle (Append, field writes, Post), with the peak memory of each.
//
//   odbc_dataset_bench [rows] [appended]     (defaults 1000000 and 100000)
//
// With SELVANE_ODBC_FIXTURE=<dir> it uses a running test fixture (tests/support/odbc-fixture.sh
// setup <dir>); otherwise it starts a PostgreSQL server of its own through that script in a
// temporary folder and stops it at the end.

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
#include "odbc/OCL.h"
#include "odbcdataset/OEDataSet.h"

namespace {

using namespace selvane;
namespace fs = std::filesystem;

using bench::Fixture;
using bench::Run;

const char* const kTable = "selvane_dataset_bench";
const char* const kTarget = "selvane_dataset_bench_target";
const char* const kColumns =
    " (id integer, qty integer, big bigint, price double precision, name varchar(30), "
    "created date, updated timestamp, amount numeric(12,2))";

void Exec(THdbc& dbc, const std::string& sql) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  stmt.SetSQL(sql);
  stmt.Execute();
}

// Peak resident memory since the last reset, in MiB (VmHWM; reset through clear_refs).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Result {
  long rows = 0;
  double checksum = 0;
  double seconds = 0;
  double peakMiB = 0;
};

Result Timed(const std::function<Result()>& body) {
  ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  Result r = body();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakMiB = PeakMiB();
  return r;
}

double DayValue(const SQL_TIMESTAMP_STRUCT& t) {
  return t.year * 400.0 + t.month * 31.0 + t.day + t.hour / 24.0 + t.minute + t.second +
         t.fraction * 1e-9;
}

// The peer: the statement's own loop, FetchNext and one getter per cell.
Result StatementLoop(THdbc& dbc) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  stmt.SetSQL(std::string("SELECT * FROM ") + kTable);
  stmt.Execute();
  Result r;
  while (stmt.FetchNext()) {
    ++r.rows;
    r.checksum += stmt.CellInteger(1, 1);
    r.checksum += stmt.CellInteger(2, 1);
    r.checksum += static_cast<double>(stmt.CellLargeint(3, 1));
    r.checksum += stmt.CellDouble(4, 1);
    r.checksum += static_cast<double>(stmt.CellString(5, 1).size());
    r.checksum += DayValue(stmt.CellTimeStamp(6, 1));
    r.checksum += DayValue(stmt.CellTimeStamp(7, 1));
    r.checksum += stmt.CellDouble(8, 1);
  }
  return r;
}

// The data set as the transfer reads a source: Cached and Editable off, opened by table name,
// every field read on every record. `forwardOnly` reads through a forward-only cursor instead
// of the keyset-driven one the Cached switch picks.
Result DataSetLoop(THdbc& dbc, bool forwardOnly) {
  TwwOEDataSet ds;
  ds.SetHdbc(&dbc);
  ds.SetCached(false);
  ds.SetEditable(false);
  if (forwardOnly) ds.SetUniDirectional(true);
  ds.SetTableName(kTable);
  ds.Open();
  Result r;
  TField& id = ds.Fields(0);
  TField& qty = ds.Fields(1);
  TField& big = ds.Fields(2);
  TField& price = ds.Fields(3);
  TField& name = ds.Fields(4);
  TField& created = ds.Fields(5);
  TField& updated = ds.Fields(6);
  TField& amount = ds.Fields(7);
  for (; !ds.Eof(); ds.Next()) {
    ++r.rows;
    r.checksum += id.AsInteger() + qty.AsInteger();
    r.checksum += static_cast<double>(big.AsLargeInt()) + price.AsFloat();
    r.checksum += static_cast<double>(name.AsString().size());
    r.checksum += created.AsDateTime() + updated.AsDateTime() + amount.AsFloat();
  }
  return r;
}

// The destination cycle inside one transaction, as the transfer appends.
Result AppendLoop(THdbc& dbc, long count) {
  Exec(dbc, std::string("DROP TABLE IF EXISTS ") + kTarget);
  Exec(dbc, std::string("CREATE TABLE ") + kTarget + kColumns);
  TwwOEDataSet ds;
  ds.SetHdbc(&dbc);
  ds.SetCached(true);
  ds.SetEditable(true);
  ds.SetTableName(kTarget);
  ds.OnUpdateRecord = [](TDataSet&, TUpdateKind, bool&) {};
  ds.Open();
  dbc.StartTransaction();
  Result r;
  for (long i = 1; i <= count; ++i) {
    ds.Append();
    ds.Fields(0).SetAsInteger(static_cast<std::int32_t>(i));
    ds.Fields(1).SetAsInteger(static_cast<std::int32_t>(i % 1000));
    ds.Fields(2).SetAsLargeInt(i * 100000);
    ds.Fields(3).SetAsFloat(static_cast<double>(i) / 7.0);
    ds.Fields(4).SetAsString("Čebelarstvo Šumnik " + std::to_string(i));
    ds.Fields(5).SetAsDateTime(45292.0 + static_cast<double>(i % 365));
    ds.Fields(6).SetAsDateTime(45292.0 + static_cast<double>(i) / 86400.0);
    ds.Fields(7).SetAsFloat(static_cast<double>(i % 100000) / 100.0);
    ds.Post();
    ++r.rows;
  }
  dbc.Commit();
  dbc.EndTransaction();
  ds.Close();
  THstmt count_stmt;
  count_stmt.SetHdbc(&dbc);
  count_stmt.SetSQL(std::string("SELECT COUNT(*) FROM ") + kTarget);
  count_stmt.Execute();
  if (count_stmt.FetchNext()) r.checksum = count_stmt.CellInteger(1, 1);
  return r;
}

void Print(const char* name, const Result& r) {
  std::printf("%-44s %8ld rows %8.3f s %10.0f rows/s  peak RSS %7.1f MiB  (checksum %.6e)\n", name,
              r.rows, r.seconds, static_cast<double>(r.rows) / r.seconds, r.peakMiB, r.checksum);
}

double Rate(const Result& r) { return static_cast<double>(r.rows) / r.seconds; }

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long appended = argc > 2 ? std::atol(argv[2]) : 100000;
  try {
    Fixture fixture;
    THdbc dbc;
    dbc.SetDataSource("selvane_pg");
    dbc.SetUserName(fixture.Value("SELVANE_PG_USER"));
    dbc.SetPassword(fixture.Value("SELVANE_PG_PASSWORD"));
    dbc.Connect();

    std::printf("filling %s with %ld rows of 8 columns...\n", kTable, rows);
    Exec(dbc, std::string("DROP TABLE IF EXISTS ") + kTable);
    Exec(dbc, std::string("CREATE TABLE ") + kTable + kColumns);
    Exec(
        dbc,
        std::string("INSERT INTO ") + kTable +
            " SELECT g, g % 1000, CAST(g AS bigint) * 100000, g / 7.0, 'Čebelarstvo Šumnik ' || g, "
            "DATE '2024-01-01' + g % 365, TIMESTAMP '2024-01-01 00:00:00' + g * "
            "INTERVAL '1 second', (g % 100000) / 100.0 FROM generate_series(1, " +
            std::to_string(rows) + ") g");
    Exec(dbc, std::string("ANALYZE ") + kTable);

    // Alternating, twice each; the faster of each pair is the figure (the first pass warms
    // the server's cache for all).
    Result loop_best, ds_best, fwd_best;
    for (int round = 0; round < 2; ++round) {
      const Result loop = Timed([&] { return StatementLoop(dbc); });
      Print("THstmt FetchNext + cell getters", loop);
      const Result ds = Timed([&] { return DataSetLoop(dbc, false); });
      Print("data set, Cached off (as a source)", ds);
      const Result fwd = Timed([&] { return DataSetLoop(dbc, true); });
      Print("data set, Cached off, forward-only cursor", fwd);
      if (round == 0 || loop.seconds < loop_best.seconds) loop_best = loop;
      if (round == 0 || ds.seconds < ds_best.seconds) ds_best = ds;
      if (round == 0 || fwd.seconds < fwd_best.seconds) fwd_best = fwd;
    }
    std::printf(
        "best: THstmt %.0f rows/s, data set %.0f rows/s (data set / THstmt = %.2f), "
        "forward-only data set %.0f rows/s (%.2f)\n",
        Rate(loop_best), Rate(ds_best), Rate(ds_best) / Rate(loop_best), Rate(fwd_best),
        Rate(fwd_best) / Rate(loop_best));
    if (loop_best.rows != ds_best.rows || loop_best.rows != fwd_best.rows)
      std::printf("WARNING: the loops read different row counts\n");

    const Result append = Timed([&] { return AppendLoop(dbc, appended); });
    Print("destination cycle Append/Post (cached)", append);
    if (static_cast<long>(append.checksum) != appended)
      std::printf("WARNING: the target holds %.0f rows\n", append.checksum);
    Exec(dbc, std::string("DROP TABLE ") + kTarget);
    Exec(dbc, std::string("DROP TABLE ") + kTable);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "odbc_dataset_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
