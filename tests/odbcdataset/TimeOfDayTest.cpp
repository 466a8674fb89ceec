/*
 * Checks on each destination driver that a TIME value keeps its milliseconds. The value is read by
 * cached and uncached data sets, and written both through a bound parameter and through the data
 * set's own insert. On SQLite, text that is no time of day makes Open fail with an error that
 * names the column. Times are compared by their decoded parts, not as fractions of a day.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateTime.h"
#include "odbc/ParamValue.h"
#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

// A time of day keeps its milliseconds on every driver, read and written: the ODBC time record
// has no fraction, and the drivers leave it out of a timestamp record filled from a TIME too.
class TimeOfDayTest : public DataSetDriverTest {};

struct TimeCase {
  const char* text;  // as the database is given it
  int hour, minute, second, millisecond;
};

// The cases cover midnight, the last millisecond of the day, and a fraction with leading zeros,
// where 001 must read as 1 ms.
constexpr TimeCase kTimes[] = {
    {"12:34:56.789", 12, 34, 56, 789},
    {"00:00:00", 0, 0, 0, 0},
    {"23:59:59.999", 23, 59, 59, 999},
    {"07:08:09.001", 7, 8, 9, 1},
};

TEST_P(TimeOfDayTest, TimesReadWithTheirMilliseconds) {
  // TIME(3) asks the database itself to keep three fraction digits, so .789 is stored.
  const std::string t = Table("id INTEGER, t TIME(3)");
  for (std::size_t i = 0; i < std::size(kTimes); ++i)
    Exec("INSERT INTO " + t + " VALUES (" + std::to_string(i) + ", '" + kTimes[i].text + "')");
  // Id 99 sorts after the four cases, so its NULL is the record checked after the loop.
  Exec("INSERT INTO " + t + " VALUES (99, NULL)");
  // Cached and uncached sets must each give the same parts for every row.
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "uncached");
    TOEQuery ds;
    ds.SetHdbc(&dbc);
    ds.SetCached(cached);
    ds.SetSQL("SELECT id, t FROM " + t + " ORDER BY id");
    ds.Open();
    // The column must surface as a time field, not as a timestamp.
    EXPECT_EQ(ds.FieldByName("t").DataType(), ftTime);
    for (const TimeCase& c : kTimes) {
      SCOPED_TRACE(c.text);
      ASSERT_FALSE(ds.Eof());
      const TimeParts read = DecodeTime(ds.FieldByName("t").AsDateTime());
      EXPECT_EQ(read.hour, c.hour);
      EXPECT_EQ(read.minute, c.minute);
      EXPECT_EQ(read.second, c.second);
      EXPECT_EQ(read.millisecond, c.millisecond);
      ds.Next();
    }
    ASSERT_FALSE(ds.Eof());
    EXPECT_TRUE(ds.FieldByName("t").IsNull());
  }
}

TEST_P(TimeOfDayTest, TimesAreWrittenWithTheirMilliseconds) {
  const std::string t = Table("id INTEGER, t TIME(3)");
  // value() throws if the parts were no valid time; 12:34:56.789 is valid.
  const TDateTime time = TryEncodeTime(12, 34, 56, 789).value();
  // Through a parameter, as the transfer sends it.
  {
    THstmt stmt;
    Use(stmt, "INSERT INTO " + t + " (id, t) VALUES (1, ?)");
    stmt.Prepare();
    TParamValue param;
    // The value is bound as SQL_TYPE_TIME, the parameter type a time column is sent with.
    param.Set(Variant::FromDateTime(time), SQL_TYPE_TIME);
    stmt.BindValue(1, param);
    stmt.Execute();
  }
  // Through the data set's own insert.
  auto ds = Destination(t);
  ds->Open();
  ds->Append();
  ds->FieldByName("id").SetAsInteger(2);
  ds->FieldByName("t").SetAsDateTime(time);
  ds->Post();
  ds->Close();
  TOEQuery back;
  back.SetHdbc(&dbc);
  back.SetSQL("SELECT id, t FROM " + t + " ORDER BY id");
  back.Open();
  // Id 1 is the row the parameter wrote and id 2 the row the data set wrote; the id and the cursor
  // advance together.
  for (int id = 1; id <= 2; ++id, back.Next()) {
    SCOPED_TRACE(id == 1 ? "parameter" : "data set");
    ASSERT_FALSE(back.Eof());
    // On failure, the message shows the value as text, so a dropped fraction is visible.
    EXPECT_EQ(DecodeTime(back.FieldByName("t").AsDateTime()).millisecond, 789)
        << back.FieldByName("t").AsString();
  }
}

TEST_P(TimeOfDayTest, TextThatIsNoTimeOfDayIsAnErrorNamingItsColumn) {
  // GTEST_SKIP returns from the test body.
  if (GetParam().name != "SQLite")
    GTEST_SKIP() << "only SQLite keeps text that is no time in a TIME column";
  const std::string t = Table("id INTEGER, t TIME");
  Exec("INSERT INTO " + t + " VALUES (1, 'half past')");
  TOEQuery ds;
  ds.SetHdbc(&dbc);
  ds.SetSQL("SELECT id, t FROM " + t);
  // Open must throw EQuarnelix with 't' quoted in its text. If Open succeeds, the test fails and
  // shows what was read; any other exception type also fails the test.
  try {
    ds.Open();
    ADD_FAILURE() << "read as " << ds.FieldByName("t").AsString();
  } catch (const EQuarnelix& e) {
    EXPECT_NE(std::string(e.what()).find("'t'"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(EachDriver, TimeOfDayTest, ::testing::ValuesIn(test::DestinationDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
