#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/Exception.h"

using namespace selvane;

TEST(DateTime, EncodesAndDecodesKnownDays) {
  struct Case {
    int y, m, d;
    double days;
  } cases[] = {{1899, 12, 30, 0},       {1899, 12, 29, -1},   {1900, 1, 1, 2},
               {1900, 3, 1, 61},        {2000, 2, 29, 36585}, {1, 1, 1, -693593},
               {9999, 12, 31, 2958465}, {1600, 3, 1, -109511}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(DecodeDate(c.days), (DateParts{c.y, c.m, c.d})) << c.days;
  }
}

TEST(DateTime, RejectsInvalidDatesAndTimes) {
  EXPECT_FALSE(IsValidDate(1900, 2, 29));  // the proleptic calendar has no 1900-02-29
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(2024, 13, 1));
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, TimeOfDayRoundsToTheMillisecondAndKeepsTheDay) {
  const double noonBefore = CombineDateTime(-1, EncodeTime(12, 0, 0, 0));
  EXPECT_DOUBLE_EQ(noonBefore, -1.5);
  EXPECT_EQ(DecodeDate(noonBefore), (DateParts{1899, 12, 29}));
  EXPECT_EQ(DecodeTime(noonBefore), (TimeParts{12, 0, 0, 0}));
  const double late = EncodeDate(2020, 5, 17) + EncodeTime(23, 59, 59, 999);
  EXPECT_EQ(DecodeDate(late), (DateParts{2020, 5, 17}));
  EXPECT_EQ(DecodeTime(late), (TimeParts{23, 59, 59, 999}));
}

TEST(DateTime, TimeRoundingUpToMidnightMovesToTheNextCalendarDay) {
  // 23:59:59.9999 reads as midnight of the following day, before 1899-12-30 as after it.
  const double almostMidnight = 0.99999999999;
  struct Case {
    double date;
    DateParts next;
  } cases[] = {{EncodeDate(2020, 5, 17), {2020, 5, 18}},
               {EncodeDate(1899, 12, 29), {1899, 12, 30}},
               {EncodeDate(1850, 6, 1), {1850, 6, 2}},
               {EncodeDate(1899, 12, 30), {1899, 12, 31}}};
  for (const auto& c : cases) {
    const double value = CombineDateTime(c.date, almostMidnight);
    EXPECT_EQ(DecodeDate(value), c.next) << value;
    EXPECT_EQ(DecodeTime(value), TimeParts{}) << value;
  }
}
