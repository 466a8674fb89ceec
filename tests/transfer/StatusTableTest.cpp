/*
 * Tests the helpers of the transfer status table. PrepareStatusTable makes SelvaneStatus.DB in the
 * directory named by TMPDIR and leaves it open. AppendStatusRow adds a ticked row with nothing yet
 * transferred. SetTransferAll rewrites the ticks through a query. IsShortCountCell decides which
 * grid cells are drawn red. The fixture points TMPDIR at a scratch folder, and Rows reads the open
 * table back as plain values so each test can compare a whole table at once.
 */
#include "transfer/common/StatusTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "dataset/Field.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "support/Scratch.h"

namespace selvane {
namespace {

// One status row with its fields in table order. The defaulted == lets a whole expected table be
// written as one vector.
struct StatusRow {
  std::string name;
  std::string transfer;
  int no;
  int count;
  int transfered;
  bool operator==(const StatusRow&) const = default;
};

// Lets gtest print a mismatched row as its five values.
void PrintTo(const StatusRow& r, std::ostream* os) {
  *os << "{" << r.name << ", " << r.transfer << ", " << r.no << ", " << r.count << ", "
      << r.transfered << "}";
}

// Reads every row in the table's own order, which is its index order. It leaves the cursor at Eof.
std::vector<StatusRow> Rows(TTable& table) {
  std::vector<StatusRow> rows;
  for (table.First(); !table.Eof(); table.Next())
    rows.push_back({table.FieldByName("TableName").AsString(),
                    table.FieldByName("Transfer").AsString(), table.FieldByName("No").AsInteger(),
                    table.FieldByName("RecordCount").AsInteger(),
                    table.FieldByName("RecordTransfered").AsInteger()});
  return rows;
}

class StatusTableTest : public testing::Test {
 protected:
  // dir_ is declared before tmp_, so TMPDIR names the folder only after the folder exists. Members
  // are destroyed in reverse order, so TMPDIR is restored before the folder goes.
  testsupport::ScratchDir dir_{"status-table"};
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  TTable table_;
  TQuery query_;
};

TEST_F(StatusTableTest, IsMadeInTheTemporaryDirectoryWithItsFieldsAndKeptInNameOrder) {
  EXPECT_EQ(StatusTableDirectory(), dir_.Path().string() + "/");
  PrepareStatusTable(table_, query_);
  ASSERT_TRUE(table_.Active());
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "SelvaneStatus.DB"));
  EXPECT_EQ(table_.FieldNames(), (std::vector<std::string>{"TableName", "Transfer", "No",
                                                           "RecordCount", "RecordTransfered"}));
  EXPECT_EQ(table_.FieldByName("TableName").Size(), 80);
  EXPECT_EQ(table_.FieldByName("Transfer").Size(), 1);

  AppendStatusRow(table_, "ZALOGA", 1, 10);
  AppendStatusRow(table_, "Order Details", 2, 0);
  AppendStatusRow(table_, "ARTIKLI", 3, 7);
  // The primary index keeps the rows by name and each name once.
  EXPECT_EQ(Rows(table_), (std::vector<StatusRow>{{"ARTIKLI", "T", 3, 7, 0},
                                                  {"Order Details", "T", 2, 0, 0},
                                                  {"ZALOGA", "T", 1, 10, 0}}));
  // The duplicate name fails. The cancel below takes the table out of that failed append before
  // the next one.
  EXPECT_THROW(AppendStatusRow(table_, "ARTIKLI", 4, 1), std::exception);
  table_.Cancel();
  // Cut to 80 characters it would name another table, or none.
  const std::string longName = std::string(80, 'x') + "_arhiv";
  EXPECT_THROW(AppendStatusRow(table_, longName, 5, 1), EDatabaseError);
  // Exactly 80 characters fits the 80-character field, so the count goes from 3 to 4.
  AppendStatusRow(table_, std::string(80, 'x'), 6, 1);
  EXPECT_EQ(Rows(table_).size(), 4u);
}

TEST_F(StatusTableTest, ALaterStartReplacesTheFileAndARefillOnlyEmptiesIt) {
  PrepareStatusTable(table_, query_);
  AppendStatusRow(table_, "STARO", 1, 5);
  table_.Close();

  // What an earlier start left is replaced when the table is made again.
  TTable again;
  TQuery query;
  PrepareStatusTable(again, query);
  EXPECT_TRUE(Rows(again).empty());
  AppendStatusRow(again, "NOVO", 1, 5);
  AppendStatusRow(again, "DRUGO", 2, 6);

  // Open: emptied through the query, the open table shows it at once.
  PrepareStatusTable(again, query);
  EXPECT_TRUE(again.Active());
  EXPECT_TRUE(Rows(again).empty());
  AppendStatusRow(again, "NOVO", 1, 5);
  EXPECT_EQ(Rows(again), (std::vector<StatusRow>{{"NOVO", "T", 1, 5, 0}}));
}

TEST_F(StatusTableTest, DeselectingAndSelectingAllChangesOnlyTheTicks) {
  PrepareStatusTable(table_, query_);
  AppendStatusRow(table_, "A", 1, 10);
  AppendStatusRow(table_, "B", 2, 0);
  table_.First();
  table_.Edit();
  table_.FieldByName("RecordTransfered").SetAsInteger(4);
  table_.Post();

  // A keeps RecordTransfered 4 through both calls, so only Transfer moves between T and F.
  SetTransferAll(table_, query_, false);
  EXPECT_EQ(Rows(table_), (std::vector<StatusRow>{{"A", "F", 1, 10, 4}, {"B", "F", 2, 0, 0}}));
  SetTransferAll(table_, query_, true);
  EXPECT_EQ(Rows(table_), (std::vector<StatusRow>{{"A", "T", 1, 10, 4}, {"B", "T", 2, 0, 0}}));
}

TEST_F(StatusTableTest, AMissingTemporaryDirectoryIsReported) {
  // Points TMPDIR at a subfolder that was never made, overriding the fixture's value for this test
  // only.
  testsupport::ScopedEnv missing("TMPDIR", (dir_.Path() / "gone").string());
  EXPECT_THROW(PrepareStatusTable(table_, query_), Exception);
  EXPECT_FALSE(table_.Active());
}

struct ColourCase {
  const char* field;
  const char* transfer;
  int count;
  int transfered;
  bool red;
};

// A cell is red only in a row whose Transfer is "T", only in the two count columns, and only when
// the counts differ. So 10/0 and 10/12 are red, 0/0 and 10/10 are not, and "" counts as unticked.
TEST(StatusGridColours, OnlyTheCountCellsOfATickedRowThatFellShortAreRed) {
  const ColourCase cases[] = {
      {"RecordCount", "T", 10, 0, true},        // listed, not yet copied
      {"RecordTransfered", "T", 10, 0, true},   // both count cells
      {"RecordCount", "T", 0, 0, false},        // an empty table
      {"RecordCount", "T", 10, 10, false},      // copied in full
      {"RecordTransfered", "T", 10, 12, true},  // more arrived than were listed
      {"RecordCount", "F", 10, 0, false},       // not ticked
      {"TableName", "T", 10, 0, false},         // other columns keep the grid's colours
      {"No", "T", 10, 0, false},
      {"Transfer", "T", 10, 0, false},
      {"RecordCount", "", 10, 0, false},
  };
  // The message names each case's inputs, so a failure shows which case broke.
  for (const ColourCase& c : cases)
    EXPECT_EQ(IsShortCountCell(c.field, c.transfer, c.count, c.transfered), c.red)
        << c.field << " " << c.transfer << " " << c.count << "/" << c.transfered;
}

}  // namespace
}  // namespace selvane
