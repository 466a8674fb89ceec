// Fetch rate of the ODBC statement (FetchNext and the cell getters) against a plain C loop over
// SQLFetch and SQLGetData, on the same PostgreSQL table in the same run.
//
//   odbc_fetch_bench [rows]        (default 1000000)
//
// With SELVANE_ODBC_FIXTURE=<dir> it uses a running test fixture (tests/support/odbc-fixture.sh
// setup <dir>); otherwise it starts a PostgreSQL server of its own through that script in a
// temporary folder and stops it at the end.

#include <sql.h>
#include <sqlext.h>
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

namespace {

using namespace selvane;
namespace fs = std::filesystem;

using bench::Fixture;
using bench::Run;

const char* const kTable = "selvane_fetch_bench";

void Exec(THdbc& dbc, const std::string& sql) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  stmt.SetSQL(sql);
  stmt.Execute();
}

struct Result {
  long rows = 0;
  double checksum = 0;
  double seconds = 0;
};

Result Timed(const std::function<Result()>& body) {
  const auto start = std::chrono::steady_clock::now();
  Result r = body();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

double DayValue(const SQL_TIMESTAMP_STRUCT& t) {
  return t.year * 400.0 + t.month * 31.0 + t.day + t.hour / 24.0 + t.minute + t.second +
         t.fraction * 1e-9;
}

// Through the layer: FetchNext and one getter per cell.
Result LayerLoop(THdbc& dbc) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  stmt.SetSQL(std::string("SELECT id, qty, big, price, name, created, updated, amount FROM ") +
              kTable);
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

void Must(SQLRETURN rc, const char* what) {
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(rc));
}

// The same reading as a plain C loop on a handle of the same connection.
Result PlainLoop(THdbc& dbc) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  Must(SQLAllocHandle(SQL_HANDLE_STMT, dbc.Handle(), &h), "SQLAllocHandle");
  const std::string sql =
      std::string("SELECT id, qty, big, price, name, created, updated, amount FROM ") + kTable;
  Must(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
       "SQLExecDirect");
  Result r;
  SQLINTEGER id = 0, qty = 0;
  SQLBIGINT big = 0;
  double price = 0, amount = 0;
  char name[128];
  SQL_DATE_STRUCT created{};
  SQL_TIMESTAMP_STRUCT updated{};
  SQLLEN ind = 0;
  while (SQLFetch(h) == SQL_SUCCESS) {
    ++r.rows;
    SQLGetData(h, 1, SQL_C_SLONG, &id, 0, &ind);
    SQLGetData(h, 2, SQL_C_SLONG, &qty, 0, &ind);
    SQLGetData(h, 3, SQL_C_SBIGINT, &big, 0, &ind);
    SQLGetData(h, 4, SQL_C_DOUBLE, &price, 0, &ind);
    SQLGetData(h, 5, SQL_C_CHAR, name, sizeof name, &ind);
    SQLGetData(h, 6, SQL_C_TYPE_DATE, &created, 0, &ind);
    SQLGetData(h, 7, SQL_C_TYPE_TIMESTAMP, &updated, 0, &ind);
    SQLGetData(h, 8, SQL_C_DOUBLE, &amount, 0, &ind);
    r.checksum += id + qty + static_cast<double>(big) + price;
    r.checksum += static_cast<double>(ind == SQL_NULL_DATA ? 0 : std::string(name).size());
    SQL_TIMESTAMP_STRUCT day{created.year, created.month, created.day, 0, 0, 0, 0};
    r.checksum += DayValue(day) + DayValue(updated) + amount;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return r;
}

void Print(const char* name, const Result& r) {
  std::printf("%-38s %9ld rows  %7.3f s  %12.0f rows/s  (checksum %.6e)\n", name, r.rows, r.seconds,
              static_cast<double>(r.rows) / r.seconds, r.checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  try {
    Fixture fixture;
    THdbc dbc;
    dbc.SetDataSource("selvane_pg");
    dbc.SetUserName(fixture.Value("SELVANE_PG_USER"));
    dbc.SetPassword(fixture.Value("SELVANE_PG_PASSWORD"));
    dbc.Connect();

    std::printf("filling %s with %ld rows of 8 columns...\n", kTable, rows);
    Exec(dbc, std::string("DROP TABLE IF EXISTS ") + kTable);
    Exec(dbc, std::string("CREATE TABLE ") + kTable +
                  " (id integer, qty integer, big bigint, price double precision, "
                  "name varchar(30), created date, updated timestamp, amount numeric(12,2))");
    Exec(
        dbc,
        std::string("INSERT INTO ") + kTable +
            " SELECT g, g % 1000, CAST(g AS bigint) * 100000, g / 7.0, 'Čebelarstvo Šumnik ' || g, "
            "DATE '2024-01-01' + g % 365, TIMESTAMP '2024-01-01 00:00:00' + g * "
            "INTERVAL '1 second', (g % 100000) / 100.0 FROM generate_series(1, " +
            std::to_string(rows) + ") g");
    Exec(dbc, std::string("ANALYZE ") + kTable);

    // Alternating, twice each; the faster of each pair is the figure (the first pass warms
    // the server's cache for both).
    Result plain_best, layer_best;
    for (int round = 0; round < 2; ++round) {
      const Result plain = Timed([&] { return PlainLoop(dbc); });
      Print("plain SQLFetch + SQLGetData", plain);
      const Result layer = Timed([&] { return LayerLoop(dbc); });
      Print("THstmt FetchNext + cell getters", layer);
      if (round == 0 || plain.seconds < plain_best.seconds) plain_best = plain;
      if (round == 0 || layer.seconds < layer_best.seconds) layer_best = layer;
    }
    const double plain_rate = static_cast<double>(plain_best.rows) / plain_best.seconds;
    const double layer_rate = static_cast<double>(layer_best.rows) / layer_best.seconds;
    std::printf("best: plain %.0f rows/s, THstmt %.0f rows/s, THstmt / plain = %.2f\n", plain_rate,
                layer_rate, layer_rate / plain_rate);
    if (plain_best.rows != layer_best.rows)
      std::printf("WARNING: the loops read different row counts\n");
    Exec(dbc, std::string("DROP TABLE ") + kTable);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "odbc_fetch_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
