// SQLite's driver describes every BLOB column as BINARY(255), whatever its values measure: a
// copy out of an SQLite database still carries each value whole, into Paradox and into
// another SQLite database.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SqliteSourceFixture.h"

namespace selvane::transfertest {
namespace {

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + 7) % 251);
  return bytes;
}

// An empty BLOB is a value, not NULL; 5 MB is far above any size a driver describes, and
// arrives whole as no limit is chosen.
const std::vector<std::size_t> kSizes = {255, 256, 64 * 1024, 5 * 1024 * 1024, 0};

class SqliteBlobRoute : public SqliteSourceFixture {
 protected:
  SqliteBlobRoute() : SqliteSourceFixture("BLOBS", "ID INTEGER, B BLOB") {
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
      TParamValue value;
      value.Set(Variant::FromBytes(Pattern(kSizes[i])), SQL_VARBINARY);
      Insert(std::to_string(i) + ", ?", value, 1);
    }
  }
};

TEST_F(SqliteBlobRoute, EveryBlobArrivesWholeInParadox) {
  const std::string paradox = ParadoxDirectory("dest");
  Copy(DesktopEnds("", dkSqlServer, paradox, dkParadox), static_cast<int>(kSizes.size()));
  ASSERT_TRUE(OpenByAlias(destDatabase, paradox, dkParadox, true));
  destTable.SetDatabaseName("dbDesno");
  destTable.SetTableName(table);
  destTable.Open();
  destTable.First();
  for (const std::size_t size : kSizes) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    ASSERT_FALSE(destTable.Eof());
    const Bytes value = destTable.FieldByName("B").AsVariant().ToBytes();
    EXPECT_EQ(value.size(), size);
    EXPECT_TRUE(value == Pattern(size));
    destTable.Next();
  }
  EXPECT_TRUE(destTable.Eof());
}

TEST_F(SqliteBlobRoute, EveryBlobArrivesWholeInAnotherSqliteDatabase) {
  UseSqliteDestination("blobs.db");
  Copy(DesktopEnds("", dkSqlServer, "", dkSqlServer), static_cast<int>(kSizes.size()));
  destConnection.Connect();
  // Compared by the database itself, so that nothing of this system reads the values back.
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    SCOPED_TRACE(std::to_string(kSizes[i]) + " bytes");
    THstmt row;
    row.SetHdbc(&destConnection);
    row.SetSQL("SELECT length(B), typeof(B), B = ? FROM " + table +
               " WHERE ID = " + std::to_string(i));
    row.Prepare();
    TParamValue expected;
    expected.Set(Variant::FromBytes(Pattern(kSizes[i])), SQL_VARBINARY);
    row.BindValue(1, expected);
    row.Execute();
    ASSERT_TRUE(row.FetchNext());
    EXPECT_EQ(row.ColString(1), std::to_string(kSizes[i]));
    EXPECT_EQ(row.ColString(2), "blob");
    EXPECT_EQ(row.ColString(3), "1");
  }
}

}  // namespace
}  // namespace selvane::transfertest
