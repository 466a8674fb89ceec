// What selvane-transfer prints while and after it copies.

#include <gtest/gtest.h>

#include <sstream>

#include "selvane-transfer/Report.h"

using namespace selvane;
using namespace selvane::cli;

namespace {

TTransferProgress At(const std::string& table, int count, int processed, int copied, int done,
                     int ticked) {
  TTransferProgress p;
  p.TableName = table;
  p.TableRecordCount = count;
  p.Processed = processed;
  p.Copied = copied;
  p.TablesDone = done;
  p.TablesTicked = ticked;
  p.RecordsPerSecond = 1234.4;
  return p;
}

}  // namespace

TEST(TransferReport, NumbersAreGroupedByThousands) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1000, "-1,000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(Grouped(value), text);
}

// Columns line up by letters, not bytes, so names with č š ž do not push their row aside.
TEST(TransferReport, TheStatusTableMarksShortCopiesOfTickedTablesOnly) {
  std::ostringstream out;
  PrintStatusTable(out, {{"Čebele", true, 1200, 1200},
                         {"Žabe", true, 10, 9},
                         {"Ostalo", false, 5, 0},
                         {"Prazna", true, 0, 0}});
  EXPECT_EQ(out.str(),
            "Table   Records   Copied\n"
            "Čebele    1,200    1,200\n"
            "Žabe         10        9  short\n"
            "Ostalo        5        -\n"
            "Prazna        0        0\n");
}

TEST(TransferReport, ProgressIsALiveLineOnATerminalAndOneLinePerTableOtherwise) {
  // Two reports inside the first table (every 50 records), then the end of each table.
  const TTransferProgress reports[] = {
      At("Stranke", 120, 50, 50, 0, 2), At("Stranke", 120, 100, 99, 0, 2),
      At("Stranke", 120, 120, 119, 1, 2), At("Racuni", 0, 3000, 3000, 2, 2)};

  std::ostringstream plain;
  TProgressPrinter lines(plain, false);
  for (const auto& p : reports) lines.Update(p);
  lines.Finish();
  EXPECT_EQ(plain.str(),
            "[1/2] Stranke: 119 of 120 records copied; run: 120 records, 1,234 records/s\n"
            "[2/2] Racuni: 3,000 of 3,000 records copied; run: 3,120 records, 1,234 records/s\n");

  std::ostringstream terminal;
  TProgressPrinter live(terminal, true);
  live.Update(reports[0]);
  EXPECT_EQ(terminal.str(),
            "\r\033[K[0/2 tables] Stranke: 50 of 120 copied | run: 50 records, 1,234 records/s");
  for (std::size_t i = 1; i < std::size(reports); ++i) live.Update(reports[i]);
  live.Finish();
  // Each finished table keeps its line; the run ends on a fresh line.
  EXPECT_NE(terminal.str().find("[1/2 tables] Stranke: 119 of 120 copied | run: 120 records"),
            std::string::npos);
  EXPECT_EQ(terminal.str().back(), '\n');

  ASSERT_EQ(lines.Finished().size(), 2u);

  // Against the source's count: a table not created, and one stopped part-way by Ctrl-C.
  std::ostringstream shortOnes;
  TProgressPrinter shortLines(shortOnes, false);
  shortLines.Update(At("Artikli", 60, 0, 0, 1, 2));
  shortLines.Update(At("Racuni", 3000, 50, 50, 2, 2));
  EXPECT_EQ(shortOnes.str(),
            "[1/2] Artikli: 0 of 60 records copied; run: 0 records, 1,234 records/s\n"
            "[2/2] Racuni: 50 of 3,000 records copied; run: 50 records, 1,234 records/s\n");
  EXPECT_EQ(lines.Finished()[0].processed, 120);
  EXPECT_EQ(lines.Finished()[0].copied, 119);
  EXPECT_EQ(lines.Finished()[1].name, "Racuni");
}

TEST(TransferReport, TheOpeningLineWaitsForTheDestinationsDialect) {
  std::ostringstream out;
  THeldHeader header(out);
  header.Hold("Copying paradox:PX -> sqlserver:DS");
  EXPECT_EQ(out.str(), "");
  header.Show("PostgreSQL");
  header.Show("MariaDB");  // told once: a later connection does not repeat the line
  EXPECT_EQ(out.str(), "Copying paradox:PX -> sqlserver:DS (dialect PostgreSQL)\n");

  // A destination that never connected: the line still comes, before the next one and at the
  // end, without a dialect.
  out.str("");
  header.Hold("Company A: database A on db1");
  header.Hold("Company B: database B on db1");
  header.Show();
  EXPECT_EQ(out.str(), "Company A: database A on db1\nCompany B: database B on db1\n");
}
