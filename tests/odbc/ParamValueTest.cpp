#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "odbc/OCL.h"
#include "odbc/ParamValue.h"
#include "odbc/StmtFixture.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::kSlovenian;
using test::StmtDriverTest;

class ParamValueTest : public StmtDriverTest {};

// How a value is read back from its column, independently of how it was sent.
enum class TReadBack { Integer, Float, Text, Stamp, Bytes };

Variant ReadBack(THstmt& stmt, TReadBack how) {
  if (stmt.ColNull(1)) return Variant::Null();
  switch (how) {
    case TReadBack::Integer:
      return Variant::FromInteger(stmt.CellLargeint(1, 1));
    case TReadBack::Float:
      return Variant::FromFloat(stmt.CellDouble(1, 1));
    case TReadBack::Text:
      return Variant::FromString(stmt.ColString(1));
    case TReadBack::Stamp:
      return Variant::FromDateTime(FromTimeStamp(stmt.CellTimeStamp(1, 1)));
    case TReadBack::Bytes: {
      if (stmt.ColIsBlob(1)) {
        const TBlobMemory* memory = stmt.ColMemory(1);
        const auto* data = static_cast<const std::uint8_t*>(memory->Data());
        return Variant::FromBytes(Bytes(data, data + memory->Size()));
      }
      const auto* data = static_cast<const std::uint8_t*>(stmt.ColValue(1));
      return Variant::FromBytes(Bytes(data, data + stmt.CellLength(1, 1)));
    }
  }
  return Variant::Null();
}

TDateTime Stamp(int y, int mo, int d, int h, int mi, int s, int ms) {
  return CombineDateTime(*TryEncodeDate(y, mo, d), *TryEncodeTime(h, mi, s, ms));
}

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
  return bytes;
}

std::string Zs(std::size_t pairs) {
  std::string text;
  for (std::size_t i = 0; i < pairs; ++i) text += "ž";
  return text;
}

// Every kind of value, sent as its own type gives it or as a chosen SQL type, arrives in a
// column of the type a user would make for it and reads back unchanged.
TEST_P(ParamValueTest, EveryValueTypeArrivesAndReadsBackUnchanged) {
  struct Case {
    const char* what;
    Variant value;
    SQLSMALLINT sqlType;
    const char* pgColumn;
    const char* sqliteColumn;  // nullptr: not on this driver (the reason is by the case)
    TReadBack readBack;
    Variant expected;
    const char* read = "v";  // what is selected to read it back
  };
  const Variant stamp = Variant::FromDateTime(Stamp(2024, 2, 29, 12, 34, 56, 789));
  const Variant first = Variant::FromDateTime(Stamp(1, 1, 1, 0, 0, 0, 1));
  const Variant last = Variant::FromDateTime(Stamp(9999, 12, 31, 23, 59, 59, 999));
  const Variant longText = Variant::FromString(Zs(10000));
  const Variant bytes = Variant::FromBytes(Bytes{0, 1, 2, 0x7F, 0x80, 0xFF});
  const Variant longBytes = Variant::FromBytes(Pattern(20001));
  const std::vector<Case> cases = {
      {"big integer", Variant::FromInteger(5000000000), 0, "BIGINT", "BIGINT", TReadBack::Integer,
       Variant::FromInteger(5000000000)},
      {"small integer", Variant::FromInteger(-7), SQL_SMALLINT, "SMALLINT", "SMALLINT",
       TReadBack::Integer, Variant::FromInteger(-7)},
      {"integer from text", Variant::FromString("42"), SQL_INTEGER, "INTEGER", "INTEGER",
       TReadBack::Integer, Variant::FromInteger(42)},
      {"double", Variant::FromFloat(0.1), 0, "DOUBLE PRECISION", "REAL", TReadBack::Float,
       Variant::FromFloat(0.1)},
      {"currency", Variant::FromCurrency(Currency{123456}), 0, "NUMERIC(19,4)", "NUMERIC(19,4)",
       TReadBack::Text, Variant::FromString("12.3456"), "CAST(v AS VARCHAR(20))"},
      {"timestamp", stamp, 0, "TIMESTAMP(3)", "TIMESTAMP", TReadBack::Stamp, stamp},
      {"year 1", first, 0, "TIMESTAMP(3)", "TIMESTAMP", TReadBack::Stamp, first},
      {"year 9999", last, 0, "TIMESTAMP(3)", "TIMESTAMP", TReadBack::Stamp, last},
      {"date", stamp, SQL_TYPE_DATE, "DATE", "DATE", TReadBack::Text,
       Variant::FromString("2024-02-29")},
      {"time", stamp, SQL_TYPE_TIME, "TIME", "TIME", TReadBack::Text,
       Variant::FromString("12:34:56.789")},
      {"true", Variant::FromBoolean(true), 0, "BOOLEAN", "BOOLEAN", TReadBack::Integer,
       Variant::FromInteger(1)},
      {"false", Variant::FromBoolean(false), 0, "BOOLEAN", "BOOLEAN", TReadBack::Integer,
       Variant::FromInteger(0)},
      {"text", Variant::FromString(kSlovenian), 0, "VARCHAR(100)", "VARCHAR(100)", TReadBack::Text,
       Variant::FromString(kSlovenian)},
      {"empty text", Variant::FromString(""), 0, "VARCHAR(10)", "VARCHAR(10)", TReadBack::Text,
       Variant::FromString("")},
      {"long text", longText, 0, "TEXT", "TEXT", TReadBack::Text, longText},
      {"guid", Variant::FromString("6f9619ff-8b86-d011-b42d-00c04fc964ff"), SQL_GUID, "UUID",
       "VARCHAR(36)", TReadBack::Text, Variant::FromString("6f9619ff-8b86-d011-b42d-00c04fc964ff"),
       "CAST(v AS VARCHAR(36))"},
      {"bytes", bytes, 0, "BYTEA", "BLOB", TReadBack::Bytes, bytes},
      // The PostgreSQL driver takes long binary data only into its large objects: a bytea
      // column is sent long binary values as VARBINARY, chosen per column.
      // SQLite's driver describes a BLOB as 255 bytes and reads no more of it: its length
      // says whether it arrived whole.
      {"long bytes", longBytes, 0, nullptr, "BLOB", TReadBack::Integer, Variant::FromInteger(20001),
       "length(v)"},
      {"long bytes as varbinary", longBytes, SQL_VARBINARY, "BYTEA", nullptr, TReadBack::Bytes,
       longBytes},
      {"long bytes as varbinary", longBytes, SQL_VARBINARY, nullptr, "BLOB", TReadBack::Integer,
       Variant::FromInteger(20001), "length(v)"},
      {"null", Variant::Null(), 0, "VARCHAR(10)", "VARCHAR(10)", TReadBack::Text, Variant::Null()},
      {"typed null", Variant::Null(), SQL_INTEGER, "INTEGER", "INTEGER", TReadBack::Integer,
       Variant::Null()},
  };
  for (const Case& c : cases) {
    const char* column = IsPostgres() ? c.pgColumn : c.sqliteColumn;
    if (column == nullptr) continue;
    SCOPED_TRACE(c.what);
    const std::string t = Table(std::string("v ") + column);
    THstmt insert;
    Use(insert, "INSERT INTO " + t + " (v) VALUES (?)");
    insert.Prepare();
    TParamValue value;
    value.Set(c.value, c.sqlType);
    insert.BindValue(1, value);
    ASSERT_NO_THROW(insert.Execute());

    THstmt select;
    Use(select, std::string("SELECT ") + c.read + " FROM " + t);
    select.Execute();
    ASSERT_TRUE(select.FetchNext());
    const Variant back = ReadBack(select, c.readBack);
    if (c.readBack == TReadBack::Float) {
      EXPECT_DOUBLE_EQ(back.ToDouble(), c.expected.ToDouble());
    } else {
      EXPECT_EQ(back, c.expected) << back.ToString().substr(0, 80);
    }
  }
}

// A value with no form of the chosen type is refused, not sent as something else.
TEST(ParamValue, AValueWithoutAFormOfTheChosenTypeIsRefused) {
  TParamValue value;
  EXPECT_THROW(value.Set(Variant::FromString("dvanajst"), SQL_INTEGER), EConvertError);
  EXPECT_THROW(value.Set(Variant::FromInteger(1), SQL_INTERVAL_DAY), EConvertError);
}

// Timestamps go with their milliseconds and say so: SQLite's driver keeps only as many
// decimals of the seconds as the parameter declares.
TEST(ParamValue, TimestampsDeclareTheirMilliseconds) {
  TParamValue value;
  value.Set(Variant::FromDateTime(Stamp(2024, 2, 29, 12, 34, 56, 789)));
  EXPECT_EQ(value.SqlType(), SQL_TYPE_TIMESTAMP);
  EXPECT_EQ(value.ColumnSize(), 23u);
  EXPECT_EQ(value.DecimalDigits(), 3);
  EXPECT_EQ(FromTimeStamp(ToTimeStamp(Stamp(2024, 2, 29, 12, 34, 56, 789))),
            Stamp(2024, 2, 29, 12, 34, 56, 789));
}

INSTANTIATE_TEST_SUITE_P(EachDriver, ParamValueTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
