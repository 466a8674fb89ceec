#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "odbc/CellText.h"

namespace selvane {
namespace {

TEST(CellText, FloatTextHasFifteenDigitsAndAFourDigitExponent) {
  const std::vector<std::pair<double, std::string>> cases = {
      {12.5, " 1.25000000000000E+0001"},
      {-12.5, "-1.25000000000000E+0001"},
      {0.0, " 0.00000000000000E+0000"},
      {1e-300, " 1.00000000000000E-0300"},
      {0.1, " 1.00000000000000E-0001"},
      {123456789012345678.0, " 1.23456789012346E+0017"},
      {9.999999999999999, " 1.00000000000000E+0001"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FloatText(value), text);
    EXPECT_EQ(FloatText(value).size(), 23u);
  }
  // Read back, the text keeps 15 significant digits.
  EXPECT_DOUBLE_EQ(*ReadDecimal(FloatText(2.0 / 3.0)), 0.666666666666667);
}

TEST(CellText, RoundingHalvesGoToEven) {
  const std::vector<std::pair<double, std::int64_t>> cases = {
      {2.5, 2}, {3.5, 4},    {-2.5, -2},  {-3.5, -4}, {0.5, 0},
      {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {4503599627370497.0, 4503599627370497},
  };
  for (const auto& [value, rounded] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(RoundHalfEven(value), rounded);
  }
  EXPECT_EQ(RoundHalfEven(1e19), std::nullopt);
  EXPECT_EQ(RoundHalfEven(std::nan("")), std::nullopt);
}

TEST(CellText, TrimmingRemovesBlanksAndControlCharacters) {
  const std::string text = " \t ab č\r\n ";
  EXPECT_EQ(TrimText(text, TStringTrimming::stTrimNone), text);
  EXPECT_EQ(TrimText(text, TStringTrimming::stTrimTrailing), " \t ab č");
  EXPECT_EQ(TrimText(text, TStringTrimming::stTrimLeading), "ab č\r\n ");
  EXPECT_EQ(TrimText(text, TStringTrimming::stTrimBoth), "ab č");
  // UTF-8 bytes are above 127 and never taken for control characters.
  EXPECT_EQ(TrimText("Š", TStringTrimming::stTrimBoth), "Š");
}

TEST(CellText, NumbersReadFromText) {
  EXPECT_EQ(ReadDecimal(" 12.5 "), 12.5);
  EXPECT_EQ(ReadDecimal("-1.5E+0002"), -150.0);
  EXPECT_EQ(ReadDecimal("+3"), 3.0);
  for (const char* bad : {"x", "", " ", "12,5", "inf", "nan", "0x10", "1.2.3"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ReadDecimal(bad), std::nullopt);
  }
  EXPECT_EQ(ReadInteger(" 42\t"), 42);
  EXPECT_EQ(ReadInteger("-7"), -7);
  EXPECT_EQ(ReadInteger("+7"), 7);
  for (const char* bad : {"12.5", "x", "", "+-1", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ReadInteger(bad), std::nullopt);
  }
}

TEST(CellText, DateAndTimeTexts) {
  const SQL_TIMESTAMP_STRUCT ts{2024, 1, 5, 9, 8, 7, 500};
  EXPECT_EQ(DateText(ts), "2024-01-05");
  EXPECT_EQ(TimeText(ts), "09:08:07");
  EXPECT_EQ(TimestampText(ts), "2024-01-05 09:08:07.000000500");
  EXPECT_EQ(TimestampText(ZeroTimeStamp()), "1899-12-30 00:00:00.000000000");
  EXPECT_EQ(DateText(SQL_TIMESTAMP_STRUCT{5, 1, 1, 0, 0, 0, 0}), "05-01-01");
}

TEST(CellText, TimesOfDayKeepTheirFraction) {
  struct Case {
    const char* text;
    std::optional<SQL_TIMESTAMP_STRUCT> time;
    const char* written;  // TimeOfDayText of the time read
  } cases[] = {
      {"12:34:56.789", SQL_TIMESTAMP_STRUCT{1899, 12, 30, 12, 34, 56, 789000000}, "12:34:56.789"},
      {" 7:08:09 ", SQL_TIMESTAMP_STRUCT{1899, 12, 30, 7, 8, 9, 0}, "07:08:09"},
      {"23:59:59.123456789", SQL_TIMESTAMP_STRUCT{1899, 12, 30, 23, 59, 59, 123456789},
       "23:59:59.123456789"},
      {"00:00:00.000001", SQL_TIMESTAMP_STRUCT{1899, 12, 30, 0, 0, 0, 1000}, "00:00:00.000001"},
      {"1899-12-30 10:00:00.250", SQL_TIMESTAMP_STRUCT{1899, 12, 30, 10, 0, 0, 250000000},
       "10:00:00.25"},
      {"2024-02-29T01:02:03", SQL_TIMESTAMP_STRUCT{1899, 12, 30, 1, 2, 3, 0}, "01:02:03"},
      {"2024-02-29", std::nullopt, ""},
      {"24:00:00", std::nullopt, ""},
      {"12:60:00", std::nullopt, ""},
      {"12:34", std::nullopt, ""},
      {"12:34:56.", std::nullopt, ""},
      {"12:34:56.1234567890", std::nullopt, ""},
      {"-01:00:00", std::nullopt, ""},
      {"half past", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto time = ReadTimeOfDay(c.text);
    ASSERT_EQ(time.has_value(), c.time.has_value());
    if (!time) continue;
    EXPECT_EQ(TimestampText(*time), TimestampText(*c.time));
    EXPECT_EQ(TimeOfDayText(*time), c.written);
  }
}

}  // namespace
}  // namespace selvane
