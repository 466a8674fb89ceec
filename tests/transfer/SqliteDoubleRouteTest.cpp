// SQLite's driver hands out a REAL as text with 15 significant digits, so a double read from an
// SQLite database through it loses up to two digits (0.1 + 0.2 came out as 0.3). A copy out of
// an SQLite database still carries every double bit for bit, into Paradox and into another
// SQLite database.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "SqliteSourceFixture.h"

namespace selvane::transfertest {
namespace {

// Values that 15 digits do not carry, and the ends of the range a double holds.
const std::vector<double> kValues = {
    0.1 + 0.2,
    1.0 / 3.0,
    std::numbers::pi,
    123456789.123456789,
    9007199254740993.0,  // 2^53 + 1 rounds to 2^53: held as a double it is 2^53
    1e23,
    -2.5,
    0.0,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::lowest(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(),
    -1.1545580616824966e+232,  // SQLite prints this one wrong with 17 digits
    1.4523142177899403e+308,
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// REAL and DOUBLE are both eight-byte floats in SQLite; N holds no REAL at all.
class SqliteDoubleRoute : public SqliteSourceFixture {
 protected:
  SqliteDoubleRoute() : SqliteSourceFixture("DOUBLES", "ID INTEGER, R REAL, D DOUBLE, N REAL") {
    for (std::size_t i = 0; i < kValues.size(); ++i) {
      TParamValue value;
      value.Set(Variant::FromFloat(kValues[i]), SQL_DOUBLE);
      Insert(std::to_string(i) + ", ?, ?, NULL", value, 2);
    }
  }
};

TEST_F(SqliteDoubleRoute, EveryDoubleArrivesBitForBitInParadox) {
  const std::string paradox = ParadoxDirectory("dest");
  Copy(DesktopEnds("", dkSqlServer, paradox, dkParadox), static_cast<int>(kValues.size()));
  ASSERT_TRUE(OpenByAlias(destDatabase, paradox, dkParadox, true));
  destTable.SetDatabaseName("dbDesno");
  destTable.SetTableName(table);
  destTable.Open();
  destTable.First();
  for (const double expected : kValues) {
    SCOPED_TRACE(testing::PrintToString(expected));
    ASSERT_FALSE(destTable.Eof());
    for (const char* field : {"R", "D"}) {
      const double got = destTable.FieldByName(field).AsFloat();
      EXPECT_TRUE(SameBits(got, expected)) << field << ": " << testing::PrintToString(got);
    }
    EXPECT_TRUE(destTable.FieldByName("N").IsNull());
    destTable.Next();
  }
  EXPECT_TRUE(destTable.Eof());
}

TEST_F(SqliteDoubleRoute, EveryDoubleArrivesBitForBitInAnotherSqliteDatabase) {
  UseSqliteDestination("doubles.db");
  Copy(DesktopEnds("", dkSqlServer, "", dkSqlServer), static_cast<int>(kValues.size()));
  destConnection.Connect();
  // Compared by the database itself, so that nothing of this system reads the values back.
  for (std::size_t i = 0; i < kValues.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(kValues[i]));
    THstmt row;
    row.SetHdbc(&destConnection);
    row.SetSQL("SELECT R = ?, D = ?, typeof(R), N IS NULL FROM " + table +
               " WHERE ID = " + std::to_string(i));
    row.Prepare();
    TParamValue expected;
    expected.Set(Variant::FromFloat(kValues[i]), SQL_DOUBLE);
    row.BindValue(1, expected);
    row.BindValue(2, expected);
    row.Execute();
    ASSERT_TRUE(row.FetchNext());
    EXPECT_EQ(row.ColString(1), "1");
    EXPECT_EQ(row.ColString(2), "1");
    EXPECT_EQ(row.ColString(3), "real");
    EXPECT_EQ(row.ColString(4), "1");
  }
}

}  // namespace
}  // namespace selvane::transfertest
