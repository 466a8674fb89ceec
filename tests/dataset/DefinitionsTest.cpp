#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Exception.h"
#include "dataset/DataSet.h"
#include "dataset/FieldDefs.h"
#include "dataset/IndexDefs.h"
#include "dataset/NativeValues.h"
#include "dataset/Stream.h"

namespace selvane {
namespace {

TEST(Definitions, FieldAndIndexDefinitionsForANewTable) {
  TFieldDefs fields;
  fields.Add("ID", ftInteger, 0, true);
  fields.Add("NAZIV", ftString, 40);
  const TFieldDef& memo = fields.Add("OPIS", ftMemo, 1);
  EXPECT_EQ(fields.Count(), 3);
  EXPECT_EQ(memo.FieldNo(), 3);
  EXPECT_EQ(fields.IndexOf("naziv"), 1);
  ASSERT_NE(fields.Find("id"), nullptr);
  EXPECT_TRUE(fields.Find("id")->Required());
  EXPECT_EQ(fields[1].Size(), 40);

  TIndexDefs indexes;
  indexes.Add("", "ID", {ixPrimary, ixUnique});
  indexes.Add("ByName", " NAZIV ; ID;", {ixCaseInsensitive});
  ASSERT_NE(indexes.Primary(), nullptr);
  EXPECT_EQ(indexes.Primary()->Fields(), "ID");
  EXPECT_EQ(indexes[1].FieldNames(), (std::vector<std::string>{"NAZIV", "ID"}));
  EXPECT_TRUE(indexes[0].Options().Contains(ixUnique));
  EXPECT_FALSE(indexes[0].Options().Contains(ixDescending));
  EXPECT_NO_THROW(CheckTableDefinitions(fields, indexes));

  fields.Clear();
  EXPECT_EQ(fields.Count(), 0);
  EXPECT_EQ(fields.Add("X", ftInteger).FieldNo(), 1);
}

TEST(Definitions, DefinitionsThatCannotMakeATable) {
  struct Case {
    std::function<void(TFieldDefs&, TIndexDefs&)> build;
    std::string message;
  };
  const Case cases[] = {
      {[](TFieldDefs&, TIndexDefs&) {}, "No field definitions to create the table from"},
      {[](TFieldDefs& f, TIndexDefs&) { f.Add(" ", ftInteger); }, "Field name missing"},
      {[](TFieldDefs& f, TIndexDefs&) {
         f.Add("Id", ftInteger);
         f.Add("ID", ftString, 5);
       },
       "Duplicate field name 'ID'"},
      {[](TFieldDefs& f, TIndexDefs&) { f.Add("W", ftWideString, 5); },
       "Field 'W' is of an unsupported type"},
      {[](TFieldDefs& f, TIndexDefs&) { f.Add("U", ftUnknown); },
       "Field 'U' is of an unsupported type"},
      {[](TFieldDefs& f, TIndexDefs&) { f.Add("S", ftString, 0); }, "Field 'S' needs a size"},
      {[](TFieldDefs& f, TIndexDefs& i) {
         f.Add("ID", ftInteger);
         i.Add("", "ID;CODE", {ixPrimary});
       },
       "Cannot access index field 'CODE'"},
  };
  for (const Case& c : cases) {
    TFieldDefs fields;
    TIndexDefs indexes;
    c.build(fields, indexes);
    try {
      CheckTableDefinitions(fields, indexes);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Definitions, IndexOptionSet) {
  TIndexOptions options{ixPrimary, ixExpression};
  EXPECT_TRUE(options.Contains(ixPrimary));
  EXPECT_TRUE(options.Contains(ixExpression));
  options.Exclude(ixPrimary);
  options.Include(ixNonMaintained);
  EXPECT_EQ(options, (TIndexOptions{ixNonMaintained, ixExpression}));
  EXPECT_TRUE(TIndexOptions{}.Empty());
}

TEST(NativeValues, DayNumbersAndMilliseconds) {
  const std::tuple<TDateTime, std::int32_t, std::int32_t> cases[] = {
      {0.0, 693594, 0},
      {EncodeDate(1, 1, 1), 1, 0},
      {EncodeDate(2001, 3, 4) + 0.5, 730548, 43200000},
      {-1.25, 693593, 21600000},
      {EncodeDate(2000, 1, 1) - 1e-10, 730120, 0},  // rounds up to midnight of the next day
  };
  for (const auto& [value, day, ms] : cases) {
    EXPECT_EQ(DateTimeToDayNumber(value), day) << value;
    EXPECT_EQ(DateTimeToTimeMs(value), ms) << value;
    EXPECT_NEAR(MsStampToDateTime(DateTimeToMsStamp(value)), value, 1e-8) << value;
  }
  EXPECT_EQ(DayNumberToDateTime(693594), 0.0);
  EXPECT_EQ(TimeMsToDateTime(43200000), 0.5);
}

TEST(Streams, MemoryStreamReadWriteSeek) {
  TMemoryStream s;
  s.WriteText("hello");
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);
  s.SetPosition(1);
  s.WriteText("EL");
  EXPECT_EQ(s.ReadAllText(), "hELlo");
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3);
  char buf[10] = {};
  EXPECT_EQ(s.Read(buf, sizeof buf), 2u);
  EXPECT_EQ(std::string(buf, 2), "lo");
  EXPECT_EQ(s.Read(buf, sizeof buf), 0u);
  EXPECT_EQ(s.Seek(100, TSeekOrigin::soBeginning), 5);  // clamped
  EXPECT_EQ(s.Seek(-100, TSeekOrigin::soCurrent), 0);
  s.SetSize(2);
  EXPECT_EQ(s.ReadAllText(), "hE");
  TMemoryStream copy;
  copy.WriteText("zz");
  copy.LoadFromStream(s);
  EXPECT_EQ(copy.Memory(), (Bytes{'h', 'E'}));
  EXPECT_EQ(copy.Position(), 0);
  copy.SetPosition(2);
  copy.CopyFrom(s);
  EXPECT_EQ(copy.ReadAllText(), "hEhE");
  copy.Clear();
  EXPECT_EQ(copy.Size(), 0);
}

}  // namespace
}  // namespace selvane
