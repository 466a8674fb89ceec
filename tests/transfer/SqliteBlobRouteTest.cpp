// SQLite's driver describes every BLOB column as BINARY(255), whatever its values measure: a
// copy out of an SQLite database still carries each value whole, into Paradox and into
// another SQLite database.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransferFixture.h"
#include "odbc/ParamValue.h"
#include "support/RealDrivers.h"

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

class SqliteBlobRoute : public TransferFixture {
 protected:
  std::string table = test::UniqueName("BLOBS");

  SqliteBlobRoute() {
    test::FindRealDriver("SQLite").UseDataSource(sourceConnection);
    sourceConnection.Connect();
    Exec(sourceConnection, "CREATE TABLE " + table + " (ID INTEGER, B BLOB)");
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
      THstmt insert;
      insert.SetHdbc(&sourceConnection);
      insert.SetSQL("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ", ?)");
      insert.Prepare();
      TParamValue value;
      value.Set(Variant::FromBytes(Pattern(kSizes[i])), SQL_VARBINARY);
      insert.BindValue(1, value);
      insert.Execute();
    }
    Tick(table);
  }

  ~SqliteBlobRoute() override {
    try {
      destConnection.Disconnect();
      sourceConnection.Connect();
      Exec(sourceConnection, "DROP TABLE " + table);
      sourceConnection.Disconnect();
    } catch (...) {
    }
  }

  static void Exec(THdbc& dbc, const std::string& sql) {
    THstmt statement;
    statement.SetHdbc(&dbc);
    statement.SetSQL(sql);
    statement.Execute();
  }

  void Copy(TTransferEnds ends) {
    TTransferObjects objects = Objects();
    TTransferRun run(objects, ends, {});
    Hook(run);
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
      connection.Connect();
      return true;
    };
    run.TransferDatabase(TTransferMode::tmSingle);
    EXPECT_EQ(errorLog.Lines(), std::vector<std::string>{});
    EXPECT_EQ(Transfered(table), static_cast<int>(kSizes.size()));
  }
};

TEST_F(SqliteBlobRoute, EveryBlobArrivesWholeInParadox) {
  const std::string paradox = ParadoxDirectory("dest");
  Copy(DesktopEnds("", dkSqlServer, paradox, dkParadox));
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
  destConnection.SetDriver(test::FindRealDriver("SQLite").driver);
  destConnection.Attributes().Clear();
  destConnection.Attributes().Add("Database=" + test::ScratchFile("blobs.db"));
  Copy(DesktopEnds("", dkSqlServer, "", dkSqlServer));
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
