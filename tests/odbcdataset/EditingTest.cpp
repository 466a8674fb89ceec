/*
 * Checks editing an open query data set against each real driver: edits and deletes posted at once
 * or held back as cached updates, OldValue during an edit, reading back with Cached off,
 * LocateInsert standing on an inserted record, an update object that takes over some kinds of
 * update, and picture masks that validate text on Post. Most tests start from People, a keyed
 * table of two rows, opened through Ordered so records come in id order. Results are checked in
 * the data set through Records and in the table through Rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

class EditingTest : public DataSetDriverTest {
 protected:
  // Ids 1 and 3 leave a gap at 2, so an inserted record can fall between them once read in id
  // order.
  std::string People() {
    const std::string t = Table("id INTEGER PRIMARY KEY, name VARCHAR(20)");
    Exec("INSERT INTO " + t + " VALUES (1, 'ena')");
    Exec("INSERT INTO " + t + " VALUES (3, 'tri')");
    return t;
  }

  // Always editable and ordered by id; `cached` chooses whether records are held in the cache or
  // read from the driver's cursor.
  std::unique_ptr<TOEQuery> Ordered(const std::string& table, bool cached) {
    auto ds = std::make_unique<TOEQuery>();
    ds->SetHdbc(&dbc);
    ds->SetCached(cached);
    ds->SetEditable(true);
    ds->SetSQL("SELECT id, name FROM " + table + " ORDER BY id");
    return ds;
  }
};

TEST_P(EditingTest, EditAndDeleteReachTheDatabaseAndKeepOldValues) {
  const std::string t = People();
  auto ds = Ordered(t, true);
  ds->Open();
  ds->Edit();
  ds->FieldByName("name").SetAsString("Ena");
  // During the edit OldValue gives the value read from the table; after Post it reads NULL, not
  // the new value.
  EXPECT_EQ(ds->OldValue(ds->FieldByName("name")).ToString(), "ena");
  ds->Post();
  EXPECT_EQ(ds->FieldByName("name").AsString(), "Ena");
  EXPECT_TRUE(ds->OldValue(ds->FieldByName("name")).IsNull()) << "reset after the post";
  ds->Next();
  // Deleting the second of two records leaves one in the cache and removes row 3 from the table.
  ds->Delete();
  EXPECT_EQ(ds->CacheCount(), 1);
  EXPECT_EQ(Rows("SELECT id, name FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|Ena"}));
}

TEST_P(EditingTest, WithCachedOffAPostedRecordReadsAsPostedAndADeletedOneIsSkipped) {
  const std::string t = People();
  Exec("INSERT INTO " + t + " VALUES (5, 'pet')");
  // Reading again from First needs a cursor that can go back, so drivers without a keyset cursor
  // skip the test.
  if (!GetParam().keysetCursor)
    GTEST_SKIP() << "the driver's cursor cannot go back to a record it has passed";
  auto ds = Ordered(t, false);
  ds->Open();
  ds->Edit();
  ds->FieldByName("name").SetAsString("ENA");
  ds->Post();
  ds->Next();
  ds->Delete();
  ds->First();
  // Read again from First, record 1 shows its posted name and the deleted record 3 is passed over,
  // matching the table.
  EXPECT_EQ(Records(*ds), (std::vector<std::string>{"1|ENA", "5|pet"}));
  EXPECT_EQ(Rows("SELECT id, name FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|ENA", "5|pet"}));
}

TEST_P(EditingTest, HeldBackChangesWaitForTheWorkersAndAnUnappliedInsertJustLeaves) {
  const std::string t = People();
  auto ds = Ordered(t, true);
  // Cached updates also make the data set cached, and each Post marks its record with an update
  // status instead of sending a statement.
  ds->SetCachedUpdates(true);
  EXPECT_TRUE(ds->Cached());
  ds->Open();
  ds->Edit();
  ds->FieldByName("name").SetAsString("EnA");
  ds->Post();
  EXPECT_EQ(ds->UpdateStatus(), TOEUpdateStatus::usModified);
  ds->Append();
  ds->FieldByName("id").SetAsInteger(7);
  ds->FieldByName("name").SetAsString("sedem");
  ds->Post();
  EXPECT_EQ(ds->UpdateStatus(), TOEUpdateStatus::usInserted);
  ds->Append();
  ds->FieldByName("id").SetAsInteger(8);
  ds->Post();
  // Deleting a record whose insert was never sent drops it from the pending changes, so id 8 never
  // reaches the table.
  ds->Delete();  // the inserted record 8, never sent
  EXPECT_EQ(Rows("SELECT id, name FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|ena", "3|tri"}))
      << "nothing is sent before the workers run";

  // Each worker applies one kind of pending change when its second argument is true, here in the
  // order edits, inserts, deletes.
  TOERecord unused;
  ds->UpdateRecords(unused, true);
  ds->InsertRecords(unused, true);
  ds->DeleteRecords(unused, true);
  EXPECT_EQ(Rows("SELECT id, name FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|EnA", "3|tri", "7|sedem"}));
}

TEST_P(EditingTest, UndoingHeldBackChangesRestoresTheCache) {
  const std::string t = People();
  auto ds = Ordered(t, true);
  ds->SetCachedUpdates(true);
  ds->Open();
  ds->Edit();
  ds->FieldByName("name").SetAsString("spremenjeno");
  ds->Post();
  ds->Next();
  ds->Delete();
  TOERecord unused;
  // With false the workers undo the pending edit and delete in the cache instead of sending them,
  // so the cache reads as the table does.
  ds->UpdateRecords(unused, false);
  ds->DeleteRecords(unused, false);
  ds->First();
  EXPECT_EQ(Records(*ds), (std::vector<std::string>{"1|ena", "3|tri"}));
  EXPECT_EQ(Rows("SELECT id, name FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|ena", "3|tri"}));
}

TEST_P(EditingTest, LocateInsertStandsOnTheInsertedRecordOrSaysWhyNot) {
  const std::string t = People();
  auto ds = Ordered(t, true);
  ds->SetLocateInsert(true);
  // LocateInsert finds the inserted row again by key columns; here id is named as the primary
  // column of the statement's target.
  ds->hStmt().Target().PrimaryCols().Add("id");
  ds->Open();
  ds->Append();
  ds->FieldByName("id").SetAsInteger(2);
  ds->FieldByName("name").SetAsString("dve");
  ds->Post();
  // After Post the data set stands on id 2 and the next record is 3, so it was read again in id
  // order instead of keeping the new record at the end.
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2);
  ds->Next();
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 3) << "the data set was read again in order";

  const std::string keyless = Table("id INTEGER, name VARCHAR(20)");
  auto other = Ordered(keyless, true);
  other->SetLocateInsert(true);
  other->Open();
  other->Append();
  other->FieldByName("id").SetAsInteger(1);
  // The keyless table has no primary column to look up, so Post sends the INSERT and only then
  // throws; the row stays in the table.
  try {
    other->Post();
    FAIL() << "no key columns to find the record by";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Cannot detect primary columns to locate inserted row.");
  }
  EXPECT_EQ(Rows("SELECT id FROM " + keyless), (std::vector<std::string>{"1"}))
      << "the record was sent before the key was looked for";
}

// Takes over inserts and tells what it was asked.
class InsertTaker : public TOEUpdateObject {
 public:
  TCustomOEDataSet* GetBoundDataSet() const override { return bound; }
  void SetBoundDataSet(TCustomOEDataSet* dataSet) override { bound = dataSet; }
  // Only inserts are claimed; edits and deletes are still written by the data set's own
  // statements.
  bool HandlesUpdate(TUpdateKind kind) override { return kind == ukInsert; }
  // Records the kind and writes nothing, so a claimed insert never reaches the table.
  void PerformUpdate(TUpdateKind kind) override { performed.push_back(kind); }
  TCustomOEDataSet* bound = nullptr;
  std::vector<TUpdateKind> performed;
};

TEST_P(EditingTest, AnUpdateObjectPerformsWhatItHandlesAndFollowsOneDataSet) {
  const std::string t = People();
  InsertTaker taker;
  auto ds = Ordered(t, true);
  auto other = Ordered(t, true);
  other->SetUpdateObject(&taker);
  // Binding the object to ds takes it away from other: other's UpdateObject reads null and bound
  // points at ds.
  ds->SetUpdateObject(&taker);
  EXPECT_EQ(taker.bound, ds.get());
  EXPECT_EQ(other->UpdateObject(), nullptr) << "an update object serves one data set";

  ds->Open();
  ds->Append();
  ds->FieldByName("id").SetAsInteger(9);
  ds->Post();
  ds->First();
  ds->Edit();
  ds->FieldByName("name").SetAsString("ENA");
  ds->Post();
  // Only the insert of 9 reached PerformUpdate and it wrote nothing; the edit of id 1 was sent by
  // the data set, so the table shows ENA and no row 9.
  EXPECT_EQ(taker.performed, (std::vector<TUpdateKind>{ukInsert}));
  EXPECT_EQ(Rows("SELECT id, name FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|ENA", "3|tri"}));
  // Unbinding from the data set also clears the object's bound pointer.
  ds->SetUpdateObject(nullptr);
  EXPECT_EQ(taker.bound, nullptr);
}

TEST_P(EditingTest, PictureMasksStopAPostOnlyWhereTheTextDoesNotFit) {
  const std::string t = People();
  TwwOEDataSet ds;
  ds.SetHdbc(&dbc);
  ds.SetCached(true);
  ds.SetEditable(true);
  ds.SetTableName(t);
  ds.PictureMasks().Add("NAME=###");
  // The matcher given here ignores the mask text and accepts only strings made wholly of digits,
  // so "abc" fails and "123" passes.
  ds.SetMaskMatcher([](const std::string& text, const std::string&) {
    return text.find_first_not_of("0123456789") == std::string::npos;
  });
  std::vector<std::string> invalid;
  ds.OnInvalidValue = [&](TDataSet&, TField& field) { invalid.push_back(field.FieldName()); };
  ds.Open();
  ds.Append();
  ds.FieldByName("id").SetAsInteger(4);
  ds.FieldByName("name").SetAsString("abc");
  try {
    // A refused text throws EDatabaseError naming the field and calls OnInvalidValue with it; the
    // record stays in insert state, so it can be corrected and posted again.
    ds.Post();
    FAIL() << "posted a text the mask refuses";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Invalid characters. Field : name");
  }
  EXPECT_EQ(invalid, (std::vector<std::string>{"name"}));
  ds.FieldByName("name").SetAsString("123");
  ds.Post();
  // With ValidateWithMask off the mask is not checked on Post, and "xyz" is written as it stands.
  ds.SetValidateWithMask(false);
  ds.Open();
  ds.Append();
  ds.FieldByName("id").SetAsInteger(5);
  ds.FieldByName("name").SetAsString("xyz");
  ds.Post();
  EXPECT_EQ(Rows("SELECT id, name FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|ena", "3|tri", "4|123", "5|xyz"}));
}

// Each test runs once for every driver RealDrivers gives.
INSTANTIATE_TEST_SUITE_P(EachDriver, EditingTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
