/*
 * Tests searching a data set on each real driver: Locate with prefix, substring, case-insensitive,
 * null and multi-field keys, Lookup that answers without moving the cursor, and FindRecord and
 * filtering driven by an OnFilterRecord handler. Each test builds the same four-row table through
 * Names and checks the current record's id after each search.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

class SearchTest : public DataSetDriverTest {
 protected:
  // Builds a fresh table and returns the query unopened, so a caller can set a filter handler
  // before Open. Row 3 has a NULL name, and row 1's big value 4294967297 is 2^32 + 1, which lies
  // beyond 32 bits.
  std::unique_ptr<TOEQuery> Names() {
    const std::string t = Table("id INTEGER, name VARCHAR(20), big BIGINT");
    Exec("INSERT INTO " + t + " VALUES (1, 'Goldsmith', 4294967297)");
    Exec("INSERT INTO " + t + " VALUES (2, 'Smith', 1)");
    Exec("INSERT INTO " + t + " VALUES (3, NULL, 2)");
    Exec("INSERT INTO " + t + " VALUES (4, 'Novak', 3)");
    auto ds = std::make_unique<TOEQuery>();
    ds->SetHdbc(&dbc);
    ds->SetCached(true);
    ds->SetSQL("SELECT id, name, big FROM " + t + " ORDER BY id");
    return ds;
  }
};

TEST_P(SearchTest, LocateMatchesPrefixSubstringCaseAndNull) {
  auto ds = Names();
  ds->Open();
  struct Case {
    std::string field;
    Variant key;
    TLocateOptions options;
    TOELocateOption partial;
    int id;  // 0: not found
  };
  // Traced against the rows: "smi" as a case-insensitive prefix matches Smith (2), not Goldsmith;
  // as a substring it matches Goldsmith (1) first. Without loCaseInsensitive it matches nothing.
  // "Nov" without loPartialKey needs the whole value. A null key finds row 3. big = 1 must be row
  // 2, because row 1 cut to 32 bits would also read 1. The text "x" against a BIGINT finds nothing
  // rather than failing.
  const std::vector<Case> cases = {
      {"name", Variant::FromString("smi"), loPartialKey | loCaseInsensitive,
       TOELocateOption::loPrefix, 2},
      {"name", Variant::FromString("smi"), loPartialKey | loCaseInsensitive,
       TOELocateOption::loSubString, 1},
      {"name", Variant::FromString("smi"), loPartialKey, TOELocateOption::loPrefix, 0},
      {"NAME", Variant::FromString("novak"), loCaseInsensitive, TOELocateOption::loPrefix, 4},
      {"name", Variant::FromString("Nov"), 0, TOELocateOption::loPrefix, 0},
      {"name", Variant(), 0, TOELocateOption::loPrefix, 3},
      {"big", Variant::FromInteger(1), 0, TOELocateOption::loPrefix, 2},
      {"big", Variant::FromString("x"), 0, TOELocateOption::loPrefix, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + " " + c.key.ToString() + " option " + std::to_string(c.options));
    // Each case starts from the same first record, so an earlier match cannot change which record
    // a later case finds.
    ds->First();
    ds->SetLocateOption(c.partial);
    const bool found = ds->Locate(c.field, c.key, c.options);
    EXPECT_EQ(found, c.id != 0);
    if (found) {
      EXPECT_EQ(ds->FieldByName("id").AsInteger(), c.id);
    }
  }
  // Field names are joined by semicolons, with one key per field, and every field must match: id 4
  // with Novak is found, id 4 with Smith is not.
  EXPECT_TRUE(ds->Locate("id;name", {Variant::FromInteger(4), Variant::FromString("Novak")}));
  EXPECT_FALSE(ds->Locate("id;name", {Variant::FromInteger(4), Variant::FromString("Smith")}));
}

TEST_P(SearchTest, LookupAnswersWithoutMovingAndIsNullOnAnEmptyDataSet) {
  auto ds = Names();
  ds->Open();
  // Moves to id 2, so the check after Lookup can tell whether Lookup moved the cursor.
  ds->Next();
  // The values come back in the order of the result list "name;big", taken from the matching
  // record, id 4.
  const std::vector<Variant> found = ds->Lookup("id", {Variant::FromInteger(4)}, "name;big");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].ToString(), "Novak");
  EXPECT_EQ(found[1].ToInt64(), 3);
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2) << "the current record stays";
  // With no match there is still one element per requested field, and it is null, so index 0 can
  // be read.
  EXPECT_TRUE(ds->Lookup("id", {Variant::FromInteger(99)}, "name")[0].IsNull());

  const std::string empty = Table("id INTEGER, name VARCHAR(5)");
  auto none = Source(empty);
  none->Open();
  // An empty set answers the same way, and Lookup leaves it at Eof.
  EXPECT_TRUE(none->Lookup("id", {Variant::FromInteger(1)}, "name")[0].IsNull());
  EXPECT_TRUE(none->Eof());
}

TEST_P(SearchTest, FindRecordAndFilterUseTheFilterHandler) {
  auto ds = Names();
  ds->SetOnFilterRecord(
      [](TDataSet& d, bool& accept) { accept = d.FieldByName("id").AsInteger() % 2 == 0; });
  ds->Open();
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 1) << "without Filtered every record shows";
  // The handler accepts even ids, and FindRecord applies it even though Filtered is off. With
  // (true, true) it lands on 2, the first accepted record; (false, true) goes on to 4 and then
  // finds nothing more; (true, false) lands on 4, the last accepted record.
  EXPECT_TRUE(ds->FindRecord(true, true));
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 2);
  EXPECT_TRUE(ds->FindRecord(false, true));
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 4);
  EXPECT_FALSE(ds->FindRecord(false, true));
  EXPECT_TRUE(ds->FindRecord(true, false));
  EXPECT_EQ(ds->FieldByName("id").AsInteger(), 4);

  // Only with Filtered set does plain navigation skip the odd ids.
  ds->SetFiltered(true);
  ds->First();
  std::vector<std::string> ids;
  for (; !ds->Eof(); ds->Next()) ids.push_back(ds->FieldByName("id").AsString());
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "4"}));
}

INSTANTIATE_TEST_SUITE_P(EachDriver, SearchTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
