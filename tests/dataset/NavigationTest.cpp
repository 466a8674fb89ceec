#include <gtest/gtest.h>

#include <vector>

#include "core/Exception.h"
#include "dataset/Fields.h"
#include "dataset/Fixtures.h"

namespace selvane::testing {
namespace {

TEST(Navigation, EmptyTableIsAtEofRightAfterOpening) {
  auto table = PeopleTable(0);
  table->Open();
  EXPECT_TRUE(table->Eof());
  EXPECT_TRUE(table->IsEmpty());
  int visited = 0;
  while (!table->Eof()) {
    ++visited;
    table->Next();
  }
  EXPECT_EQ(visited, 0);
  table->First();
  EXPECT_TRUE(table->Eof());
  EXPECT_TRUE(table->Bof());
  // Fields exist and read as null.
  ASSERT_EQ(table->FieldCount(), 6);
  EXPECT_TRUE(table->FieldByName("ID").IsNull());
  EXPECT_EQ(table->FieldByName("BORN").AsDateTime(), 0.0);
}

TEST(Navigation, NextStopsAtTheLastRecordAndSetsEof) {
  auto table = PeopleTable(3);
  table->Open();
  EXPECT_FALSE(table->Eof());
  std::vector<int> seen;
  while (!table->Eof()) {
    seen.push_back(table->FieldByName("ID").AsInteger());
    table->Next();
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 3);  // stayed on the last one
  EXPECT_EQ(table->MoveBy(1), 0);
  table->First();
  EXPECT_FALSE(table->Eof());
  EXPECT_TRUE(table->Bof());
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 1);
}

// The buffer window rotates differently for one buffer and for several (what a grid asks
// for); the current record must be the same either way.
TEST(Navigation, MovesGiveTheSameRecordsWhateverTheBufferCount) {
  struct Step {
    int move;  // 0: First, 100: Last, otherwise MoveBy
    int expectId;
    bool eof;
    bool bof;
  };
  const std::vector<Step> steps = {
      {1, 2, false, false},  {3, 5, false, false},   {10, 10, true, false}, {-2, 8, false, false},
      {-20, 1, false, true}, {100, 10, true, false}, {-9, 1, false, false}, {0, 1, false, true},
      {4, 5, false, false},  {-1, 4, false, false},  {1, 5, false, false},
  };
  for (int buffers : {1, 2, 3, 4, 7, 15}) {
    auto table = PeopleTable(10);
    table->SetBufferCount(buffers);
    table->Open();
    EXPECT_EQ(table->FieldByName("ID").AsInteger(), 1) << buffers;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      if (s.move == 0)
        table->First();
      else if (s.move == 100)
        table->Last();
      else
        table->MoveBy(s.move);
      EXPECT_EQ(table->FieldByName("ID").AsInteger(), s.expectId)
          << "buffers " << buffers << " step " << i;
      EXPECT_EQ(table->Eof(), s.eof) << "buffers " << buffers << " step " << i;
      EXPECT_EQ(table->Bof(), s.bof) << "buffers " << buffers << " step " << i;
      EXPECT_EQ(table->RecNo(), s.expectId) << "buffers " << buffers << " step " << i;
    }
  }
}

TEST(Navigation, EditingInsideAWiderWindow) {
  auto table = PeopleTable(6);
  table->SetBufferCount(4);
  table->Open();
  table->MoveBy(2);
  table->Insert();
  table->FieldByName("ID").SetAsInteger(30);
  table->Post();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 30);
  table->Next();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 3);
  table->Prior();
  table->Prior();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 2);
  table->Delete();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 30);
  std::vector<int> ids;
  for (table->First(); !table->Eof(); table->Next())
    ids.push_back(table->FieldByName("ID").AsInteger());
  EXPECT_EQ(ids, (std::vector<int>{1, 30, 3, 4, 5, 6}));
  table->Append();
  table->FieldByName("ID").SetAsInteger(40);
  table->Post();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 40);
  table->Prior();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 6);
}

TEST(Navigation, ShrinkingTheWindowKeepsTheCurrentRecord) {
  auto table = PeopleTable(8);
  table->SetBufferCount(5);
  table->Open();
  table->MoveBy(4);
  table->SetBufferCount(2);
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 5);
  table->Next();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 6);
  table->SetBufferCount(6);
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 6);
  table->Prior();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 5);
}

TEST(Navigation, BookmarksReturnToTheirRecord) {
  auto table = PeopleTable(5);
  table->Open();
  table->MoveBy(3);
  const TBookmark mark = table->Bookmark();
  ASSERT_FALSE(mark.empty());
  table->First();
  table->GotoBookmark(mark);
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 4);
  EXPECT_EQ(table->CompareBookmarks(mark, table->Bookmark()), 0);
  EXPECT_NE(table->CompareBookmarks(mark, {}), 0);
  EXPECT_TRUE(table->BookmarkValid(mark));
  EXPECT_FALSE(table->BookmarkValid({}));

  table->Append();
  EXPECT_TRUE(table->Bookmark().empty());  // a new record has no position yet
  table->Cancel();

  // A bookmark whose record is gone.
  table->GotoBookmark(mark);
  table->Delete();
  EXPECT_THROW(
      {
        try {
          table->GotoBookmark(mark);
        } catch (const EDatabaseError& e) {
          EXPECT_STREQ(e.what(), "Record not found");
          throw;
        }
      },
      EDatabaseError);
}

TEST(Navigation, RefreshShowsChangesMadeBehindTheDataSet) {
  auto table = PeopleTable(3);
  table->Open();
  table->Next();
  table->Rows()[1].values[1] = table->Rows()[2].values[1];  // someone else changed row 2
  EXPECT_EQ(table->FieldByName("NAME").AsString(), "name2");
  table->Refresh();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(table->FieldByName("NAME").AsString(), "name3");
}

TEST(Navigation, FieldsFollowTheColumnsAndAreFoundWithoutRegardToCase) {
  MemDataSet table({{"TableName", ftString, 30},
                    {"Skipped", ftUnknown},
                    {"RecordTransfered", ftInteger},
                    {"Wide", ftWideString, 10}});
  table.AddRow({Variant::FromString("ARTIKLI"), Variant::Null(), Variant::FromInteger(12)});
  table.Open();
  ASSERT_EQ(table.FieldCount(), 2);  // a column without a field class gets no field
  EXPECT_EQ(table.Fields(0).FieldName(), "TableName");
  EXPECT_EQ(table.Fields(1).FieldNo(), 3);  // but keeps its column number
  EXPECT_EQ(&table.FieldByName("tablename"), &table.Fields(0));
  EXPECT_EQ(&table.FieldByName("RECORDTRANSFERED"), &table.Fields(1));
  EXPECT_EQ(table.FieldByName("tablename").AsString(), "ARTIKLI");
  EXPECT_EQ(table.FieldByName("recordtransfered").AsInteger(), 12);
  EXPECT_EQ(table.Fields(1).Index(), 1);
  EXPECT_THROW(table.Fields(2), EDatabaseError);
  EXPECT_THROW(table.Fields(-1), EDatabaseError);
  table.Close();
  EXPECT_EQ(table.FieldCount(), 0);  // made at opening, gone at closing
}

}  // namespace
}  // namespace selvane::testing
