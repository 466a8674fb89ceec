// The run's fastest ways in and out: records bound for PostgreSQL go by COPY on a libpq
// connection of the run (seen by the server while the copy runs) and all arrive with the
// refused one logged; an SQLite source is read stepping through its rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TransferFixture.h"
#include "odbc/ServerLogin.h"
#include "support/RealDrivers.h"

namespace selvane::transfertest {
namespace {

class BulkLoadRoute : public TransferFixture {
 protected:
  std::string source = ParadoxDirectory("src");

  ~BulkLoadRoute() override {
    try {
      destConnection.Disconnect();
      sourceConnection.Disconnect();
    } catch (...) {
    }
  }

  static std::string Scalar(THdbc& dbc, const std::string& sql) {
    THstmt statement;
    statement.SetHdbc(&dbc);
    statement.SetSQL(sql);
    statement.Execute();
    return statement.FetchNext() ? statement.ColString(1) : "(none)";
  }

  void MakeParadoxTable(const std::string& table, int records) {
    TTable make;
    make.SetDatabaseName(ParadoxPath("src").string());
    make.SetTableName(table);
    make.FieldDefs().Add("ID", ftInteger, 0);
    make.FieldDefs().Add("NAZIV", ftString, 20);
    make.CreateTable();
    make.Open();
    for (int i = 1; i <= records; ++i)
      make.AppendRecord({Variant::FromInteger(i), Variant::FromString("čšž " + std::to_string(i))});
    make.Close();
  }
};

TEST_F(BulkLoadRoute, RecordsBoundForPostgreSqlGoByCopyAndARefusedOneIsLogged) {
  const auto& pg = test::FindRealDriver("PostgreSQL");
  pg.UseDataSource(destConnection);
  const std::string table = test::UniqueName("BULK");
  MakeParadoxTable(table, 120);
  destConnection.Connect();
  THstmt ddl;
  ddl.SetHdbc(&destConnection);
  ddl.SetSQL("CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY, NAZIV VARCHAR(20))");
  ddl.Execute();
  ddl.SetSQL("INSERT INTO " + table + " VALUES (77, 'there before')");
  ddl.Execute();
  Tick(table);

  // Another session watches for the run's libpq connection copying this table (other tests
  // copy at the same time).
  THdbc watcher;
  pg.UseDataSource(watcher);
  watcher.Connect();
  int copyConnections = 0;
  TTransferObjects objects = Objects();
  TTransferOptions options;
  options.AppendToExisting = true;
  TTransferRun run(objects, DesktopEnds(source, dkParadox, pg.dataSource, dkSqlServer), options);
  Hook(run);
  run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
    connection.Connect();
    return true;
  };
  run.Hooks.OnProgress = [&](const TTransferProgress&) {
    copyConnections =
        std::max(copyConnections,
                 std::stoi(Scalar(watcher,
                                  "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                                  "'selvane' AND query LIKE 'COPY " +
                                      table + " %'")));
  };
  run.TransferDatabase(TTransferMode::tmSingle);

  EXPECT_EQ(copyConnections, 1);
  // The refused CREATE, then the refused record.
  ASSERT_EQ(errorLog.Lines().size(), 2u);
  EXPECT_TRUE(errorLog.Lines()[1].ends_with(" <-Zapis-> 77;čšž 77")) << errorLog.Lines()[1];
  EXPECT_EQ(Transfered(table), 119);
  EXPECT_EQ(Scalar(watcher, "SELECT count(*) FROM " + table), "120");
  EXPECT_EQ(Scalar(watcher, "SELECT NAZIV FROM " + table + " WHERE ID = 120"), "čšž 120");
  ddl.SetSQL("DROP TABLE " + table);
  ddl.Execute();
}

TEST_F(BulkLoadRoute, AnSqliteSourceIsReadSteppingThroughItsRows) {
  const auto& sqlite = test::FindRealDriver("SQLite");
  sqlite.UseDataSource(sourceConnection);
  const std::string table = test::UniqueName("STEP");
  sourceConnection.Connect();
  THstmt ddl;
  ddl.SetHdbc(&sourceConnection);
  ddl.SetSQL("CREATE TABLE " + table + " (ID INTEGER, NAZIV VARCHAR(20))");
  ddl.Execute();
  ddl.SetSQL("INSERT INTO " + table + " VALUES (1, 'čšž'), (2, 'ČŠŽ')");
  ddl.Execute();
  ddl.Close();
  Tick(table);
  const std::string paradox = ParadoxDirectory("dest");
  TTransferObjects objects = Objects();
  TTransferRun run(objects, DesktopEnds("", dkSqlServer, paradox, dkParadox), {});
  Hook(run);
  bool stepping = false;
  run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
    connection.Connect();
    return true;
  };
  run.Hooks.OnProgress = [&](const TTransferProgress&) {
    stepping = ConnectStringValue(sourceConnection.ConnectString(), "StepAPI") == "1" &&
               sourceConnection.Connected();
  };
  run.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_TRUE(stepping);
  EXPECT_TRUE(errorLog.Lines().empty()) << errorLog.Lines().front();
  EXPECT_EQ(Transfered(table), 2);
  sourceConnection.Connect();
  ddl.SetHdbc(&sourceConnection);
  ddl.SetSQL("DROP TABLE " + table);
  ddl.Execute();
}

}  // namespace
}  // namespace selvane::transfertest
