#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/Text.h"
#include "core/Variant.h"

using namespace selvane;

TEST(Variant, ConvertsBetweenForms) {
  EXPECT_TRUE(Variant().IsNull());
  EXPECT_EQ(Variant::FromString(" 42 ").ToInt64(), 42);
  EXPECT_EQ(Variant::FromFloat(2.5).ToInt64(), 2);  // half to even, as money rounds
  EXPECT_EQ(Variant::FromFloat(3.5).ToInt64(), 4);
  EXPECT_DOUBLE_EQ(Variant::FromString("1e3").ToDouble(), 1000.0);
  EXPECT_EQ(Variant::FromFloat(0.1).ToString(), "0.1");
  EXPECT_EQ(Variant::FromCurrency(Currency::FromDouble(12.3456)).ToCurrency().scaled, 123456);
  EXPECT_EQ(Variant::FromString("2024-02-29 13:45:00").ToString(), "2024-02-29 13:45:00");
  EXPECT_DOUBLE_EQ(Variant::FromString("1899-12-31").ToDateTime(), 1.0);
  EXPECT_TRUE(Variant::FromString("true").ToBoolean());
  EXPECT_EQ(Variant::FromString("čšž").ToBytes().size(), 6u);
}

TEST(Variant, RefusesWhatHasNoSuchForm) {
  EXPECT_THROW(Variant::FromString("12a").ToInt64(), EConvertError);
  EXPECT_THROW(Variant::FromString("2023-02-29").ToDateTime(), EConvertError);
  EXPECT_THROW(Variant::FromFloat(1e300).ToInt64(), EConvertError);
  EXPECT_THROW(Variant::FromBytes({1, 2}).ToDouble(), EConvertError);
  EXPECT_THROW(Variant::FromString("maybe").ToBoolean(), EConvertError);
}

TEST(Variant, CurrencyKeepsEveryDigit) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::pair<Currency, const char*> cases[] = {
      {Currency{kMax}, "922337203685477.5807"},
      {Currency{kMin}, "-922337203685477.5808"},
      {Currency{1234567890123456789}, "123456789012345.6789"},
      {Currency{125000}, "12.5"},
      {Currency{-30000}, "-3"},
      {Currency{-1}, "-0.0001"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(Variant::FromCurrency(value).ToString(), text);
    EXPECT_EQ(Variant::FromString(text).ToCurrency(), value) << text;
  }
  // Digits beyond the fourth place round half away from zero; an exponent still reads.
  EXPECT_EQ(Variant::FromString("1.23455").ToCurrency(), Currency{12346});
  EXPECT_EQ(Variant::FromString("-1.23455").ToCurrency(), Currency{-12346});
  EXPECT_EQ(Variant::FromString("1e3").ToCurrency(), Currency{10000000});
  // Whole units round half to even, like every other rounding to an integer.
  EXPECT_EQ(Variant::FromCurrency(Currency{-25000}).ToInt64(), -2);
  EXPECT_EQ(Variant::FromCurrency(Currency{-35000}).ToInt64(), -4);
  EXPECT_EQ(Variant::FromCurrency(Currency{kMax}).ToInt64(), 922337203685478);
  // Integers beyond the range fail rather than wrap.
  EXPECT_EQ(Variant::FromInteger(922337203685477).ToCurrency(), Currency{9223372036854770000});
  EXPECT_THROW(Variant::FromInteger(922337203685478).ToCurrency(), EConvertError);
  EXPECT_THROW(Variant::FromInteger(kMin).ToCurrency(), EConvertError);
  EXPECT_THROW(Variant::FromString("922337203685478").ToCurrency(), EConvertError);
}

TEST(StringList, NameValueLinesAndText) {
  TStringList list;
  list.SetText("SERVER NAME=/data/a.gdb\r\nUSER NAME=SYSDBA\nPASSWORD=x");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Values("user name"), "SYSDBA");
  EXPECT_EQ(list.Names(0), "SERVER NAME");
  list.SetValues("PASSWORD", "");
  EXPECT_EQ(list.Count(), 2);
  list.SetValues("ROLE", "r");
  EXPECT_EQ(list.Text(), "SERVER NAME=/data/a.gdb\nUSER NAME=SYSDBA\nROLE=r\n");
  EXPECT_EQ(list.IndexOf("role=R"), 2);
  EXPECT_THROW(list.Strings(3), Exception);
}

TEST(Text, FormatFillsPlaceholdersInOrder) {
  EXPECT_EQ(Format("'%s' is not a valid integer value for field '%s'", {"x1", "ID"}),
            "'x1' is not a valid integer value for field 'ID'");
  EXPECT_EQ(Format("100%% of %s", {"rows"}), "100% of rows");
  EXPECT_EQ(Split("a;b;;c", ';'), (std::vector<std::string>{"a", "b", "", "c"}));
}
