/*
 * Checks the helpers that turn column names into the text of single-row statements. Names get
 * quoted in two ways: one for names a user typed, which may be expressions, and a stricter one for
 * names the database reported. The SQL builders put a ? marker wherever a value goes. PassParams
 * then numbers the markers so that one numbering runs through the value pass and on into the key
 * pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/OCLError.h"
#include "odbc/RowStatementText.h"

namespace selvane {
namespace {

// QuoteName puts double quotes around a name that holds a blank or a dollar. It leaves alone text
// that reads as an expression: an " AS " alias, a call with parentheses, a brace escape, or text
// already in quotes. Non-ASCII letters alone do not cause quoting.
TEST(RowStatementTextTest, QuotesNamesWithBlanksOrDollarsAndLeavesExpressionsAlone) {
  struct Case {
    std::string name, quoted;
  };
  const Case cases[] = {
      {"Naziv", "Naziv"},
      {"Naziv podjetja", "\"Naziv podjetja\""},
      {"Cena$", "\"Cena$\""},
      {"$", "\"$\""},
      {" ", "\" \""},
      {"a AS b", "a AS b"},
      {"max(x) as y", "max(x) as y"},
      {"{fn UCASE(x)}", "{fn UCASE(x)}"},
      {"\"Že v narekovajih\"", "\"Že v narekovajih\""},
      {"ASCII", "ASCII"},  // " AS " needs the blanks around it
      {"Šifra", "Šifra"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteName(c.name), c.quoted) << c.name;
}

// A name the database reported is an identifier whatever it holds: nothing in it may end the
// identifier, name another column or be read as SQL.
TEST(RowStatementTextTest, QuotesDatabaseNamesThatAreNoPlainIdentifiers) {
  struct Case {
    std::string name, quoted;
  };
  // In these cases only names made of ASCII letters, digits and underscores, not starting with a
  // digit, stay bare. Anything else is wrapped, including the empty name, a dotted name and
  // non-ASCII letters, and each inner double quote is doubled, so "v" becomes """v""".
  const Case cases[] = {
      {"Naziv", "Naziv"},
      {"naziv_2", "naziv_2"},
      {"_skrito", "_skrito"},
      {"2naziv", "\"2naziv\""},
      {"Naziv podjetja", "\"Naziv podjetja\""},
      {"Cena$", "\"Cena$\""},
      {"v", "v"},
      {"\"v\"", "\"\"\"v\"\"\""},
      {"a\"b", "\"a\"\"b\""},
      {"a AS b", "\"a AS b\""},
      {"{fn UCASE(x)}", "\"{fn UCASE(x)}\""},
      {"x = 1; DROP TABLE y --", "\"x = 1; DROP TABLE y --\""},
      {"Šifra", "\"Šifra\""},
      {"sch.tab", "\"sch.tab\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteDatabaseName(c.name), c.quoted) << c.name;
}

TEST(RowStatementTextTest, FindsTheTableAfterFrom) {
  struct Case {
    std::string sql, table;
  };
  // The table is the word after FROM, where FROM stands alone as a word. Line breaks and repeated
  // blanks count as separators. Text with no such FROM, or with FROM glued to the name, gives an
  // empty string.
  const Case cases[] = {
      {"SELECT * FROM Artikli", "Artikli"},
      {"select a, b from  Artikli  where a = 1", "Artikli"},
      {"SELECT *\r\nFROM\r\nArtikli\nORDER BY 1", "Artikli"},
      {"SELECT 1", ""},
      {"SELECT * FROMArtikli", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TableFromSelect(c.sql), c.table) << c.sql;
}

// Each builder quotes column names with QuoteName, joins them with ", " and writes one ? per
// column. The condition is appended as given, and DeleteText takes the table exactly as passed,
// quotes included.
TEST(RowStatementTextTest, BuildsEveryRowStatementWithMarkersOnly) {
  const std::vector<std::string> columns = {"k1", "k2", "Naziv podjetja", "Cena$"};
  const std::string condition = "WHERE " + KeyCondition({"k1", "k2"});
  EXPECT_EQ(condition, "WHERE k1 = ? AND k2 = ?");
  EXPECT_EQ(InsertText("Artikli", columns),
            "INSERT INTO Artikli (k1, k2, \"Naziv podjetja\", \"Cena$\") VALUES (?, ?, ?, ?)");
  EXPECT_EQ(UpdateText("Artikli", {"Naziv podjetja", "Cena$"}, condition),
            "UPDATE Artikli SET \"Naziv podjetja\" = ?, \"Cena$\" = ? WHERE k1 = ? AND k2 = ?");
  EXPECT_EQ(DeleteText("\"Moja tabela\"", condition),
            "DELETE FROM \"Moja tabela\" WHERE k1 = ? AND k2 = ?");
  EXPECT_EQ(RefreshText("Artikli", columns, condition),
            "SELECT k1, k2, \"Naziv podjetja\", \"Cena$\" FROM Artikli WHERE k1 = ? AND k2 = ?");
  EXPECT_EQ(KeyCondition({"Šifra artikla"}), "\"Šifra artikla\" = ?");
  // With no key columns KeyCondition throws EQuarnelix rather than returning an empty condition,
  // which would make an update or delete hit every row.
  try {
    KeyCondition({});
    FAIL() << "no exception";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Unable to determine primary columns:  set PrimaryCols property.");
  }
}

// An update takes the values first and the keys after them, numbering on; the keys pass
// sends a key that carries an ignore mark as a value of its own kind.
TEST(RowStatementTextTest, NumbersValuesThenKeysAndSizesTheKeys) {
  const std::vector<TRowColumn> columns = {
      {"k1", 4, SQL_C_SLONG, true, false},
      {"naziv", 5, SQL_C_CHAR, false, false},
      {"skrito", SQL_COLUMN_IGNORE, SQL_C_CHAR, false, false},
      {"k2", SQL_NULL_DATA, SQL_C_CHAR, true, false},
      {"opomba", SQL_NULL_DATA, SQL_C_CHAR, false, true},
      {"k3", SQL_COLUMN_IGNORE, SQL_C_CHAR, true, false},
      {"k4", SQL_COLUMN_IGNORE, SQL_C_DOUBLE, true, false},
  };
  // In the value pass, columns whose length is SQL_COLUMN_IGNORE are skipped (skrito, k3 and k4).
  // The other four are numbered 1 to 4 in column order, each sized with its own Length.
  const auto values = PassParams(columns, TParamPass::Values, 1);
  ASSERT_EQ(values.size(), 4u);
  const int valueColumns[] = {0, 1, 3, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(values[i].Param, i + 1);
    EXPECT_EQ(values[i].Column, valueColumns[i]);
    EXPECT_EQ(values[i].Size, columns[valueColumns[i]].Length);
  }
  // Numbering goes on after the values, so the first key is marker 5. Only key columns take part,
  // ignored ones included.
  const auto keys = PassParams(columns, TParamPass::Keys, static_cast<int>(values.size()) + 1);
  ASSERT_EQ(keys.size(), 4u);
  struct Expected {
    int param, column;
    SQLLEN size;
  };
  // k1 keeps its length 4 and k2 its SQL_NULL_DATA. The ignored keys get SQL_NTS when they are
  // character data (k3) and 0 when they are a double (k4).
  const Expected expected[] = {{5, 0, 4}, {6, 3, SQL_NULL_DATA}, {7, 5, SQL_NTS}, {8, 6, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(keys[i].Param, expected[i].param);
    EXPECT_EQ(keys[i].Column, expected[i].column);
    EXPECT_EQ(keys[i].Size, expected[i].size);
  }
}

}  // namespace
}  // namespace selvane
