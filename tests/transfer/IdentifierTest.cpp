/*
 * Checks QuoteIdentifier in its two forms: by database kind and by a dialect's identifier rules.
 * Plain names come back unchanged, while names with spaces, punctuation, a leading digit,
 * non-ASCII letters or a reserved word are wrapped in the quote character with inner quotes
 * doubled. Empty names, names holding a NUL, and names that need quotes where the rules have no
 * quote character all throw EDatabaseError.
 */
#include "transfer/dialects/Identifier.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "transfer/dialects/Dialect.h"

namespace selvane {
namespace {

// One row of the table-driven test: the name, the database kind it is quoted for, and the exact
// text expected.
struct QuoteCase {
  const char* name;
  TDatabaseKind kind;
  const char* expected;
};

TEST(Identifier, PlainNamesStayAndOthersAreQuotedWithInnerQuotesDoubled) {
  // "$" stays plain for InterBase (RDB$X) but forces quotes for SQL Server (A$B); InterBase also
  // quotes lower and mixed case, so employee becomes "employee".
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
  // The message names the failing case and its kind, so one bad row is easy to find.
  for (const QuoteCase& c : cases)
    EXPECT_EQ(QuoteIdentifier(c.name, c.kind), c.expected) << c.name << " kind " << int(c.kind);
}

TEST(Identifier, EmptyOrNulNamesAreRefused) {
  EXPECT_THROW(QuoteIdentifier("", dkSqlServer), EDatabaseError);
  // The explicit length keeps the embedded NUL; a plain C string would end at it and pass only
  // "a".
  EXPECT_THROW(QuoteIdentifier(std::string_view("a\0b", 3), dkParadox), EDatabaseError);
}

TEST(Identifier, EachDialectQuotesWithItsOwnCharacterAndReservesItsOwnWords) {
  struct Case {
    const char* name;
    TDialectKind dialect;
    const char* expected;
  };
  // MariaDB quotes with a backtick and doubles only backticks, so a"b stays a"b inside the
  // backticks; LONG is reserved for InterBase but not for PostgreSQL.
  const Case cases[] = {
      {"Order Details", TDialectKind::MariaDb, "`Order Details`"},
      {"a`b", TDialectKind::MariaDb, "`a``b`"},
      {"a\"b", TDialectKind::MariaDb, "`a\"b`"},
      {"Naziv", TDialectKind::MariaDb, "Naziv"},
      {"LONG", TDialectKind::InterBase, "\"LONG\""},
      {"RDB$DB_KEY", TDialectKind::InterBase, "\"RDB$DB_KEY\""},
      {"LONG", TDialectKind::PostgreSql, "LONG"},
      {"BINARY", TDialectKind::PostgreSql, "\"BINARY\""},
      {"binary", TDialectKind::Sqlite, "\"binary\""},
      {"VALUE", TDialectKind::MsSql, "\"VALUE\""},
      {"MEMO", TDialectKind::Paradox, "\"MEMO\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuoteIdentifier(c.name, FixedDialect(c.dialect).Identifiers), c.expected)
        << c.name << " in " << DialectKindName(c.dialect);
}

TEST(Identifier, ADestinationThatCannotQuoteTakesPlainNamesOnly) {
  TIdentifierRules rules = FixedDialect(TDialectKind::Generic).Identifiers;
  // Clearing the quote text leaves the rules no way to quote, so only names that need no quotes
  // can pass.
  rules.Quote.clear();
  EXPECT_EQ(QuoteIdentifier("NAZIV", rules), "NAZIV");
  EXPECT_THROW(QuoteIdentifier("Order Details", rules), EDatabaseError);
  EXPECT_THROW(QuoteIdentifier("DATE", rules), EDatabaseError);
}

}  // namespace
}  // namespace selvane
