// A table wider than a MariaDB row into MariaDB: seventy text columns of 255 characters ask for
// more than the 65,535 bytes a MariaDB row holds when each is a VARCHAR counted at four bytes a
// character (utf8mb4). A Paradox record cannot be that wide (its blocks hold 4 KB), but a table
// of another server can; here SQLite's. The table must still be created, and every value
// arrive.

#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "support/RealDrivers.h"
#include "transfer/ends/OdbcSource.h"

namespace selvane::transfertest {
namespace {

class WideTable : public TransferFixture {};

TEST_F(WideTable, AMariaDbRowTooWideForVarcharsIsStillCreatedAndEveryValueArrives) {
  const std::string name = test::UniqueName("SIROKA");
  constexpr int kFields = 70;
  const std::string file = test::ScratchFile("wide") + ".db";
  std::vector<std::string> values;
  {
    THdbc source;
    test::FixtureSettings();
    source.SetDriver("SQLite3");
    source.Attributes().Add("Database=" + file);
    source.Connect();
    std::string create = "CREATE TABLE " + name + " (";
    std::string insert = "INSERT INTO " + name + " VALUES (";
    for (int i = 0; i < kFields; ++i) {
      std::string text;
      while (text.size() < 250) text += "cz" + std::to_string(i);
      values.push_back(text.substr(0, 250));
      create += (i ? ", " : "") + std::string("Polje") + std::to_string(i) + " VARCHAR(255)";
      insert += (i ? ", '" : "'") + values.back() + "'";
    }
    THstmt stmt;
    stmt.SetHdbc(&source);
    for (const std::string& sql : {create + ")", insert + ")"}) {
      stmt.SetSQL(sql);
      stmt.Execute();
      stmt.Close();
    }
  }
  Tick(name);
  const test::RealDriver& maria = test::MariaDbDriver();
  TTransferObjects objects = Objects();
  TTransferEnds ends = DesktopEnds("vir", dkSqlServer, maria.dataSource, dkSqlServer);
  TTransferOptions options;
  options.DropExisting = true;
  TTransferRun run(objects, ends, options);
  Hook(run);
  run.Hooks.ConnectDataSource = [&](THdbc& connection, const std::string&, bool) {
    connection.Disconnect();
    if (&connection == &sourceConnection) {
      connection.SetDriver("SQLite3");
      connection.Attributes().Clear();
      connection.Attributes().Add("Database=" + file);
    } else {
      maria.UseDataSource(connection);
    }
    connection.Connect();
    return true;
  };
  run.TransferDatabase(TTransferMode::tmSingle);
  for (const std::string& line : errorLog.Lines()) ADD_FAILURE() << line;
  EXPECT_EQ(Transfered(name), 1);

  THdbc reader;
  maria.UseDataSource(reader);
  TwwOEDataSet read;
  OpenOdbcSource(read, reader, name);
  ASSERT_FALSE(read.Eof());
  ASSERT_EQ(read.FieldCount(), kFields);
  for (int i = 0; i < kFields; ++i)
    EXPECT_EQ(read.Fields(i).AsString(), values[static_cast<std::size_t>(i)]) << i;
  CloseOdbcSource(read);
  THstmt drop;
  drop.SetHdbc(&reader);
  drop.SetSQL("DROP TABLE `" + name + "`");
  drop.Execute();
}

}  // namespace
}  // namespace selvane::transfertest
