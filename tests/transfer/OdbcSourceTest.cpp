// An ODBC source reads its tables forward: a SQLite or PostgreSQL connection is connected
// again with the driver's setting that hands out rows as they are read instead of holding a
// whole result, and still reads every record.

#include <gtest/gtest.h>

#include <string>

#include "dataset/DataSet.h"
#include "dataset/Fields.h"
#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "odbc/Stmt.h"
#include "odbcdataset/OEDataSet.h"
#include "support/RealDrivers.h"
#include "transfer/ends/OdbcSource.h"

namespace selvane {
namespace {

using test::RealDriver;

class OdbcSourceTest : public ::testing::TestWithParam<RealDriver> {};

TEST_P(OdbcSourceTest, TheDriverHandsOutRowsAsTheyAreReadAndAllArrive) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  ReadRowByRow(dbc);
  EXPECT_FALSE(dbc.Connected()) << "a connection not made is not made by it";

  dbc.Connect();
  const std::string before = dbc.ConnectString();
  const std::string table = test::UniqueName("stepped");
  {
    THstmt make;
    make.SetHdbc(&dbc);
    make.SetSQL("CREATE TABLE " + table + " (id INTEGER, name VARCHAR(20))");
    make.Execute();
    for (int i = 1; i <= 3; ++i) {
      make.SetSQL("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ", 'čšž')");
      make.Execute();
    }
  }
  ReadRowByRow(dbc);
  ASSERT_TRUE(dbc.Connected());
  const std::string setting = GetParam().serverBased ? "UseDeclareFetch" : "StepAPI";
  EXPECT_EQ(ConnectStringValue(dbc.ConnectString(), setting), "1");
  EXPECT_EQ(dbc.ConnectString().rfind(before.substr(0, before.size() - 1), 0), 0u)
      << "the connection's own settings stay: " << dbc.ConnectString();
  // Asked once is enough: a second call leaves the connection as it is.
  const std::string asked = dbc.ConnectString();
  ReadRowByRow(dbc);
  EXPECT_EQ(dbc.ConnectString(), asked);

  TwwOEDataSet source;
  TDataSet& rows = OpenOdbcSource(source, dbc, table);
  int sum = 0;
  for (; !rows.Eof(); rows.Next()) {
    sum += rows.FieldByName("id").AsInteger();
    EXPECT_EQ(rows.FieldByName("name").AsString(), "čšž");
  }
  EXPECT_EQ(sum, 6);
  CloseOdbcSource(source);
  THstmt drop;
  drop.SetHdbc(&dbc);
  drop.SetSQL("DROP TABLE " + table);
  drop.Execute();
}

INSTANTIATE_TEST_SUITE_P(EachDriver, OdbcSourceTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
