#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "core/ConnectionLost.h"
#include "odbc/OCLError.h"

namespace selvane {
namespace {

// The ODBC layer decides a lost connection by the records it read: class 08, and the sessions
// PostgreSQL ends (57P0x), which its driver passes on as they are; a statement's own failure
// is not one, wherever it stands among the records.
TEST(ConnectionLostTest, ClassEightAndEndedSessionsAreALostConnectionOtherStatesAreNot) {
  struct Case {
    std::vector<std::string> states;
    bool lost;
  };
  const Case cases[] = {
      {{"08S01"}, true},  {{"08001"}, true},  {{"08006"}, true},
      {{"57P01"}, true},  {{"57P03"}, true},  {{"01000", "08S01"}, true},
      {{"42P01"}, false}, {{"HY000"}, false}, {{"23505", "01000"}, false},
      {{"57014"}, false},  // a cancelled statement: the connection is still there
      {{""}, false},
  };
  for (const Case& c : cases) {
    std::vector<TErrorRec> records;
    for (const std::string& state : c.states) records.push_back({state, 1, "x"});
    EXPECT_EQ(ReportsLostConnection(records), c.lost) << testing::PrintToString(c.states);
  }
}

// One failure, two kinds: whoever catches an ODBC failure still has every record, and whoever
// asks whether the connection is gone needs no SQLSTATE; caught as std::exception it is one
// object with the driver's message.
TEST(ConnectionLostTest, ALostConnectionIsCaughtAsEachOfItsKindsAndKeepsItsRecords) {
  const std::vector<TErrorRec> records = {{"08S01", 35, "server closed the connection"},
                                          {"01000", 0, "drugi"}};
  try {
    throw EODBCConnectionLost(nullptr, records, SQL_ERROR);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "server closed the connection");
    EXPECT_NE(dynamic_cast<const EConnectionLost*>(&e), nullptr);
    const auto* odbc = dynamic_cast<const EODBC*>(&e);
    ASSERT_NE(odbc, nullptr);
    EXPECT_EQ(odbc->Errors(), records);
    EXPECT_EQ(odbc->RetCode(), SQL_ERROR);
    // A copy keeps both kinds, as a handler that stores the failure keeps it.
    const EODBCConnectionLost copy = dynamic_cast<const EODBCConnectionLost&>(e);
    EXPECT_EQ(copy.Errors(), records);
    EXPECT_EQ(copy.Message(), "server closed the connection");
  }
}

}  // namespace
}  // namespace selvane
