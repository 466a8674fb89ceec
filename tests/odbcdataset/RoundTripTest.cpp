#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "dataset/Fields.h"
#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;
using test::kSlovenian;

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) % 256);
  return bytes;
}

std::string Text(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "abcčšž ";
  text.resize(size);
  // Cut on a whole character so that the value is valid UTF-8 of exactly `size` bytes or less.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0xC0) text.pop_back();
  return text;
}

// One record: id and the value of every other column, null where a Variant is null.
struct Row {
  int id;
  Variant txt, memo, blob, bin, d, t, ts, n4, n0, f, si, bi, b;
};

const char* const kColumns[] = {"id", "txt", "memo", "blob", "bin", "d",  "t",
                                "ts", "n4",  "n0",   "f",    "si",  "bi", "b"};

// Values that must arrive as they left: every field type, the widest exact numbers, large
// objects around the piece size and text with the letters the users' data is full of.
class RoundTripTest : public DataSetDriverTest {
 protected:
  std::string Columns() const {
    if (IsPostgres())
      return "id INTEGER PRIMARY KEY, txt VARCHAR(40), memo TEXT, blob BYTEA, bin BYTEA, "
             "d DATE, t TIME, ts TIMESTAMP, n4 NUMERIC(18,4), n0 NUMERIC(18,0), "
             "f DOUBLE PRECISION, si SMALLINT, bi BIGINT, b BOOLEAN";
    // SQLite's driver describes a BLOB as BINARY(255); LONGVARBINARY makes it a long column.
    return "id INTEGER PRIMARY KEY, txt VARCHAR(40), memo TEXT, blob LONGVARBINARY, "
           "bin VARBINARY(8), "
           "d DATE, t TIME, ts TIMESTAMP, n4 NUMERIC(18,4), n0 NUMERIC(18,0), "
           "f DOUBLE, si SMALLINT, bi BIGINT, b BIT";
  }

  static std::vector<Row> Expected() {
    const TDateTime day = EncodeDate(2026, 12, 13);
    const TDateTime stamp = day + EncodeTime(12, 34, 56, 789);
    const Variant null;
    auto str = [](const std::string& s) { return Variant::FromString(s); };
    auto bytes = [](const Bytes& b) { return Variant::FromBytes(b); };
    auto integer = [](std::int64_t v) { return Variant::FromInteger(v); };
    auto dt = [](TDateTime v) { return Variant::FromDateTime(v); };
    return {
        {1, str("čšž ČŠŽ"), str(kSlovenian), bytes({}), bytes({0, 'a', 0, 'b', 0}), dt(day),
         dt(EncodeTime(23, 59, 59, 0)), dt(stamp), str("99999999999999.9999"),
         str("999999999999999999"), Variant::FromFloat(0.1 + 0.2), integer(-32768),
         integer(std::numeric_limits<std::int64_t>::min() + 1), Variant::FromBoolean(true)},
        {2, str(""), str("x"), bytes({0}), bytes({0, 0, 0, 0, 0, 0, 0, 0}), dt(EncodeDate(1, 1, 1)),
         dt(0), dt(EncodeDate(1899, 12, 30) + EncodeTime(0, 0, 0, 1)), str("-99999999999999.9999"),
         str("-999999999999999999"), Variant::FromFloat(-1e300), integer(32767),
         integer(std::numeric_limits<std::int64_t>::max()), Variant::FromBoolean(false)},
        {3, null, str(Text(32768)), bytes(Pattern(32768)), null, null, null, null, str("0.0001"),
         str("0"), null, null, null, null},
        {4, null, str(Text(32769)), bytes(Pattern(32769)), null, null, null, null, null, null, null,
         null, null, null},
        {5, null, null, bytes(Pattern(5 * 1024 * 1024)), null, null, null, null, null, null, null,
         null, null, null},
        {6, null, null, null, null, null, null, null, null, null, null, null, null, null},
    };
  }

  static const Variant& Value(const Row& row, int column) {
    const Variant* values[] = {nullptr, &row.txt, &row.memo, &row.blob, &row.bin, &row.d,  &row.t,
                               &row.ts, &row.n4,  &row.n0,   &row.f,    &row.si,  &row.bi, &row.b};
    return *values[column];
  }

  // The record the data set stands on holds `row`: each field compared in the form its type
  // keeps exactly.
  void ExpectRecord(TDataSet& ds, const Row& row) {
    ASSERT_EQ(ds.FieldByName("id").AsInteger(), row.id);
    for (int c = 1; c < 14; ++c) {
      const TField& field = ds.FieldByName(kColumns[c]);
      const Variant& want = Value(row, c);
      SCOPED_TRACE(std::string(kColumns[c]) + " of row " + std::to_string(row.id) + ", type " +
                   FieldTypeName(field.DataType()));
      ASSERT_EQ(field.IsNull(), want.IsNull());
      if (want.IsNull()) continue;
      switch (want.VarType()) {
        case Variant::Type::Bytes: {
          const Bytes got = field.IsBlob() ? dynamic_cast<const TBlobField&>(field).AsBytes()
                                           : dynamic_cast<const TBinaryField&>(field).AsBytes();
          ASSERT_EQ(got.size(), want.ToBytes().size());
          EXPECT_TRUE(got == want.ToBytes());
          break;
        }
        case Variant::Type::DateTime:
          EXPECT_EQ(std::llround(field.AsDateTime() * 86400000.0),
                    std::llround(want.ToDateTime() * 86400000.0));
          break;
        case Variant::Type::Float:
          EXPECT_EQ(field.AsFloat(), want.ToDouble());
          break;
        case Variant::Type::Integer:
          EXPECT_EQ(field.AsLargeInt(), want.ToInt64());
          break;
        case Variant::Type::Boolean:
          EXPECT_EQ(field.AsBoolean(), want.ToBoolean());
          break;
        default:
          if ((c == 8 || c == 9) && field.DataType() == ftFloat) {
            EXPECT_EQ(field.AsFloat(), std::stod(want.ToString()));
          } else if (c == 8 || c == 9) {
            // Exact numbers: compared as decimals, whatever field carries them.
            EXPECT_EQ(DecimalText(field.AsString()), want.ToString());
          } else {
            EXPECT_EQ(field.AsString().size(), want.ToString().size());
            EXPECT_TRUE(field.AsString() == want.ToString());
          }
          break;
      }
    }
  }

  // "123.4500" and "123.45" are the same number.
  static std::string DecimalText(std::string text) {
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    return text;
  }

  void ExpectTable(const std::string& table, const std::vector<Row>& rows) {
    TOEQuery ds;
    ds.SetHdbc(&dbc);
    ds.SetCached(false);
    ds.SetSQL("SELECT * FROM " + table + " ORDER BY id");
    ds.Open();
    for (const Row& row : rows) {
      ASSERT_FALSE(ds.Eof()) << "row " << row.id << " is missing";
      ExpectRecord(ds, row);
      ds.Next();
    }
    EXPECT_TRUE(ds.Eof());
  }

  // SQLite's driver describes NUMERIC columns as DOUBLE and reads REAL values through text of
  // 15 digits: there the values are ones a double carries through 15 digits. It cannot
  // describe parameters either, and the statement then binds timestamps without fractions of
  // a second, so its timestamps are whole seconds.
  void FitDriver(std::vector<Row>& rows) {
    if (IsPostgres()) return;
    rows[0].ts = Variant::FromDateTime(EncodeDate(2026, 12, 13) + EncodeTime(12, 34, 56, 0));
    rows[1].ts = Variant::FromDateTime(EncodeDate(1899, 12, 30) + EncodeTime(0, 0, 1, 0));
    rows[0].n4 = Variant::FromString("12345.5");
    rows[0].n0 = Variant::FromString("123456789012345");
    rows[0].f = Variant::FromFloat(0.1);
    rows[1].n4 = Variant::FromString("-12345.25");
    rows[1].n0 = Variant::FromString("-123456789012345");
  }
};

TEST_P(RoundTripTest, EveryFieldTypeArrivesUnchangedWrittenAndCopiedThroughDataSets) {
  const std::string first = Table(Columns());
  const std::string second = Table(Columns());
  std::vector<Row> rows = Expected();
  FitDriver(rows);

  auto writer = Destination(first);
  writer->Open();
  for (const Row& row : rows) {
    writer->Append();
    writer->FieldByName("id").SetAsInteger(row.id);
    for (int c = 1; c < 14; ++c)
      if (!Value(row, c).IsNull()) writer->FieldByName(kColumns[c]).SetAsVariant(Value(row, c));
    writer->Post();
  }
  writer->Close();
  ExpectTable(first, rows);

  // The transfer's copy: every field handed over as a variant.
  auto source = Source(first);
  auto target = Destination(second);
  source->Open();
  target->Open();
  for (; !source->Eof(); source->Next()) {
    target->Append();
    for (int i = 0; i < source->FieldCount(); ++i)
      target->Fields(i).SetAsVariant(source->Fields(i).AsVariant());
    target->Post();
  }
  ExpectTable(second, rows);
  EXPECT_EQ(Scalar("SELECT CAST(n0 AS VARCHAR(30)) FROM " + second + " WHERE id = 1"),
            rows[0].n0.ToString());
}

TEST_P(RoundTripTest, ClearMakesALargeObjectNullAndAnEmptyValueStaysEmpty) {
  const std::string t = Table("id INTEGER, memo TEXT");
  auto ds = Destination(t);
  ds->Open();
  struct Case {
    int id;
    bool clear;
    std::string expected;
  };
  for (const Case& c : {Case{1, true, "<null>"}, Case{2, false, ""}}) {
    ds->Append();
    ds->FieldByName("id").SetAsInteger(c.id);
    ds->FieldByName("memo").SetAsString("prej");
    if (c.clear)
      ds->FieldByName("memo").Clear();
    else
      ds->FieldByName("memo").SetAsString("");
    ds->Post();
  }
  EXPECT_EQ(Rows("SELECT id, memo FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|<null>", "2|"}));
}

INSTANTIATE_TEST_SUITE_P(EachDriver, RoundTripTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
