#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UiSeams.h"
#include "odbc/OCL.h"
#include "odbc/StmtText.h"

namespace selvane {
namespace {

struct TokenCase {
  std::string sql;
  std::string sent;
  std::vector<std::string> names;
};

TEST(ParamTokens, MarkersOutsideLiteralsOnly) {
  const std::vector<TokenCase> cases = {
      {"SELECT * FROM T WHERE A = :A1 AND B = ':x'",
       "SELECT * FROM T WHERE A = ? AND B = ':x'",
       {"A1"}},
      {"UPDATE t SET a = ':b'", "UPDATE t SET a = ':b'", {}},
      {"SELECT :1x", "SELECT ?", {"1x"}},
      // A doubled quote neither opens nor closes a literal.
      {"SELECT 'it''s :no', :yes", "SELECT 'it''s :no', ?", {"yes"}},
      {"SELECT '' || :a", "SELECT '' || ?", {"a"}},
      {"SELECT 'a''' || :b", "SELECT 'a''' || ?", {"b"}},
      // A quoted name is a name, whatever it holds.
      {"SELECT \":q\"", "SELECT \":q\"", {}},
      {"SELECT COUNT(*) FROM \"a:b\" WHERE x = :x",
       "SELECT COUNT(*) FROM \"a:b\" WHERE x = ?",
       {"x"}},
      {"SELECT \"x\"\":y\" FROM `c:d` WHERE v = :v",
       "SELECT \"x\"\":y\" FROM `c:d` WHERE v = ?",
       {"v"}},
      {"WHERE a=:p_1 OR b=:@v,:p_1", "WHERE a=? OR b=?,?", {"p_1", "@v", "p_1"}},
      // A name ends at the first character that cannot be in one.
      {"VALUES (:a,:b)", "VALUES (?,?)", {"a", "b"}},
      {"SELECT :čšž", "", {}},
      {"SELECT 'č' || :ž1", "", {}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.sql);
    TStringList names;
    if (c.sent.empty()) {
      EXPECT_THROW(ParseParamTokens(c.sql, names), EQuarnelix);
      continue;
    }
    EXPECT_EQ(ParseParamTokens(c.sql, names), c.sent);
    EXPECT_EQ(names.Items(), c.names);
  }
}

TEST(ParamTokens, BareColonIsRefused) {
  for (const std::string sql :
       {"SELECT a FROM t WHERE b = :", "SELECT a: FROM t", "x = : y", "SELECT a::int FROM t"}) {
    SCOPED_TRACE(sql);
    TStringList names;
    try {
      ParseParamTokens(sql, names);
      FAIL() << "no error";
    } catch (const EQuarnelix& e) {
      EXPECT_STREQ(e.what(), "Invalid parameter token in SQL statement.");
    }
  }
  // Inside a literal a colon is just a character, even at the end.
  TStringList names;
  EXPECT_EQ(ParseParamTokens("SELECT 'a:'", names), "SELECT 'a:'");
}

TEST(ParamTokens, ParamByNameSearchesTheLastParse) {
  THstmt stmt;  // no connection needed to parse
  stmt.SetSQL("SELECT * FROM kupci WHERE Id = :Kupec OR oce = :kupec OR x = :drugi");
  EXPECT_EQ(stmt.ParamNames().Count(), 3);
  EXPECT_EQ(stmt.ParamByName("KUPEC"), 1);
  EXPECT_EQ(stmt.ParamByName("Drugi"), 3);
  try {
    stmt.ParamByName("custid");
    FAIL() << "no error";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Token CUSTID not found in SQL statement.");
  }
  // A new text is not parsed until asked.
  stmt.SetSQL("SELECT :custid");
  EXPECT_EQ(stmt.ParamByName("kupec"), 1);
  stmt.ParamNames();
  EXPECT_EQ(stmt.ParamByName("custid"), 1);
}

struct CountCase {
  std::string sql;
  std::string count;  // empty: counted by reading the rows
  int firstParam = 1;
  int paramCount = 0;
};

TEST(CountQuery, RewritesOnlyWhatItCanCount) {
  const std::vector<CountCase> cases = {
      {"SELECT a, b FROM t WHERE x = :p ORDER BY a", "SELECT Count(*) FROM t WHERE x = :p", 1, 1},
      {"select a\r\nfrom T\r\nwhere b = 'Č'\norder by a", "SELECT Count(*) from T  where b = 'Č'",
       1, 0},
      {"SELECT * FROM t", "SELECT Count(*) FROM t", 1, 0},
      // Parameters in the select list are not part of the count.
      {"SELECT :tag, a FROM t WHERE a > :p AND b < :q",
       "SELECT Count(*) FROM t WHERE a > :p AND b < :q", 2, 2},
      {"SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE d = :p)",
       "SELECT Count(*) FROM t WHERE b IN (SELECT c FROM u WHERE d = :p)", 1, 1},
      {"SELECT a,b FROM(t)", "SELECT Count(*) FROM(t)", 1, 0},
      {"SELECT DISTINCT a FROM t", ""},
      {"SELECT a FROM t UNION SELECT a FROM u", ""},
      {"SELECT a FROM t GROUP BY a", ""},
      {"SELECT a, Count(*) FROM t GROUP BY a HAVING Count(*) > 1", ""},
      {"SELECT Max(a) FROM t", ""},
      {"SELECT sum(a), b FROM t", ""},
      {"SELECT TOP 5 a FROM t", ""},
      {"SELECT a FROM t ORDER BY a LIMIT 5", ""},
      {"SELECT a FROM t OFFSET 5 ROWS FETCH NEXT 5 ROWS ONLY", ""},
      {"INSERT INTO t VALUES (1)", ""},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.sql);
    const auto query = CountQueryText(c.sql);
    if (c.count.empty()) {
      EXPECT_FALSE(query.has_value());
      continue;
    }
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(query->sql, c.count);
    EXPECT_EQ(query->firstParam, c.firstParam);
    EXPECT_EQ(query->paramCount, c.paramCount);
  }
}

TEST(AsyncPolling, PumpsMessagesAfterEveryCall) {
  int pumped = 0;
  UiSeams seams;
  seams.processMessages = [&] { ++pumped; };
  ScopedUiSeams scoped(std::move(seams));

  std::vector<SQLRETURN> answers = {SQL_STILL_EXECUTING, SQL_STILL_EXECUTING, SQL_STILL_EXECUTING,
                                    SQL_SUCCESS};
  std::size_t calls = 0;
  EXPECT_EQ(PollWhileExecuting([&] { return answers[calls++]; }), SQL_SUCCESS);
  EXPECT_EQ(calls, 4u);
  EXPECT_EQ(pumped, 4);

  calls = 0;
  pumped = 0;
  answers = {SQL_ERROR};
  EXPECT_EQ(PollWhileExecuting([&] { return answers[calls++]; }), SQL_ERROR);
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(pumped, 1);
}

}  // namespace
}  // namespace selvane
