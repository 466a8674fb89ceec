#include <gtest/gtest.h>

#include "core/Exception.h"
#include "desktop/LocalSql.h"

using namespace selvane;
using namespace selvane::localsql;

namespace {
std::string Failure(const std::string& sql) {
  try {
    Parse(sql);
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "(accepted)";
}
}  // namespace

TEST(LocalSql, ReadsTheStatementsTheToolSends) {
  auto count = std::get<SelectCount>(Parse("SELECT COUNT(*) FROM ARTIKLI"));
  EXPECT_EQ(count.table, "ARTIKLI");
  EXPECT_TRUE(HasResult(Parse("select count ( * ) from x;")));

  EXPECT_EQ(std::get<DeleteAll>(Parse("DELETE FROM SelvaneStatus")).table, "SelvaneStatus");
  EXPECT_EQ(std::get<DropTable>(Parse("DROP TABLE \"Stari podatki\"")).table, "Stari podatki");
  EXPECT_FALSE(HasResult(Parse("DROP TABLE x")));

  auto update = std::get<UpdateColumn>(Parse("UPDATE SelvaneStatus SET Transfer = 'T'"));
  EXPECT_EQ(update.table, "SelvaneStatus");
  EXPECT_EQ(update.column, "Transfer");
  EXPECT_EQ(update.value, Variant::FromString("T"));

  struct Literal {
    const char* sql;
    Variant value;
  } literals[] = {
      {"UPDATE t SET c = 'it''s'", Variant::FromString("it's")},
      {"UPDATE t SET c = -12", Variant::FromInteger(-12)},
      {"UPDATE t SET c = 2.5", Variant::FromFloat(2.5)},
      {"UPDATE t SET c = null", Variant::Null()},
      {"UPDATE t SET c = TRUE", Variant::FromBoolean(true)},
      {"UPDATE t SET \"Col\"\"x\" = ''", Variant::FromString("")},
  };
  for (const auto& l : literals)
    EXPECT_EQ(std::get<UpdateColumn>(Parse(l.sql)).value, l.value) << l.sql;
  EXPECT_EQ(std::get<UpdateColumn>(Parse("UPDATE t SET \"Col\"\"x\" = ''")).column, "Col\"x");
}

TEST(LocalSql, CreateTableGivesOneFieldTypePerColumnType) {
  auto create = std::get<CreateTable>(Parse(
      "CREATE TABLE ARTIKLI(SIFRA INTEGER, KOS SMALLINT, NAZIV CHAR(30), AKTIVEN CHAR(01), "
      "CENA FLOAT, DATUM DATE, SLIKA BLOB, OPIS MEMO, URA TIME, VPIS TIMESTAMP, ZNESEK MONEY, "
      "TOCNO DECIMAL(15, 2), ST AUTOINC, OK BOOLEAN, KODA BYTES(8), D DOUBLE PRECISION, "
      "V VARCHAR(12), \"Z presledki\" NUMERIC(4), G GRAPHIC NULL)"));
  EXPECT_EQ(create.table, "ARTIKLI");
  const std::vector<ColumnDef> expected = {
      {"SIFRA", ftInteger, 0},  {"KOS", ftSmallint, 0},    {"NAZIV", ftString, 30},
      {"AKTIVEN", ftString, 1}, {"CENA", ftFloat, 0},      {"DATUM", ftDate, 0},
      {"SLIKA", ftBlob, 0},     {"OPIS", ftMemo, 0},       {"URA", ftTime, 0},
      {"VPIS", ftDateTime, 0},  {"ZNESEK", ftCurrency, 0}, {"TOCNO", ftBCD, 2},
      {"ST", ftAutoInc, 0},     {"OK", ftBoolean, 0},      {"KODA", ftBytes, 8},
      {"D", ftFloat, 0},        {"V", ftString, 12},       {"Z presledki", ftBCD, 0},
      {"G", ftGraphic, 0},
  };
  EXPECT_EQ(create.columns, expected);
  EXPECT_TRUE(create.primaryKey.empty());

  auto keyed = std::get<CreateTable>(
      Parse("create table \"Status\" (TableName char(80), No integer, primary key (TableName))"));
  EXPECT_EQ(keyed.primaryKey, std::vector<std::string>{"TableName"});
  // A key of several leading columns, as a Paradox table keeps one.
  auto twoColumns =
      std::get<CreateTable>(Parse("CREATE TABLE t (Alpha CHAR(10), Numerisch FLOAT, Opis CHAR(5), "
                                  "PRIMARY KEY (Alpha, Numerisch))"));
  EXPECT_EQ(twoColumns.primaryKey, (std::vector<std::string>{"Alpha", "Numerisch"}));
}

TEST(LocalSql, NamesWhatItDoesNotSupport) {
  struct Case {
    const char* sql;
    const char* message;
  } cases[] = {
      {"INSERT INTO t VALUES (1)", "Local SQL does not support INSERT statements"},
      {"SELECT * FROM t", "Local SQL supports only SELECT COUNT(*) FROM a table"},
      {"SELECT COUNT(*) FROM t WHERE a = 1", "Local SQL does not support WHERE"},
      {"DELETE FROM t WHERE a = 1", "Local SQL does not support WHERE"},
      {"UPDATE t SET a = 'x' WHERE b = 1", "Local SQL does not support WHERE"},
      {"UPDATE t SET a = 'x', b = 'y'", "Local SQL updates one column at a time"},
      {"UPDATE t SET a = b", "Local SQL sets a column only to a literal value, not to b"},
      {"CREATE INDEX i ON t (a)", "Local SQL does not support CREATE INDEX"},
      {"CREATE TABLE t (a NVARCHAR(10))",
       "Local SQL does not support the column type NVARCHAR (column a)"},
      {"CREATE TABLE t (a INTEGER NOT NULL)", "Local SQL does not support NOT NULL columns"},
      {"CREATE TABLE t (a INTEGER, A CHAR(2))", "Column A is defined twice"},
      {"CREATE TABLE t (a INTEGER, PRIMARY KEY (b))", "The primary key names an unknown column b"},
      {"CREATE TABLE t (a INTEGER, b INTEGER, PRIMARY KEY (a, c))",
       "The primary key names an unknown column c"},
      {"CREATE TABLE t (a CHAR)", "Expected '(' but found ')'"},
      {"DROP TABLE t; DROP TABLE u", "Unexpected ';' at the end of the statement"},
      {"DELETE FROM \"open", "Unterminated quoted name in SQL"},
      {"UPDATE t SET a = 'open", "Unterminated string in SQL"},
      {"DELETE FROM t # x", "Unexpected character '#' in SQL"},
      {"DELETE FROM \"\"", "Empty table name"},
      {"   ", "Empty SQL statement"},
  };
  for (const auto& c : cases) EXPECT_EQ(Failure(c.sql), c.message) << c.sql;
}

TEST(LocalSql, OutsideTextStaysANameOrAValue) {
  // Whatever a quoted name or a string holds comes out as that name or value; it never
  // becomes a second statement or a clause.
  EXPECT_EQ(std::get<DeleteAll>(Parse("DELETE FROM \"t\"\"; DROP TABLE u --\"")).table,
            "t\"; DROP TABLE u --");
  auto u = std::get<UpdateColumn>(Parse("UPDATE t SET c = ''' WHERE 1=1; --'"));
  EXPECT_EQ(u.value, Variant::FromString("' WHERE 1=1; --"));
}
