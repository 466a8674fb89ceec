#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/ParamValue.h"
#include "odbcdataset/ColumnTypes.h"
#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

class ColumnTypesTest : public DataSetDriverTest {};

struct TypeCase {
  std::string declared;
  TFieldType type;
  int size;  // -1: not checked
};

TEST_P(ColumnTypesTest, EachColumnBecomesTheFieldThatKeepsItsValues) {
  std::vector<TypeCase> cases = {
      {"VARCHAR(20)", ftString, 20}, {"CHAR(10)", ftString, 10}, {"BIGINT", ftLargeint, 0},
      {"DATE", ftDate, 0},           {"TIME", ftTime, 0},        {"TIMESTAMP", ftDateTime, 0},
      {"NUMERIC(10,2)", ftFloat, 0}, {"TEXT", ftMemo, 0},
  };
  if (IsPostgres()) {
    cases.push_back({"INTEGER", ftInteger, 0});
    cases.push_back({"SMALLINT", ftSmallint, 0});
    cases.push_back({"DOUBLE PRECISION", ftFloat, 0});
    cases.push_back({"NUMERIC(18,4)", ftBCD, 4});
    cases.push_back({"NUMERIC(18,0)", ftLargeint, 0});
    cases.push_back({"NUMERIC(30,10)", ftString, 32});
    cases.push_back({"BYTEA", ftBlob, 0});
    cases.push_back({"UUID", ftString, 36});
  } else {
    // SQLite keeps up to 64 bits in any integer column, whatever type it declares.
    cases.push_back({"INTEGER", ftLargeint, 0});
    cases.push_back({"SMALLINT", ftLargeint, 0});
    cases.push_back({"DOUBLE", ftFloat, 0});
    // SQLite holds a binary value of any length whatever size its column declares (its driver
    // says BINARY(255) of a BLOB): each is a long column, or longer values would be cut.
    cases.push_back({"LONGVARBINARY", ftBlob, 0});
    cases.push_back({"BLOB", ftBlob, 0});
    cases.push_back({"VARBINARY(8)", ftBlob, 0});
  }
  std::string columns;
  for (std::size_t i = 0; i < cases.size(); ++i)
    columns += (i > 0 ? ", c" : "c") + std::to_string(i) + " " + cases[i].declared;
  const std::string t = Table(columns);
  auto ds = Source(t);
  ds->Open();
  ASSERT_EQ(ds->FieldCount(), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TField& field = ds->Fields(static_cast<int>(i));
    SCOPED_TRACE(cases[i].declared + " (SQL type " +
                 std::to_string(ds->Statement().ColSqlType(static_cast<int>(i) + 1)) + ")");
    EXPECT_EQ(FieldTypeName(field.DataType()), std::string(FieldTypeName(cases[i].type)));
    if (cases[i].size >= 0) {
      EXPECT_EQ(field.Size(), cases[i].size);
    }
    EXPECT_EQ(field.FieldNo(), static_cast<int>(i) + 1);
  }
}

TEST_P(ColumnTypesTest, AUuidReadsAsItsTextAndCopiesIntoATextColumn) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite has no GUID columns";
  const std::string t = Table("id INTEGER, u UUID");
  const std::string copy = Table("id INTEGER, u VARCHAR(36)");
  Exec("INSERT INTO " + t + " VALUES (1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11')");
  auto source = Source(t);
  source->Open();
  ASSERT_EQ(source->FieldByName("u").DataType(), ftString);
  EXPECT_EQ(source->FieldByName("u").AsString(), "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11");

  // The transfer creates a text column for it and copies the text.
  auto target = Destination(copy);
  target->Open();
  target->Append();
  target->FieldByName("id").SetAsInteger(1);
  target->FieldByName("u").SetAsString(source->FieldByName("u").AsString());
  target->Post();
  EXPECT_EQ(Rows("SELECT u FROM " + copy),
            (std::vector<std::string>{"A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"}));
}

TEST_P(ColumnTypesTest, AGuidIsWrittenIntoAUuidColumn) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite has no GUID columns";
  const std::string t = Table("id INTEGER PRIMARY KEY, u UUID");
  // As the transfer's insert sends it: a text value, of no chosen type and as a GUID.
  const std::string sent[] = {"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11",
                              "B1EEBC99-9C0B-4EF8-BB6D-6BB9BD380A12"};
  const SQLSMALLINT types[] = {TParamValue::kTypeOfValue, SQL_GUID};
  for (int i = 0; i < 2; ++i) {
    THstmt insert;
    Use(insert, "INSERT INTO " + t + " (id, u) VALUES (" + std::to_string(i + 1) + ", ?)");
    insert.Prepare();
    TParamValue value;
    value.Set(Variant::FromString(sent[i]), types[i]);
    insert.BindValue(1, value);
    insert.Execute();
  }
  // Through the data set: a new record, and an edit in place.
  auto target = Destination(t);
  target->Open();
  target->Append();
  target->FieldByName("id").SetAsInteger(3);
  target->FieldByName("u").SetAsString("c2eebc99-9c0b-4ef8-bb6d-6bb9bd380a13");
  target->Post();
  target->Close();
  TOEQuery query;
  query.SetHdbc(&dbc);
  query.SetCached(false);
  query.SetEditable(true);
  query.SetSQL("SELECT id, u FROM " + t + " WHERE id = 1");
  query.Open();
  query.Edit();
  query.FieldByName("u").SetAsString("d3eebc99-9c0b-4ef8-bb6d-6bb9bd380a14");
  query.Post();
  query.Close();
  EXPECT_EQ(Rows("SELECT id, CAST(u AS VARCHAR) FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|d3eebc99-9c0b-4ef8-bb6d-6bb9bd380a14",
                                      "2|b1eebc99-9c0b-4ef8-bb6d-6bb9bd380a12",
                                      "3|c2eebc99-9c0b-4ef8-bb6d-6bb9bd380a13"}));
  // Text that is no GUID is refused by name, not sent as NULL.
  target->Open();
  target->Append();
  target->FieldByName("id").SetAsInteger(4);
  target->FieldByName("u").SetAsString("no guid");
  try {
    target->Post();
    ADD_FAILURE() << "posted";
  } catch (const EQuarnelix& e) {
    EXPECT_NE(std::string(e.what()).find("'u'"), std::string::npos) << e.what();
  }
  target->Cancel();
}

TEST(ColumnTextForms, ExactDecimalsConvertWithoutLosingADigit) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> scaled;
    std::string back;
  };
  const std::vector<Case> cases = {
      {"99999999999999.9999", 999999999999999999, "99999999999999.9999"},
      {"-99999999999999.9999", -999999999999999999, "-99999999999999.9999"},
      {"0.0001", 1, "0.0001"},
      {"12.50000", 125000, "12.5"},
      {"-0", 0, "0"},
      {"1.00001", std::nullopt, ""},  // a fifth decimal would be lost
      {"922337203685477.5808", std::nullopt, ""},
      {"abc", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecimalTextToScaled(c.text), c.scaled);
    if (c.scaled) {
      EXPECT_EQ(ScaledToDecimalText(*c.scaled), c.back);
    }
  }
  EXPECT_EQ(ScaledToDecimalText(std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808");
}

TEST(ColumnTextForms, GuidTextAndBytesRoundTrip) {
  const std::string text = "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11";
  const auto bytes = GuidTextToBytes("{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(GuidBytesToText(reinterpret_cast<const std::uint8_t*>(bytes->data())), text);
  EXPECT_FALSE(GuidTextToBytes("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1").has_value());
  EXPECT_FALSE(GuidTextToBytes("g0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11").has_value());
}

INSTANTIATE_TEST_SUITE_P(EachDriver, ColumnTypesTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
