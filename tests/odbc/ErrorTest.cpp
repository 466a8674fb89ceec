#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/OCL.h"
#include "odbc/TestStatement.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::RealDriver;
using test::TestStatement;

// The number of UTF-8 characters of a text that must be valid UTF-8.
std::size_t Utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Runs `action`, which must raise EODBC, and hands the exception to `check` inside the handler.
template <class Action, class Check>
void ExpectODBCError(Action action, Check check) {
  try {
    action();
    ADD_FAILURE() << "no EODBC raised";
  } catch (EODBC& e) {
    check(e);
  }
}

TEST(ErrorRecordTest, ReturnCodesWithoutDiagnosticsGetTheLayersOwnText) {
  THdbc dbc;
  dbc.Init();
  struct Case {
    SQLRETURN code;
    const char* message;
  };
  const Case cases[] = {
      {SQL_INVALID_HANDLE, "Invalid ODBC Handle"},
      {SQL_NO_DATA, "No Data Found"},
      {SQL_STILL_EXECUTING, "ODBC Return Code 2"},
      {SQL_NEED_DATA, "ODBC Return Code 99"},
      {-7, "ODBC Return Code -7"},
      // SQL_ERROR on a handle that has no diagnostic record to give.
      {SQL_ERROR, "Unable to Retrieve ODBC Error"},
  };
  for (const Case& c : cases) {
    ExpectODBCError([&] { dbc.Check(c.code); },
                    [&](EODBC& e) {
                      EXPECT_STREQ(e.what(), c.message);
                      EXPECT_EQ(e.RetCode(), c.code);
                      EXPECT_EQ(e.Source(), &dbc);
                      ASSERT_EQ(e.ErrorCount(), 1);
                      EXPECT_EQ(e.Errors()[0], (TErrorRec{"", 0, c.message}));
                    });
    EXPECT_EQ(dbc.RetCode(), c.code);
  }
  // Both success codes pass without a look at the records.
  EXPECT_NO_THROW(dbc.Check(SQL_SUCCESS_WITH_INFO));
  EXPECT_NO_THROW(dbc.Check(SQL_SUCCESS));
}

TEST(ErrorRecordTest, ARealInvalidHandleFromTheDriverManager) {
  THdbc dbc;
  dbc.Init();
  ExpectODBCError([&] { dbc.Check(SQLExecDirect(SQL_NULL_HSTMT, nullptr, SQL_NTS)); },
                  [](EODBC& e) { EXPECT_STREQ(e.what(), "Invalid ODBC Handle"); });
}

TEST(ErrorRecordTest, NavigationStepsOnePlaceOutsideTheRecordsAtMost) {
  EODBC two(nullptr, {{"01000", 1, "first"}, {"42000", 2, "second"}}, SQL_ERROR);
  EXPECT_STREQ(two.what(), "first");
  EXPECT_EQ(two.MessageText(), "first");
  EXPECT_TRUE(two.Next());
  EXPECT_EQ(two.SqlState(), "42000");
  EXPECT_EQ(two.NativeError(), 2);
  EXPECT_FALSE(two.Next());
  EXPECT_EQ(two.ErrorIndex(), 2);
  EXPECT_FALSE(two.Next());
  EXPECT_EQ(two.ErrorIndex(), 2);
  EXPECT_TRUE(two.Prev());
  EXPECT_EQ(two.ErrorIndex(), 1);
  two.First();
  EXPECT_EQ(two.SqlState(), "01000");
  EXPECT_FALSE(two.Prev());
  EXPECT_EQ(two.ErrorIndex(), -1);
  EXPECT_FALSE(two.Prev());
  EXPECT_EQ(two.ErrorIndex(), -1);
  EXPECT_EQ(two.MessageText(), "");  // outside: empty values, no crash
  EXPECT_TRUE(two.Next());
  EXPECT_EQ(two.ErrorIndex(), 0);
}

TEST(ErrorRecordTest, LibraryTextsThatCarryNames) {
  EXPECT_EQ(ocl_text::HdbcNotSet("oehstmtLevo"), "Property Hdbc of oehstmtLevo not set.");
  EXPECT_EQ(ocl_text::TokenNotFound("custid"), "Token CUSTID not found in SQL statement.");
  EXPECT_EQ(ocl_text::IdentifierNotFound("Šifra"), "Identifier Šifra not found in result set.");
}

TEST(ErrorRecordTest, CutsAtCharactersNotInsideThem) {
  const std::string c = "č";  // two bytes
  struct Case {
    std::string text;
    std::size_t count;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(300, 'x'), 255, std::string(255, 'x')},
      {std::string(255, 'x'), 255, std::string(255, 'x')},
      {"ab" + c + c, 3, "ab" + c},
      // Not UTF-8 (a Windows-1250 "č" is 0xE8): bytes are cut.
      {std::string("ab\xE8\xE8"), 3, std::string("ab\xE8")},
  };
  for (const Case& k : cases) EXPECT_EQ(CutToCharacters(k.text, k.count), k.expected);
}

TEST(PostgreSqlErrorTest, DriverMessagesAreCutTo255CharactersAndKeepTheirLetters) {
  THdbc dbc;
  test::FindRealDriver("PostgreSQL").UseDataSource(dbc);
  TestStatement stmt(dbc);
  for (const std::string filler : {"x", "č"}) {
    const std::string sql =
        "DO $$BEGIN RAISE EXCEPTION 'Napaka čšžČŠŽ %', repeat('" + filler + "', 400); END$$";
    ExpectODBCError([&] { stmt.Execute(sql); },
                    [&](EODBC& e) {
                      // The driver's whole text, read again with room to spare.
                      std::vector<SQLCHAR> full(8192);
                      SQLCHAR state[6];
                      SQLINTEGER native;
                      SQLSMALLINT length;
                      ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, stmt.Handle(), 1, state, &native,
                                              full.data(), 8192, &length),
                                SQL_SUCCESS);
                      const std::string whole(reinterpret_cast<char*>(full.data()));
                      const std::string message = e.what();
                      EXPECT_GT(Utf8Length(whole), 400u);
                      EXPECT_EQ(Utf8Length(message), 255u);
                      EXPECT_EQ(whole.compare(0, message.size(), message), 0);
                      EXPECT_NE(message.find("Napaka čšžČŠŽ "), std::string::npos);
                      EXPECT_EQ(e.SqlState(), "P0001");
                    });
  }
}

class DriverErrorTest : public ::testing::TestWithParam<RealDriver> {};

TEST_P(DriverErrorTest, FirstRecordIsTheMessageAndTheRecordsAreTheDriversOnly) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  TestStatement stmt(dbc);
  const std::string table = "tabela_čšžČŠŽ_" + test::UniqueName("x");
  ExpectODBCError([&] { stmt.Execute("SELECT * FROM " + table); },
                  [&](EODBC& e) {
                    SQLINTEGER count = 0;
                    ASSERT_TRUE(IsSuccess(SQLGetDiagField(SQL_HANDLE_STMT, stmt.Handle(), 0,
                                                          SQL_DIAG_NUMBER, &count, 0, nullptr)));
                    EXPECT_EQ(e.ErrorCount(), count);
                    EXPECT_EQ(e.Errors()[0].MessageText, e.what());
                    EXPECT_NE(std::string(e.what()).find(table), std::string::npos) << e.what();
                    EXPECT_EQ(e.SqlState().size(), 5u);
                    EXPECT_EQ(e.Source(), &stmt);
                    EXPECT_EQ(stmt.RetCode(), SQL_ERROR);
                  });
  EXPECT_TRUE(dbc.Connected());  // not a connection failure: nothing is torn down
  EXPECT_TRUE(stmt.Allocated());
}

TEST_P(DriverErrorTest, ErrorsAreRaisedAsTheLayersExceptionClasses) {
  THdbc dbc;
  GetParam().UseDataSource(dbc);
  dbc.SetDataSource("no_such_data_source");
  try {
    dbc.Connect();
    FAIL();
  } catch (const EDatabaseError& e) {  // EODBC is an EQuarnelix is an EDatabaseError
    EXPECT_NE(dynamic_cast<const EODBC*>(&e), nullptr);
    EXPECT_NE(std::string(e.what()).find("Data source name not found"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(EachDriver, DriverErrorTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
