// Tables made on a stock server (and in SQLite) with its own types (uuid, boolean, bytea, numeric
// with ten decimals, text, timestamp) copied into Paradox and InterBase: every value arrives as it
// was, none with an error-log line. A boolean arrives as the drivers give it ("1" or "0"); a
// GUID and a decimal wider than four places as their exact text.

#include <gtest/gtest.h>

#include <map>

#include "TransferFixture.h"
#include "core/DateTime.h"
#include "support/RealDrivers.h"

namespace selvane::transfertest {
namespace {

struct ServerCase {
  const char* driver;
  const char* create;  // "%s" is the table name
  std::vector<const char*> inserts;
  // The text of the first two records' decimals and booleans as they arrive.
  const char* decimals[2] = {"1234.5678000000", "-0.0001000000"};
  const char* booleans[2] = {"1", "0"};
};

struct SourceCase {
  ServerCase server;
  TDatabaseKind dest;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Replace(std::string text, const std::string& name) {
  const auto at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, name);
}

const ServerCase kPostgreSql = {
    "PostgreSQL",
    "CREATE TABLE %s (id integer, u uuid, b boolean, bin bytea, n numeric(38,10), t text, "
    "ts timestamp)",
    {"INSERT INTO %s VALUES (1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', true, "
     "'\\x00ff10', 1234.5678, 'čšž ČŠŽ', '2024-02-29 13:14:15.678')",
     "INSERT INTO %s VALUES (2, NULL, false, NULL, -0.0001, NULL, '2000-01-01 00:00:00.001')",
     "INSERT INTO %s VALUES (3, NULL, NULL, NULL, NULL, NULL, '9999-12-31 23:59:59.999')"},
};

const ServerCase kMariaDb = {
    "MariaDB",
    "CREATE TABLE %s (id INT, u UUID, b BOOLEAN, bin LONGBLOB, n DECIMAL(38,10), t TEXT, "
    "ts DATETIME(3)) CHARACTER SET utf8mb4",
    {"INSERT INTO %s VALUES (1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', true, "
     "x'00ff10', 1234.5678, 'čšž ČŠŽ', '2024-02-29 13:14:15.678')",
     "INSERT INTO %s VALUES (2, NULL, false, NULL, -0.0001, NULL, '2000-01-01 00:00:00.001')",
     "INSERT INTO %s VALUES (3, NULL, NULL, NULL, NULL, NULL, '9999-12-31 23:59:59.999')"},
};

// SQLite's own types are its storage classes under whatever name a column declares. A decimal
// is kept as a REAL where it fits one, and arrives as the text SQLite's driver gives for that
// REAL; a BOOLEAN column the driver describes as a bit, which arrives as the transfer's own
// logical, T or F.
const ServerCase kSqlite = {
    "SQLite",
    "CREATE TABLE %s (id INTEGER, u TEXT, b BOOLEAN, bin BLOB, n NUMERIC(38,10), t TEXT, "
    "ts TIMESTAMP)",
    {"INSERT INTO %s VALUES (1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 1, x'00ff10', "
     "1234.5678, 'čšž ČŠŽ', '2024-02-29 13:14:15.678')",
     "INSERT INTO %s VALUES (2, NULL, 0, NULL, -0.0001, NULL, '2000-01-01 00:00:00.001')",
     "INSERT INTO %s VALUES (3, NULL, NULL, NULL, NULL, NULL, '9999-12-31 23:59:59.999')"},
    {"1234.5678", "-1e-04"},
    {"T", "F"},
};

std::string CaseName(const ::testing::TestParamInfo<SourceCase>& info) {
  return std::string(info.param.server.driver) + "To" +
         (info.param.dest == dkInterBase ? "InterBase" : "Paradox");
}

class ServerSource : public TransferFixture, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(ServerSource, NativeTypesArriveOrAreNamedInTheLog) {
  const SourceCase c = GetParam();
  const auto& driver = test::FindRealDriver(c.server.driver);
  const std::string table = test::UniqueName("izvor");
  driver.UseDataSource(sourceConnection);
  sourceConnection.Connect();
  THstmt exec;
  exec.SetHdbc(&sourceConnection);
  exec.SetSQL(Replace(c.server.create, table));
  exec.Execute();
  for (const char* insert : c.server.inserts) {
    exec.SetSQL(Replace(insert, table));
    exec.Execute();
  }
  exec.Close();
  sourceConnection.Disconnect();

  const std::string dest =
      c.dest == dkInterBase ? InterBaseDatabase("dest") : ParadoxDirectory("dest");
  Tick(table);
  {
    TTransferObjects objects = Objects();
    TTransferEnds ends = DesktopEnds(driver.dataSource, dkSqlServer, dest, c.dest);
    TTransferRun run(objects, ends, {});
    Hook(run);
    run.Hooks.ConnectDataSource = [&driver](THdbc& connection, const std::string&, bool) {
      driver.UseDataSource(connection);
      connection.Connect();
      return true;
    };
    run.TransferDatabase(TTransferMode::tmSingle);
  }
  for (const auto& line : errorLog.Lines()) ADD_FAILURE() << line;
  EXPECT_EQ(Transfered(table), 3);

  ASSERT_TRUE(OpenByAlias(destDatabase, dest, c.dest, true));
  destTable.SetDatabaseName(destDatabase.DatabaseName());
  destTable.SetTableName(table);
  destTable.Open();
  const auto rows = Records(destTable);
  ASSERT_EQ(rows.size(), 3u);
  std::map<std::string, int> column;
  for (int i = 0; i < destTable.FieldCount(); ++i)
    column[Upper(destTable.Fields(i).FieldName())] = i;
  for (const char* name : {"ID", "U", "B", "BIN", "N", "T", "TS"})
    ASSERT_TRUE(column.count(name)) << "no column " << name;
  auto text = [](const Variant& v) {
    return v.IsNull() ? std::string("null") : WithoutTrailingBlanks(v.ToString());
  };
  const auto& first = rows[0];
  EXPECT_EQ(first[column["ID"]].ToInt64(), 1);
  // A GUID reads as its text; the drivers differ only in the case of its hex digits.
  EXPECT_EQ(Upper(text(first[column["U"]])), "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11");
  EXPECT_EQ(text(first[column["B"]]), c.server.booleans[0]);
  EXPECT_EQ(first[column["BIN"]].ToBytes(), (Bytes{0x00, 0xff, 0x10}));
  // Ten decimals do not fit the data set's four: the exact text, every digit kept.
  EXPECT_EQ(text(first[column["N"]]), c.server.decimals[0]);
  EXPECT_EQ(text(first[column["T"]]), "čšž ČŠŽ");
  ExpectSameValue(
      first[column["TS"]],
      Variant::FromDateTime(CombineDateTime(EncodeDate(2024, 2, 29), EncodeTime(13, 14, 15, 678))),
      "TS 1");
  const auto& second = rows[1];
  EXPECT_EQ(text(second[column["B"]]), c.server.booleans[1]);
  EXPECT_EQ(text(second[column["N"]]), c.server.decimals[1]);
  for (const char* name : {"U", "BIN", "T"}) EXPECT_TRUE(second[column[name]].IsNull()) << name;
  ExpectSameValue(
      second[column["TS"]],
      Variant::FromDateTime(CombineDateTime(EncodeDate(2000, 1, 1), EncodeTime(0, 0, 0, 1))),
      "TS 2");
  const auto& third = rows[2];
  for (const char* name : {"U", "B", "BIN", "N", "T"})
    EXPECT_TRUE(third[column[name]].IsNull()) << name;
  ExpectSameValue(
      third[column["TS"]],
      Variant::FromDateTime(CombineDateTime(EncodeDate(9999, 12, 31), EncodeTime(23, 59, 59, 999))),
      "TS 3");

  destTable.Close();
  driver.UseDataSource(sourceConnection);
  sourceConnection.Connect();
  exec.SetHdbc(&sourceConnection);
  exec.SetSQL("DROP TABLE " + table);
  exec.Execute();
}

INSTANTIATE_TEST_SUITE_P(
    EachServer, ServerSource,
    ::testing::Values(SourceCase{kPostgreSql, dkParadox}, SourceCase{kPostgreSql, dkInterBase},
                      SourceCase{kMariaDb, dkParadox}, SourceCase{kMariaDb, dkInterBase},
                      SourceCase{kSqlite, dkParadox}, SourceCase{kSqlite, dkInterBase}),
    CaseName);

}  // namespace
}  // namespace selvane::transfertest
