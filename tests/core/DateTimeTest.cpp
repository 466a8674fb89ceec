#include <gtest/gtest.h>

#include <limits>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Variant.h"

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

TEST(DateTime, ValuesOutsideTheCalendarFailInsteadOfOverflowing) {
  // Damaged files hold anything a double can; each of these once went through a cast to an
  // integer that cannot hold it.
  const double outside[] = {kFirstCalendarDay - 1,
                            kLastCalendarDay + 1,
                            -2147483648.0 - 693594,
                            4.0e9,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double v : outside) {
    EXPECT_FALSE(IsCalendarDateTime(v)) << v;
    EXPECT_THROW(DecodeDate(v), EConvertError) << v;
    EXPECT_THROW(DateTimeToText(v), EConvertError) << v;
    EXPECT_THROW(CheckedDateTime(v), EConvertError) << v;
  }
  for (double v :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(DecodeTime(v), EConvertError) << v;
  // The last moments at either end still read as dates; years before 1 only read.
  EXPECT_EQ(DecodeDate(kFirstCalendarDay - 0.5), (DateParts{-9999, 1, 1}));
  EXPECT_EQ(DecodeDate(kLastCalendarDay + 0.5), (DateParts{9999, 12, 31}));
  EXPECT_EQ(DateTimeToText(kLastCalendarDay + 0.75), "9999-12-31 18:00:00.000");
}
