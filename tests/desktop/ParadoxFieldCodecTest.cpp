// Byte forms of single field values.

#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "desktop/paradox/FieldCodec.h"

namespace selvane::paradox::detail {
namespace {

std::string Hex(const std::uint8_t* p, std::size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

TEST(ParadoxFieldCodec, NumbersAreBigEndianWithTheSignBitFlipped) {
  struct Case {
    FieldKind kind;
    Variant value;
    const char* hex;
  };
  const std::vector<Case> cases = {
      {FieldKind::Short, Variant::FromInteger(1), "8001"},
      {FieldKind::Short, Variant::FromInteger(256), "8100"},
      {FieldKind::Short, Variant::FromInteger(-1), "7fff"},
      {FieldKind::Short, Variant::FromInteger(-2), "7ffe"},
      {FieldKind::Long, Variant::FromInteger(40), "80000028"},
      {FieldKind::Number, Variant::FromFloat(40), "c044000000000000"},
      {FieldKind::Number, Variant::FromFloat(-1), "400fffffffffffff"},
      {FieldKind::Number, Variant::FromFloat(0), "8000000000000000"},
      {FieldKind::Logical, Variant::FromBoolean(true), "81"},
      {FieldKind::Logical, Variant::FromBoolean(false), "80"},
      {FieldKind::Date, Variant::FromDateTime(25569), "800af93b"},  // 1970-01-01
      {FieldKind::Time, Variant::FromDateTime(10.0 / 24), "82255100"},
      {FieldKind::Long, Variant(), "00000000"},
  };
  for (const auto& c : cases) {
    FieldDef f{"F", c.kind, 0};
    std::uint8_t buf[8] = {};
    EncodeScalar(f, c.value, buf);
    EXPECT_EQ(Hex(buf, static_cast<std::size_t>(f.StoredSize())), c.hex) << c.value.ToString();
    EXPECT_EQ(DecodeScalar(f, buf), c.value) << c.hex;
  }
}

TEST(ParadoxFieldCodec, DaysBeforeTheEpochKeepTheirTimeOfDay) {
  // Before 1899-12-30 the fraction is still the time of that day, and a time rounding up to
  // midnight belongs to the following day, as it does after.
  const TDateTime day = EncodeDate(1850, 6, 1);
  const TDateTime evening = CombineDateTime(day, EncodeTime(18, 30, 0, 250));
  const TDateTime lastMoment = CombineDateTime(day, 0.99999999999);
  const TDateTime nextDay = EncodeDate(1850, 6, 2);
  struct Case {
    FieldKind kind;
    TDateTime written;
    TDateTime read;
  } cases[] = {{FieldKind::Timestamp, evening, evening},
               {FieldKind::Date, evening, day},
               {FieldKind::Time, evening, EncodeTime(18, 30, 0, 250)},
               {FieldKind::Timestamp, lastMoment, nextDay},
               {FieldKind::Date, lastMoment, nextDay},
               {FieldKind::Time, lastMoment, 0}};
  for (const auto& c : cases) {
    FieldDef f{"F", c.kind, 0};
    std::uint8_t buf[8] = {};
    EncodeScalar(f, Variant::FromDateTime(c.written), buf);
    const Variant read = DecodeScalar(f, buf);
    EXPECT_EQ(read, Variant::FromDateTime(c.read))
        << "kind " << static_cast<int>(c.kind) << ": " << DateTimeToText(c.written) << " read as "
        << read.ToString();
  }
}

TEST(ParadoxFieldCodec, BcdKeepsExactDecimalText) {
  struct Case {
    const char* in;
    int decimals;
    const char* hex;  // of the 17 bytes
    const char* out;
  };
  const std::vector<Case> cases = {
      {"1.23", 2, "c200000000000000000000000000000123", "1.23"},
      {"-1.23", 2, "42fffffffffffffffffffffffffffffedc", "-1.23"},
      {"1", 0, "c000000000000000000000000000000001", "1"},
      {"0", 2, "c200000000000000000000000000000000", "0"},
      {"-0.004", 2, "c200000000000000000000000000000000", "0"},  // rounds to zero, no sign
      {"0.005", 2, "c200000000000000000000000000000001", "0.01"},
      {"999999999999999999999999999999.99", 2, "c299999999999999999999999999999999",
       "999999999999999999999999999999.99"},
      {"1.5e3", 1, "c100000000000000000000000000015000", "1500"},
  };
  for (const auto& c : cases) {
    std::uint8_t buf[17];
    EncodeBcd(c.in, c.decimals, buf);
    EXPECT_EQ(Hex(buf, 17), c.hex) << c.in;
    EXPECT_EQ(DecodeBcd(buf).value_or("null"), c.out) << c.in;
  }
  std::uint8_t buf[17];
  EXPECT_THROW(EncodeBcd("9999999999999999999999999999999.99", 2, buf), EConvertError);
  EXPECT_THROW(EncodeBcd("1,5", 2, buf), EConvertError);
  // A blank field keeps only its scale; digits after a stray nibble are dropped.
  const std::uint8_t blank[17] = {0x06};
  EXPECT_FALSE(DecodeBcd(blank).has_value());
  const std::uint8_t garbage[17] = {0xE0, 0x12, 0x29, 0x0B, 0x77};
  EXPECT_EQ(DecodeBcd(garbage).value_or("null"), "0.1229");
}

}  // namespace
}  // namespace selvane::paradox::detail
