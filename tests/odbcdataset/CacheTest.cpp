#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/Fields.h"
#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

// Records kept in the cache: positions, bookmarks and moving by number.
class CacheTest : public DataSetDriverTest {
 protected:
  std::string ThreeRows() {
    const std::string t = Table("id INTEGER, name CHAR(10)");
    Exec("INSERT INTO " + t + " VALUES (1, 'abc')");
    Exec("INSERT INTO " + t + " VALUES (2, 'def')");
    Exec("INSERT INTO " + t + " VALUES (3, NULL)");
    return t;
  }

  std::unique_ptr<TOEQuery> Ordered(const std::string& table) {
    auto ds = std::make_unique<TOEQuery>();
    ds->SetHdbc(&dbc);
    ds->SetCached(true);
    ds->SetSQL("SELECT id, name FROM " + table + " ORDER BY id");
    return ds;
  }
};

TEST_P(CacheTest, MoveAbsoluteLandsOnTheNearestRecordAndRecNoFollows) {
  auto ds = Ordered(ThreeRows());
  ds->Open();
  EXPECT_EQ(ds->CacheCount(), 1) << "opening reads one row";
  struct Case {
    int position;
    int id;
  };
  for (const Case& c : {Case{2, 2}, Case{0, 1}, Case{99, 3}, Case{-1, 3}, Case{1, 1}}) {
    SCOPED_TRACE(c.position);
    ds->MoveAbsolute(c.position);
    EXPECT_EQ(ds->FieldByName("id").AsInteger(), c.id);
    EXPECT_EQ(ds->RecNo(), c.id);
  }
  EXPECT_TRUE(ds->AllFetched());
  ds->SetRecNo(2);
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2);
  ds->Last();
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 3);
  ds->Prior();
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2);
}

TEST_P(CacheTest, BookmarksAreRecordIdsThatStartAgainOnEveryOpening) {
  auto ds = Ordered(ThreeRows());
  ds->Open();
  ds->Next();
  const TBookmark second = ds->Bookmark();
  ds->Last();
  ds->GotoBookmark(second);
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2);
  EXPECT_EQ(ds->CompareBookmarks(second, second), 0);

  ds->Close();
  ds->Open();
  try {
    ds->GotoBookmark(second);
    FAIL() << "the second record has not been read in this opening";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Bookmark not found in cache.");
  }
  ds->Next();
  ds->First();
  ds->GotoBookmark(second);
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2) << "the same id, given again";
}

TEST_P(CacheTest, TrimmingDecidesHowFixedTextReads) {
  const std::string t = ThreeRows();
  auto ds = Ordered(t);
  ds->Open();
  EXPECT_EQ(ds->FieldByName("name").AsString(), "abc");
  ds->Close();
  ds->hStmt().SetStringTrimming(TStringTrimming::stTrimNone);
  ds->Open();
  // SQLite keeps what was stored; PostgreSQL pads CHAR(10) to its length.
  EXPECT_EQ(ds->FieldByName("name").AsString(), IsPostgres() ? "abc       " : "abc");
}

TEST_P(CacheTest, NullValuesReadAsNull) {
  const std::string t = Table("id INTEGER, d DATE, memo TEXT");
  Exec("INSERT INTO " + t + " VALUES (1, NULL, NULL)");
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "not cached");
    auto ds = cached ? Destination(t) : Source(t);
    ds->Open();
    EXPECT_TRUE(ds->FieldByName("d").IsNull());
    EXPECT_EQ(ds->FieldByName("d").AsDateTime(), 0.0);
    EXPECT_TRUE(ds->FieldByName("memo").IsNull());
    EXPECT_EQ(dynamic_cast<TBlobField&>(ds->FieldByName("memo")).BlobSize(), 0);
  }
}

TEST_P(CacheTest, AForwardOnlySourceFindsNoPriorRecord) {
  const std::string t = ThreeRows();
  auto ds = Source(t);
  ds->SetUniDirectional(true);
  ds->Open();
  ds->Next();
  const int id = ds->Fields(0).AsInteger();
  EXPECT_EQ(ds->MoveBy(-1), 0);
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->Fields(0).AsInteger(), id);
}

INSTANTIATE_TEST_SUITE_P(EachDriver, CacheTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
