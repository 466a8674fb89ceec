#include <gtest/gtest.h>

#include <limits>

#include "desktop/Decimal.h"

using namespace selvane;

TEST(DecimalText, ScaledIntegersAndDecimalTextAgree) {
  struct Case {
    std::int64_t value;
    int scale;
    const char* text;
  } cases[] = {
      {12345, -2, "123.45"},
      {-5, -2, "-0.05"},
      {0, -4, "0.0000"},
      {7, 0, "7"},
      {std::numeric_limits<std::int64_t>::min(), -4, "-922337203685477.5808"},
      {std::numeric_limits<std::int64_t>::max(), -18, "9.223372036854775807"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaledToText(c.value, c.scale), c.text);
    EXPECT_EQ(TextToScaled(c.text, c.scale), c.value) << c.text;
  }
  EXPECT_EQ(TextToScaled("1.005", -2), 101);  // half away from zero, as the engine rounds
  EXPECT_EQ(TextToScaled("-1.005", -2), -101);
  EXPECT_EQ(TextToScaled(".5", -1), 5);
  EXPECT_EQ(TextToScaled("+3", -1), 30);
  for (const char* bad : {"", "-", "1e5", "1,5", "12a", "9223372036854775808", "1.2.3"})
    EXPECT_FALSE(TextToScaled(bad, 0).has_value()) << bad;
}
