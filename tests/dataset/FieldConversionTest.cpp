#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/Exception.h"
#include "dataset/Fields.h"
#include "dataset/Fixtures.h"

namespace selvane::testing {
namespace {

// One column of every field class, opened with a new record pending.
class FieldConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.Open();
    table_.Append();
  }
  TField& F(const char* name) { return table_.FieldByName(name); }

  MemDataSet table_{{
      {"S", ftString, 5}, {"FIX", ftFixedChar, 3}, {"SI", ftSmallint}, {"I", ftInteger},
      {"W", ftWord},      {"B", ftBoolean},        {"F", ftFloat},     {"C", ftCurrency},
      {"BCD", ftBCD, 4},  {"D", ftDate},           {"T", ftTime},      {"DT", ftDateTime},
      {"BY", ftBytes, 4}, {"VB", ftVarBytes, 3},   {"AI", ftAutoInc},  {"BL", ftBlob},
      {"M", ftMemo},      {"G", ftGraphic},        {"FM", ftFmtMemo},  {"PO", ftParadoxOle},
      {"DO", ftDBaseOle}, {"TB", ftTypedBinary},   {"LI", ftLargeint}, {"LONG", ftString, 20},
  }};
};

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST_F(FieldConversion, EveryTypeCodeGetsItsFieldClass) {
  const std::pair<const char*, bool (*)(const TField&)> cases[] = {
      {"S", [](const TField& f) { return dynamic_cast<const TStringField*>(&f) != nullptr; }},
      {"FIX", [](const TField& f) { return dynamic_cast<const TStringField*>(&f) != nullptr; }},
      {"SI", [](const TField& f) { return dynamic_cast<const TSmallintField*>(&f) != nullptr; }},
      {"I", [](const TField& f) { return typeid(f) == typeid(TIntegerField); }},
      {"W", [](const TField& f) { return dynamic_cast<const TWordField*>(&f) != nullptr; }},
      {"B", [](const TField& f) { return dynamic_cast<const TBooleanField*>(&f) != nullptr; }},
      {"F", [](const TField& f) { return typeid(f) == typeid(TFloatField); }},
      {"C", [](const TField& f) { return dynamic_cast<const TCurrencyField*>(&f) != nullptr; }},
      {"BCD", [](const TField& f) { return dynamic_cast<const TBCDField*>(&f) != nullptr; }},
      {"D", [](const TField& f) { return dynamic_cast<const TDateField*>(&f) != nullptr; }},
      {"T", [](const TField& f) { return dynamic_cast<const TTimeField*>(&f) != nullptr; }},
      {"DT", [](const TField& f) { return typeid(f) == typeid(TDateTimeField); }},
      {"BY", [](const TField& f) { return dynamic_cast<const TBytesField*>(&f) != nullptr; }},
      {"VB", [](const TField& f) { return dynamic_cast<const TVarBytesField*>(&f) != nullptr; }},
      {"AI", [](const TField& f) { return dynamic_cast<const TAutoIncField*>(&f) != nullptr; }},
      {"BL", [](const TField& f) { return typeid(f) == typeid(TBlobField); }},
      {"M", [](const TField& f) { return dynamic_cast<const TMemoField*>(&f) != nullptr; }},
      {"G", [](const TField& f) { return dynamic_cast<const TGraphicField*>(&f) != nullptr; }},
      {"FM", [](const TField& f) { return typeid(f) == typeid(TBlobField); }},
      {"PO", [](const TField& f) { return typeid(f) == typeid(TBlobField); }},
      {"DO", [](const TField& f) { return typeid(f) == typeid(TBlobField); }},
      {"TB", [](const TField& f) { return typeid(f) == typeid(TBlobField); }},
      {"LI", [](const TField& f) { return dynamic_cast<const TLargeintField*>(&f) != nullptr; }},
  };
  for (const auto& [name, isExpected] : cases) EXPECT_TRUE(isExpected(F(name))) << name;
  for (TFieldType t : {ftUnknown, ftCursor, ftWideString, ftADT, ftArray, ftReference, ftDataSet})
    EXPECT_EQ(CreateFieldOfType(table_, t, 0), nullptr) << FieldTypeName(t);
  EXPECT_TRUE(dynamic_cast<TBlobField*>(&F("M")) != nullptr);  // memo and graphic are blobs
  EXPECT_TRUE(F("G").IsBlob());
}

TEST_F(FieldConversion, NullReadsAsTheEmptyFormOfEachAccessor) {
  for (int i = 0; i < table_.FieldCount(); ++i) {
    TField& f = table_.Fields(i);
    EXPECT_TRUE(f.IsNull()) << f.FieldName();
    EXPECT_TRUE(f.AsVariant().IsNull()) << f.FieldName();
    EXPECT_EQ(f.AsString(), "") << f.FieldName();
  }
  for (const char* name : {"SI", "I", "W", "AI", "LI", "F", "C", "BCD"})
    EXPECT_EQ(F(name).AsInteger(), 0) << name;
  for (const char* name : {"D", "T", "DT"}) {
    EXPECT_EQ(F(name).AsDateTime(), 0.0) << name;
    EXPECT_EQ(DecodeDate(F(name).AsDateTime()), (DateParts{1899, 12, 30})) << name;
  }
  for (const char* name : {"BL", "M", "G"})
    EXPECT_EQ(dynamic_cast<TBlobField&>(F(name)).BlobSize(), 0) << name;
  EXPECT_FALSE(F("B").AsBoolean());
}

TEST_F(FieldConversion, TextWrittenAndReadBack) {
  struct Case {
    const char* field;
    std::string written;
    std::string read;
  };
  const Case cases[] = {
      {"S", "abc", "abc"},
      {"S", "čšžćđxyz", "čšžćđ"},  // cut at Size characters, not bytes
      {"FIX", "ab", "ab"},
      {"SI", " -42 ", "-42"},
      {"I", "2147483647", "2147483647"},
      {"W", "65535", "65535"},
      {"AI", "7", "7"},
      {"LI", "-9007199254740993", "-9007199254740993"},
      {"F", "1.25", "1.25"},
      {"F", "-0.1", "-0.1"},
      {"C", "19.99", "19.99"},
      {"BCD", "12.3456", "12.3456"},
      {"B", "yes", "True"},
      {"B", "F", "False"},
      {"D", "2001-03-04 15:30", "2001-03-04"},
      {"D", "1850-06-01", "1850-06-01"},
      {"D", "0001-01-01", "0001-01-01"},
      {"T", "2001-03-04 15:30:12.345", "15:30:12.345"},
      {"T", "07:05", "07:05:00.000"},
      {"DT", "2001-03-04 15:30", "2001-03-04 15:30:00.000"},
      {"DT", "1899-12-29 06:00", "1899-12-29 06:00:00.000"},
      {"BL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"M", "Številka računa", "Številka računa"},
      {"VB", "abcd", "abc"},
  };
  for (const Case& c : cases) {
    F(c.field).SetAsString(c.written);
    EXPECT_EQ(F(c.field).AsString(), c.read) << c.field << " <- " << c.written;
    EXPECT_FALSE(F(c.field).IsNull()) << c.field;
  }
}

TEST_F(FieldConversion, EmptyTextClearsNumberAndDateFields) {
  const std::pair<const char*, const char*> cases[] = {
      {"SI", "1"},
      {"I", "1"},
      {"W", "1"},
      {"LI", "1"},
      {"F", "1"},
      {"C", "1"},
      {"BCD", "1"},
      {"B", "1"},
      {"D", "2001-01-01"},
      {"T", "10:00"},
      {"DT", "2001-01-01 10:00"},
  };
  for (const auto& [name, text] : cases) {
    F(name).SetAsString(text);
    ASSERT_FALSE(F(name).IsNull()) << name;
    F(name).SetAsString("");
    EXPECT_TRUE(F(name).IsNull()) << name;
  }
  F("S").SetAsString("");
  EXPECT_FALSE(F("S").IsNull());  // an empty text is a value of a string field
  EXPECT_EQ(F("S").AsString(), "");
}

TEST_F(FieldConversion, BadTextNamesTheTextAndTheField) {
  F("F").SetDisplayLabel("Znesek");
  const std::pair<const char*, std::string> cases[] = {
      {"I", "'12a' is not a valid integer value for field 'I'"},
      {"LI", "'12a' is not a valid integer value for field 'LI'"},
      {"F", "'12a' is not a valid floating point value for field 'Znesek'"},
      {"BCD", "'12a' is not a valid floating point value for field 'BCD'"},
      {"B", "'12a' is not a valid boolean value for field 'B'"},
      {"D", "'12a' is not a valid date and time value for field 'D'"},
  };
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(ErrorOf([&] { F(name).SetAsString("12a"); }), message);
    EXPECT_TRUE(F(name).IsNull()) << name;
  }
}

TEST_F(FieldConversion, IntegerRangesOfTheNarrowTypes) {
  const std::tuple<const char*, std::int32_t, std::string> cases[] = {
      {"SI", 32768,
       "32768 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {"SI", -32769,
       "-32769 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {"W", -1, "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
      {"W", 65536, "65536 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
  };
  for (const auto& [name, value, message] : cases) {
    EXPECT_EQ(ErrorOf([&] { F(name).SetAsInteger(value); }), message);
    EXPECT_TRUE(F(name).IsNull()) << name;
  }
  F("SI").SetAsInteger(-32768);
  F("W").SetAsInteger(65535);
  EXPECT_EQ(F("SI").AsInteger(), -32768);
  EXPECT_EQ(F("W").AsInteger(), 65535);
}

TEST_F(FieldConversion, VariantsOfEachField) {
  struct Case {
    const char* field;
    Variant written;
    Variant read;
  };
  const Case cases[] = {
      {"S", Variant::FromInteger(12), Variant::FromString("12")},
      {"S", Variant::FromFloat(2.5), Variant::FromString("2.5")},
      {"LONG", Variant::FromDateTime(EncodeDate(2001, 3, 4)), Variant::FromString("2001-03-04")},
      {"S", Variant::FromString("abcdefgh"), Variant::FromString("abcde")},
      {"I", Variant::FromString(" 17 "), Variant::FromInteger(17)},
      {"I", Variant::FromFloat(3.7), Variant::FromInteger(4)},
      {"I", Variant::FromFloat(2.5), Variant::FromInteger(2)},
      {"SI", Variant::FromInteger(-5), Variant::FromInteger(-5)},
      {"LI", Variant::FromString("123456789012"), Variant::FromInteger(123456789012)},
      {"F", Variant::FromInteger(3), Variant::FromFloat(3)},
      {"C", Variant::FromCurrency(Currency{125000}), Variant::FromFloat(12.5)},
      {"BCD", Variant::FromFloat(1.23456), Variant::FromCurrency(Currency{12346})},
      {"B", Variant::FromString("true"), Variant::FromBoolean(true)},
      {"B", Variant::FromInteger(0), Variant::FromBoolean(false)},
      {"D", Variant::FromDateTime(EncodeDate(2001, 3, 4) + 0.5),
       Variant::FromDateTime(EncodeDate(2001, 3, 4))},
      {"D", Variant::FromString("1999-12-31"), Variant::FromDateTime(EncodeDate(1999, 12, 31))},
      {"T", Variant::FromDateTime(EncodeDate(2001, 3, 4) + 0.75), Variant::FromDateTime(0.75)},
      {"DT", Variant::FromDateTime(EncodeDate(1850, 6, 1)),
       Variant::FromDateTime(EncodeDate(1850, 6, 1))},
      {"BY", Variant::FromBytes({1, 2}), Variant::FromBytes({1, 2, 0, 0})},
      {"VB", Variant::FromBytes({1, 2, 3, 4}), Variant::FromBytes({1, 2, 3})},
      {"VB", Variant::FromBytes({}), Variant::FromBytes({})},
      {"BL", Variant::FromString("xy"), Variant::FromBytes({'x', 'y'})},
      {"G", Variant::FromBytes({0, 255}), Variant::FromBytes({0, 255})},
      {"M", Variant::FromInteger(5), Variant::FromString("5")},
      {"FM", Variant::FromBytes({'r', 't'}), Variant::FromString("rt")},
  };
  for (const Case& c : cases) {
    F(c.field).SetAsVariant(c.written);
    EXPECT_EQ(F(c.field).AsVariant(), c.read) << c.field << " <- " << c.written.ToString()
                                              << ", got " << F(c.field).AsVariant().ToString();
  }
}

TEST_F(FieldConversion, DateTimeKeepsTheCalendarDate) {
  const TDateTime stamp = EncodeDate(2001, 3, 4) + EncodeTime(15, 30, 0, 0);
  F("D").SetAsDateTime(stamp);
  F("T").SetAsDateTime(stamp);
  F("DT").SetAsDateTime(stamp);
  EXPECT_EQ(F("D").AsDateTime(), EncodeDate(2001, 3, 4));
  EXPECT_NEAR(F("T").AsDateTime(), EncodeTime(15, 30, 0, 0), 1e-9);
  EXPECT_NEAR(F("DT").AsDateTime(), stamp, 1e-9);
  // Days before 1899-12-30 count backwards with the time still of that day.
  F("DT").SetAsDateTime(-1.25);
  EXPECT_EQ(F("DT").AsDateTime(), -1.25);
  EXPECT_EQ(F("DT").AsString(), "1899-12-29 06:00:00.000");
  // A time rounding up to midnight belongs to the next day before 1899-12-30 too.
  const TDateTime lastMoment = CombineDateTime(EncodeDate(1850, 6, 1), 0.99999999999);
  F("D").SetAsDateTime(lastMoment);
  F("DT").SetAsDateTime(lastMoment);
  EXPECT_EQ(F("D").AsString(), "1850-06-02");
  EXPECT_EQ(F("DT").AsString(), "1850-06-02");
  // Outside the calendar: refused, nothing stored.
  F("D").Clear();
  EXPECT_EQ(ErrorOf([&] { F("D").SetAsVariant(Variant::FromFloat(3.0e6)); }),
            "Invalid value for field 'D'");
  EXPECT_EQ(ErrorOf([&] { F("D").SetAsVariant(Variant::FromFloat(NAN)); }),
            "Invalid value for field 'D'");
  EXPECT_THROW(F("D").SetAsDateTime(-693594), EConvertError);  // 0000-12-31
  EXPECT_TRUE(F("D").IsNull());
  F("D").SetAsDateTime(-693593);  // 0001-01-01
  EXPECT_EQ(F("D").AsString(), "0001-01-01");
}

TEST_F(FieldConversion, NullVariantHandedOnClearsTheOtherField) {
  F("I").SetAsInteger(5);
  F("DT").SetAsDateTime(EncodeDate(2020, 1, 1));
  F("M").SetAsString("text");
  const Variant null = F("D").AsVariant();
  ASSERT_TRUE(null.IsNull());
  for (const char* name : {"I", "DT", "S"}) {
    F(name).SetAsVariant(null);
    EXPECT_TRUE(F(name).IsNull()) << name;
  }
}

TEST_F(FieldConversion, LargeObjects) {
  auto& blob = dynamic_cast<TBlobField&>(F("BL"));
  const std::string big(400001, 'x');
  blob.SetAsString(big);
  EXPECT_EQ(blob.BlobSize(), 400001);
  EXPECT_EQ(blob.AsString(), big);
  blob.SetAsBytes({1, 2, 3});
  EXPECT_EQ(blob.BlobSize(), 3);  // replaced, not appended
  TMemoryStream out;
  blob.SaveToStream(out);
  EXPECT_EQ(out.Memory(), (Bytes{1, 2, 3}));
  TMemoryStream in(Bytes{9, 8});
  dynamic_cast<TBlobField&>(F("G")).LoadFromStream(in);
  EXPECT_EQ(F("G").AsVariant(), Variant::FromBytes({9, 8}));
  // Text copied between large objects arrives whole.
  F("M").SetAsString(blob.AsString());
  EXPECT_EQ(F("M").AsVariant(), Variant::FromString(std::string("\x01\x02\x03")));
}

TEST_F(FieldConversion, AccessAsAnUnrelatedType) {
  EXPECT_EQ(ErrorOf([&] { F("D").AsBoolean(); }), "Cannot access field 'D' as type Boolean");
  EXPECT_EQ(ErrorOf([&] { F("BL").AsInteger(); }), "Cannot access field 'BL' as type Integer");
  EXPECT_EQ(ErrorOf([&] { F("B").SetAsDateTime(1); }), "Cannot access field 'B' as type DateTime");
}

TEST_F(FieldConversion, NumbersBetweenAccessors) {
  F("F").SetAsFloat(2.5);
  EXPECT_EQ(F("F").AsInteger(), 2);
  EXPECT_EQ(F("F").AsCurrency(), Currency{25000});
  F("F").SetAsFloat(1e20);
  EXPECT_THROW(F("F").AsInteger(), EConvertError);
  F("LI").SetAsLargeInt(5000000000);
  EXPECT_THROW(F("LI").AsInteger(), EConvertError);
  EXPECT_EQ(F("LI").AsFloat(), 5e9);
  F("S").SetAsString("123");
  EXPECT_EQ(F("S").AsInteger(), 123);
  F("S").SetAsString("x");
  EXPECT_THROW(F("S").AsInteger(), EConvertError);
  F("B").SetAsBoolean(true);
  EXPECT_EQ(F("B").AsInteger(), 1);
  F("I").SetAsFloat(-2.5);
  EXPECT_EQ(F("I").AsInteger(), -2);
}

TEST_F(FieldConversion, LargeAmountsKeepEveryDigit) {
  // Beyond 2^53 units of a ten-thousandth a double can no longer hold every amount.
  F("BCD").SetAsString("922337203685477.5807");
  EXPECT_EQ(F("BCD").AsString(), "922337203685477.5807");
  EXPECT_EQ(F("BCD").AsCurrency(), Currency{9223372036854775807});
  F("S").SetAsVariant(F("BCD").AsVariant());
  EXPECT_EQ(F("S").AsString(), "92233");  // the text of the whole amount, cut to the field
  F("LONG").SetAsVariant(F("BCD").AsVariant());
  EXPECT_EQ(F("LONG").AsString(), "922337203685477.5807");
  F("BCD").SetAsLargeInt(900000000000001);
  EXPECT_EQ(F("BCD").AsLargeInt(), 900000000000001);
  EXPECT_EQ(F("BCD").AsString(), "900000000000001");
  F("LI").SetAsLargeInt(900000000000001);
  EXPECT_EQ(F("LI").AsCurrency(), Currency{9000000000000010000});
  F("BCD").SetAsVariant(F("LI").AsVariant());
  EXPECT_EQ(F("BCD").AsString(), "900000000000001");
  // An integer too large for the amount is refused and the field keeps its value.
  F("LI").SetAsLargeInt(1000000000000000);
  EXPECT_EQ(ErrorOf([&] { F("BCD").SetAsVariant(F("LI").AsVariant()); }),
            "Invalid value for field 'BCD'");
  EXPECT_EQ(F("BCD").AsString(), "900000000000001");
}

}  // namespace
}  // namespace selvane::testing
