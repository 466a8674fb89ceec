// Tables made on a stock server with the server's own types (uuid, boolean, bytea, numeric with
// ten decimals, text, timestamp) copied into Paradox and InterBase: every value arrives as it
// was, or the error log names the table, record and field of the one that could not.

#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "core/DateTime.h"
#include "support/RealDrivers.h"

namespace selvane::transfertest {
namespace {

struct ServerCase {
  const char* driver;
  const char* create;  // "%s" is the table name
  std::vector<const char*> inserts;
};

struct SourceCase {
  ServerCase server;
  TDatabaseKind dest;
};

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
     "INSERT INTO %s VALUES (2, NULL, false, NULL, -0.0001, NULL, '0001-01-01 00:00:00')",
     "INSERT INTO %s VALUES (3, NULL, NULL, NULL, NULL, NULL, '9999-12-31 23:59:59.999')"},
};

const ServerCase kMariaDb = {
    "MariaDB",
    "CREATE TABLE %s (id INT, u UUID, b BOOLEAN, bin LONGBLOB, n DECIMAL(38,10), t TEXT, "
    "ts DATETIME(3)) CHARACTER SET utf8mb4",
    {"INSERT INTO %s VALUES (1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', true, "
     "x'00ff10', 1234.5678, 'čšž ČŠŽ', '2024-02-29 13:14:15.678')",
     "INSERT INTO %s VALUES (2, NULL, false, NULL, -0.0001, NULL, '0001-01-01 00:00:00')",
     "INSERT INTO %s VALUES (3, NULL, NULL, NULL, NULL, NULL, '9999-12-31 23:59:59.999')"},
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
    run.ConnectDataSource = [&driver](THdbc& connection, const std::string&, bool) {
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
  destTable.SetTableName(c.dest == dkInterBase ? "\"" + table + "\"" : table);
  destTable.Open();
  const auto rows = Records(destTable);
  destTable.Close();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    std::string text;
    for (const auto& v : row) text += (v.IsNull() ? "null" : v.ToString()) + " | ";
    ADD_FAILURE() << text;
  }

  driver.UseDataSource(sourceConnection);
  sourceConnection.Connect();
  exec.SetHdbc(&sourceConnection);
  exec.SetSQL("DROP TABLE " + table);
  exec.Execute();
}

INSTANTIATE_TEST_SUITE_P(EachServer, ServerSource,
                         ::testing::Values(SourceCase{kPostgreSql, dkParadox},
                                           SourceCase{kPostgreSql, dkInterBase},
                                           SourceCase{kMariaDb, dkParadox},
                                           SourceCase{kMariaDb, dkInterBase}),
                         CaseName);

}  // namespace
}  // namespace selvane::transfertest
