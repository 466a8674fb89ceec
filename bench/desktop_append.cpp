// Appending records one Post at a time through the desktop engine, as the transfer fills a
// destination table: a Paradox table in a directory and an InterBase table in an embedded
// Firebird database. Prints records per second for a few table sizes.
//
//   desktop_append [folder]   (default: ./desktop_append.scratch, removed afterwards)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "desktop/firebird/Connection.h"

using namespace selvane;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Fill(TTable& table, int records) {
  for (int i = 0; i < records; ++i) {
    table.Append();
    table.FieldByName("SIFRA").SetAsInteger(i);
    table.FieldByName("NAZIV").SetAsString("Artikel številka " + std::to_string(i));
    table.FieldByName("CENA").SetAsFloat(i * 1.25);
    table.Post();
  }
}

void Report(const char* kind, int records, double seconds) {
  std::printf("%-9s %8d records appended in %7.3f s  %10.0f records/s\n", kind, records, seconds,
              records / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : "desktop_append.scratch";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "lock");
  setenv("FIREBIRD_LOCK", (folder / "lock").c_str(), 1);

  for (int records : {1000, 10000, 100000}) {
    const std::string dir = (folder / ("px" + std::to_string(records))).string();
    std::filesystem::create_directories(dir);
    TQuery create;
    create.SetDatabaseName(dir);
    create.SQL().SetText("CREATE TABLE ARTIKLI (SIFRA INTEGER, NAZIV CHAR(40), CENA FLOAT)");
    create.ExecSQL();
    TTable table;
    table.SetDatabaseName(dir);
    table.SetTableName("ARTIKLI");
    table.Open();
    const auto start = std::chrono::steady_clock::now();
    Fill(table, records);
    table.Close();  // the last batch reaches the file here
    const double seconds = Seconds(start);
    TQuery count;
    count.SetDatabaseName(dir);
    count.SQL().SetText("SELECT COUNT(*) FROM ARTIKLI");
    count.Open();
    if (count.Fields(0).AsInteger() != records) {
      std::fprintf(stderr, "the file holds %d records, not %d\n", count.Fields(0).AsInteger(),
                   records);
      return 1;
    }
    Report("Paradox", records, seconds);
  }

  for (int records : {1000, 10000}) {
    const std::string file = (folder / ("ib" + std::to_string(records) + ".fdb")).string();
    firebird::Attachment::Create({file, "SYSDBA", ""}).Detach();
    TDatabase database;
    database.SetDatabaseName("bench");
    database.SetDriverName(kInterBaseDriver);
    database.Params().Add("SERVER NAME=" + file);
    database.Params().Add("USER NAME=SYSDBA");
    database.Open();
    TQuery create;
    create.SetDatabaseName("bench");
    create.SQL().SetText("CREATE TABLE ARTIKLI (SIFRA INTEGER, NAZIV CHAR(40), CENA FLOAT)");
    create.ExecSQL();
    TTable table;
    table.SetDatabaseName("bench");
    table.SetTableName("ARTIKLI");
    table.Open();
    const auto start = std::chrono::steady_clock::now();
    database.StartTransaction();
    Fill(table, records);
    database.Commit();
    Report("InterBase", records, Seconds(start));
    table.Close();
    database.Close();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
