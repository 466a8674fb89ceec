#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "core/ConnectionLost.h"
#include "odbc/OCL.h"
#include "odbc/TestStatement.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::ScratchServer;
using test::TestStatement;

// A connection to a PostgreSQL server of the test's own, which the test then stops.
class TeardownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ScratchServer>();
    const auto& pg = test::FindRealDriver("PostgreSQL");
    dbc_.SetDriver(pg.driver);
    dbc_.SetUserName(pg.UserName());
    dbc_.SetPassword(pg.Password());
    for (const auto& line : server_->DriverAttributes()) dbc_.Attributes().Add(line);
    dbc_.SetBeforeTerminate([this](THbase&) {
      if (dbc_.Allocated()) ++teardowns_;
    });
  }

  // Executes on the stopped server until the driver reports the lost link with a class "08"
  // record (the first failure after the stop may carry the server's own farewell state).
  std::exception_ptr ConnectionFailure(TestStatement& stmt) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      try {
        stmt.Execute("SELECT 1");
      } catch (const EODBC& e) {
        if (e.SqlState().rfind("08", 0) == 0) return std::current_exception();
        EXPECT_TRUE(dbc_.Connected()) << "torn down after " << e.SqlState();
      }
    }
    ADD_FAILURE() << "no connection failure reported";
    return nullptr;
  }

  std::unique_ptr<ScratchServer> server_;
  THdbc dbc_;
  int teardowns_ = 0;  // terminations of the allocated connection
};

// Whatever the driver says first when the server goes (its farewell or class 08), the ODBC
// layer raises it as a lost connection, so that a copy needs no SQLSTATE to know it.
TEST_F(TeardownTest, EveryFailureOfAStoppedServerIsALostConnection) {
  TestStatement stmt(dbc_);
  EXPECT_EQ(stmt.Scalar("SELECT 1"), "1");
  server_->Stop("immediate");
  bool classEight = false;
  for (int attempt = 0; attempt < 3 && !classEight; ++attempt) {
    try {
      stmt.Execute("SELECT 1");
      ADD_FAILURE() << "ran on a stopped server";
    } catch (const EConnectionLost& e) {
      const auto* odbc = dynamic_cast<const EODBC*>(&e);
      ASSERT_NE(odbc, nullptr);
      classEight = odbc->SqlState().starts_with("08");
      EXPECT_TRUE(classEight || odbc->SqlState().starts_with("57P0")) << odbc->SqlState();
    }
  }
  EXPECT_TRUE(classEight);
}

TEST_F(TeardownTest, StatementConnectionFailureEndsTheConnectionOnceTheLastHandlerIsDone) {
  TestStatement stmt(dbc_);
  TestStatement idle(dbc_);
  EXPECT_EQ(stmt.Scalar("SELECT 1"), "1");
  idle.Init();
  server_->Stop("immediate");

  std::exception_ptr kept;
  try {
    std::rethrow_exception(ConnectionFailure(stmt));
  } catch (const EODBC& e) {
    EXPECT_EQ(e.SqlState(), "08S01");
    EXPECT_EQ(e.Source(), &stmt);
    // The handler still sees the connection as it was.
    EXPECT_TRUE(dbc_.Connected());
    EXPECT_TRUE(stmt.Allocated());
    kept = std::current_exception();
    EODBC copy = e;  // copies share the teardown: it waits for the last of them
    (void)copy;
  }
  EXPECT_TRUE(dbc_.Connected());
  EXPECT_EQ(teardowns_, 0);

  kept = nullptr;
  EXPECT_EQ(teardowns_, 1);
  EXPECT_FALSE(dbc_.Connected());
  EXPECT_FALSE(dbc_.Allocated());
  EXPECT_FALSE(stmt.Allocated());
  EXPECT_FALSE(idle.Allocated());
  EXPECT_FALSE(GlobalEnv().ErrorSuppressed());

  // The next use allocates and connects again (here to the shared server).
  const auto& pg = test::FindRealDriver("PostgreSQL");
  pg.UseDriver(dbc_);
  EXPECT_EQ(stmt.Scalar("SELECT 2"), "2");
  EXPECT_TRUE(dbc_.Connected());
}

TEST_F(TeardownTest, ConnectionThatCannotReachItsServerIsFreed) {
  server_->Stop();
  try {
    dbc_.Connect();
    FAIL() << "connected to a stopped server";
  } catch (const EODBC& e) {
    EXPECT_EQ(e.SqlState().substr(0, 2), "08");
    EXPECT_TRUE(dbc_.Allocated());
  }
  EXPECT_FALSE(dbc_.Allocated());
  EXPECT_FALSE(dbc_.Connected());
}

TEST_F(TeardownTest, FailureOutlivingItsStatementEndsEveryConnection) {
  THdbc bystander;
  test::FindRealDriver("SQLite").UseDataSource(bystander);
  bystander.Connect();
  dbc_.Connect();
  server_->Stop("immediate");
  std::exception_ptr failure;
  {
    TestStatement shortLived(dbc_);
    failure = ConnectionFailure(shortLived);
  }  // the statement is gone before the exception
  ASSERT_TRUE(failure);
  EXPECT_TRUE(dbc_.Connected());
  failure = nullptr;
  // Without the statement there is no way to its connection: the whole process environment
  // ends, the unrelated connection too.
  EXPECT_FALSE(dbc_.Allocated());
  EXPECT_FALSE(bystander.Allocated());
  EXPECT_FALSE(GlobalEnv().ErrorSuppressed());
  bystander.Connect();
  EXPECT_TRUE(bystander.Connected());
}

}  // namespace
}  // namespace selvane
