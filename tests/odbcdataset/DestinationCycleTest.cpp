/*
 * Runs, against each real driver, the cycle a destination data set goes through when it is
 * written: Append, field writes and Post, recovery from a refused Post through Cancel, Close and
 * Open, leaving unwritten fields out of an INSERT, an OnUpdateRecord handler that keeps a record
 * from the database, and the refusals of Append on a read-only data set and of field writes in
 * browse state. Each test makes its table through the fixture's Table, opens it through
 * Destination and checks the table itself with Rows rather than trusting the data set's own view
 * of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

// The transfer's way of writing a destination: Append, field writes, Post; after a refused
// Post it reads the fields for its log, then Cancel, Close, Open.
class DestinationCycleTest : public DataSetDriverTest {};

TEST_P(DestinationCycleTest, ARefusedPostKeepsTheRecordReadableAndTheNextRecordPosts) {
  const std::string t = Table("id INTEGER PRIMARY KEY, name VARCHAR(20), note VARCHAR(10)");
  Exec("INSERT INTO " + t + " VALUES (1, 'obstaja', NULL)");
  auto ds = Destination(t);
  int updateEvents = 0;
  // The handler is called on every Post, the refused one included, so the count at the end is
  // three: id 2, the refused id 1 and id 3.
  ds->OnUpdateRecord = [&](TDataSet&, TUpdateKind kind, bool&) {
    EXPECT_EQ(kind, ukInsert);
    ++updateEvents;
  };
  ds->Open();

  ds->Append();
  ds->FieldByName("id").SetAsInteger(2);
  ds->FieldByName("name").SetAsString("Žiri");
  ds->Post();
  EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);

  ds->Append();
  ds->FieldByName("id").SetAsInteger(1);  // taken
  ds->FieldByName("name").SetAsString("podvojen");
  ds->FieldByName("note").SetAsString("n");
  // Row 1 already exists, so the primary key makes the driver refuse the INSERT and Post throws
  // EODBC; the data set stays in dsInsert with the written values still readable, which is what
  // the transfer logs.
  EXPECT_THROW(ds->Post(), EODBC);
  EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 1);
  EXPECT_EQ(ds->FieldByName("name").AsString(), "podvojen");
  EXPECT_EQ(ds->FieldByName("note").AsString(), "n");
  // The count is read while the refused record is still being inserted; after Cancel it must be
  // the same.
  const int cached = ds->CacheCount();
  ds->Cancel();
  EXPECT_EQ(ds->CacheCount(), cached) << "nothing of the refused record stays in the cache";
  // Close and Open read the table again before the next Append, the order the transfer uses after
  // a refusal.
  ds->Close();
  ds->Open();

  ds->Append();
  ds->FieldByName("id").SetAsInteger(3);
  ds->FieldByName("name").SetAsString("tri");
  ds->Post();
  EXPECT_EQ(updateEvents, 3);
  // The note of records 2 and 3 was never written, so both rows read NULL there.
  EXPECT_EQ(Rows("SELECT id, name, note FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|obstaja|<null>", "2|Žiri|<null>", "3|tri|<null>"}));
}

TEST_P(DestinationCycleTest, NullFieldsAreLeftOutUnlessEmptyFieldToNull) {
  const std::string t = Table("id INTEGER, note VARCHAR(10) DEFAULT 'privzeto'");
  // The same table is written twice: with EmptyFieldToNull off, the unwritten note is left out of
  // the INSERT and the column's DEFAULT fills row 1; with it on, note is sent as NULL for row 2.
  for (const bool toNull : {false, true}) {
    SCOPED_TRACE(toNull ? "EmptyFieldToNull" : "left out");
    auto ds = Destination(t);
    ds->SetEmptyFieldToNull(toNull);
    ds->Open();
    ds->Append();
    ds->FieldByName("id").SetAsInteger(toNull ? 2 : 1);
    ds->Post();
  }
  EXPECT_EQ(Rows("SELECT id, note FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|privzeto", "2|<null>"}));
}

TEST_P(DestinationCycleTest, AHandlerThatTakesTheInsertOverKeepsItFromTheDatabase) {
  const std::string t = Table("id INTEGER");
  auto ds = Destination(t);
  // Setting apply to false takes the insert over: the record still enters the cache and stays
  // current, but no INSERT reaches the table.
  ds->OnUpdateRecord = [](TDataSet&, TUpdateKind, bool& apply) { apply = false; };
  ds->Open();
  ds->Append();
  ds->FieldByName("id").SetAsInteger(5);
  ds->Post();
  EXPECT_EQ(ds->CacheCount(), 1) << "the record is in the cache";
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 5);
  EXPECT_TRUE(Rows("SELECT id FROM " + t).empty());
}

TEST_P(DestinationCycleTest, AppendNeedsEditableAndARecordWithNoValueIsRefused) {
  const std::string t = Table("id INTEGER");
  auto ds = Destination(t);
  ds->SetEditable(false);
  ds->Open();
  try {
    ds->Append();
    FAIL() << "appended to a data set that is not editable";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Cannot modify a read-only dataset");
  }
  ds->SetEditable(true);
  ds->Open();
  ds->Append();
  // No field was written, so the generated INSERT has no columns and Post throws; the record stays
  // in dsInsert until Cancel drops it, and the table stays empty.
  EXPECT_ANY_THROW(ds->Post()) << "an INSERT of no columns";
  EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
  ds->Cancel();
  EXPECT_TRUE(Rows("SELECT id FROM " + t).empty());
}

TEST_P(DestinationCycleTest, WritingAFieldOutsideEditingIsRefused) {
  const std::string t = Table("id INTEGER");
  Exec("INSERT INTO " + t + " VALUES (1)");
  auto ds = Destination(t);
  ds->Open();
  try {
    // In browse state, right after Open, a field write throws EQuarnelix with this exact message.
    ds->Fields(0).SetAsInteger(2);
    FAIL() << "wrote a field in browse state";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "DataSet not in edit or insert mode.");
  }
}

// Each test runs once for every driver RealDrivers gives, named through DriverTestName.
INSTANTIATE_TEST_SUITE_P(EachDriver, DestinationCycleTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
