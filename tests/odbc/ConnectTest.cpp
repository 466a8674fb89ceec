#include <gtest/gtest.h>

#include "odbc/OCL.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

class ConnectTest : public ::testing::TestWithParam<test::RealDriver> {};

TEST_P(ConnectTest, ConnectsByDataSourceAndByDriver) {
  THdbc byDsn;
  GetParam().UseDataSource(byDsn);
  byDsn.Connect();
  EXPECT_TRUE(byDsn.Connected());

  THdbc byDriver;
  GetParam().UseDriver(byDriver);
  byDriver.Connect();
  EXPECT_TRUE(byDriver.Connected());
  EXPECT_EQ(byDsn.DriverIdentity(), byDriver.DriverIdentity());
}

INSTANTIATE_TEST_SUITE_P(EachDriver, ConnectTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
