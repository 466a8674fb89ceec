#include "transfer/Identifier.h"

#include <gtest/gtest.h>

#include "core/Exception.h"

namespace selvane {
namespace {

struct QuoteCase {
  const char* name;
  TDatabaseKind kind;
  const char* expected;
};

TEST(Identifier, PlainNamesStayAndOthersAreQuotedWithInnerQuotesDoubled) {
  const QuoteCase cases[] = {
      {"ARTIKLI", dkSqlServer, "ARTIKLI"},
      {"Orders", dkSqlServer, "Orders"},
      {"_tmp1", dkParadox, "_tmp1"},
      {"Order Details", dkSqlServer, "\"Order Details\""},
      {"Stanje-2024", dkParadox, "\"Stanje-2024\""},
      {"2024_obracun", dkParadox, "\"2024_obracun\""},
      {"x; DROP TABLE y", dkSqlServer, "\"x; DROP TABLE y\""},
      {"a\"b", dkSqlServer, "\"a\"\"b\""},
      {"\"v\"", dkSqlServer, "\"\"\"v\"\"\""},
      {"Čebele", dkParadox, "\"Čebele\""},
      {"dbo.Orders", dkSqlServer, "\"dbo.Orders\""},
      {"EMPLOYEE", dkInterBase, "EMPLOYEE"},
      {"DATE", dkInterBase, "\"DATE\""},
      {"Time", dkSqlServer, "\"Time\""},
      {"order", dkParadox, "\"order\""},
      {"RDB$X", dkInterBase, "RDB$X"},
      {"employee", dkInterBase, "\"employee\""},
      {"Mixed", dkInterBase, "\"Mixed\""},
      {"A$B", dkSqlServer, "\"A$B\""},
  };
  for (const QuoteCase& c : cases)
    EXPECT_EQ(QuoteIdentifier(c.name, c.kind), c.expected) << c.name << " kind " << int(c.kind);
}

TEST(Identifier, EmptyOrNulNamesAreRefused) {
  EXPECT_THROW(QuoteIdentifier("", dkSqlServer), EDatabaseError);
  EXPECT_THROW(QuoteIdentifier(std::string_view("a\0b", 3), dkParadox), EDatabaseError);
}

}  // namespace
}  // namespace selvane
