#pragma once

// A table of the fixture's SQLite database as the source of a transfer (SQLite's driver stands
// in for the "SQL Server" kind): made and ticked before each test, dropped after it.

#include <string>

#include "TransferFixture.h"
#include "odbc/ParamValue.h"
#include "support/RealDrivers.h"

namespace selvane::transfertest {

class SqliteSourceFixture : public TransferFixture {
 protected:
  // `columns` as CREATE TABLE takes them, such as "ID INTEGER, B BLOB".
  SqliteSourceFixture(const std::string& prefix, const std::string& columns)
      : table(test::UniqueName(prefix)) {
    test::FindRealDriver("SQLite").UseDataSource(sourceConnection);
    sourceConnection.Connect();
    Exec(sourceConnection, "CREATE TABLE " + table + " (" + columns + ")");
    Tick(table);
  }

  // The table named exactly `name`, in an SQLite database file of this test alone (so that a
  // name no test can make unique, such as a reserved word, is never shared).
  struct OwnDatabase {};
  SqliteSourceFixture(OwnDatabase, const std::string& name, const std::string& columns)
      : table(name) {
    sourceConnection.SetDriver(test::FindRealDriver("SQLite").driver);
    sourceConnection.Attributes().Clear();
    sourceConnection.Attributes().Add("Database=" + test::ScratchFile("source.db"));
    sourceConnection.Connect();
    Exec(sourceConnection, "CREATE TABLE \"" + table + "\" (" + columns + ")");
    Tick(table);
  }

  ~SqliteSourceFixture() override {
    try {
      destConnection.Disconnect();
      sourceConnection.Connect();
      Exec(sourceConnection, "DROP TABLE \"" + table + "\"");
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

  // One row, "INSERT INTO table VALUES (" + `values` + ")", with `value` bound to each of its
  // `markers` parameter markers, so that it reaches SQLite exactly.
  void Insert(const std::string& values, TParamValue& value, int markers) {
    THstmt insert;
    insert.SetHdbc(&sourceConnection);
    insert.SetSQL("INSERT INTO " + table + " VALUES (" + values + ")");
    insert.Prepare();
    for (int marker = 1; marker <= markers; ++marker) insert.BindValue(marker, value);
    insert.Execute();
  }

  // The destination: an SQLite database file of its own in the scratch folder.
  void UseSqliteDestination(const std::string& fileName) {
    destConnection.SetDriver(test::FindRealDriver("SQLite").driver);
    destConnection.Attributes().Clear();
    destConnection.Attributes().Add("Database=" + test::ScratchFile(fileName));
  }

  // Copies the table over `ends`; every one of its `records` must arrive without a line.
  void Copy(TTransferEnds ends, int records) {
    TTransferObjects objects = Objects();
    TTransferRun run(objects, ends, {});
    Hook(run);
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
      connection.Connect();
      return true;
    };
    run.TransferDatabase(TTransferMode::tmSingle);
    EXPECT_EQ(errorLog.Lines(), std::vector<std::string>{});
    EXPECT_EQ(Transfered(table), records);
  }

  const std::string table;
};

}  // namespace selvane::transfertest
