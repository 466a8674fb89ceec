#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Text.h"
#include "odbc/OCL.h"
#include "odbc/StmtFixture.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::StmtDriverTest;

// Row operations of a query statement against each driver, written back through generated
// statements as the window's data sets write them (both skip flags set).
class RowOpsTest : public StmtDriverTest {
 protected:
  // Executes `sql` on `q` with the generated-statement way chosen, and records every text
  // the row statements are built from.
  void Open(THstmt& q, const std::string& sql) {
    Use(q, sql);
    q.SetSkipByPosition(true);
    q.SetSkipByCursor(true);
    q.SetOnStatement([this](THstmt&, int operation, std::string& text) {
      statements.push_back(std::to_string(operation) + " " + text);
    });
    q.Execute();
  }
  // Rows of a query as "a|b|c" lines, NULL written as <null>.
  std::vector<std::string> Rows(const std::string& sql) {
    THstmt stmt;
    Use(stmt, sql);
    stmt.Execute();
    std::vector<std::string> rows;
    while (stmt.FetchNext()) {
      std::string row;
      for (int col = 1; col <= stmt.NumCols(); ++col) {
        if (col > 1) row += "|";
        row += stmt.ColNull(col) ? "<null>" : stmt.ColString(col);
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::vector<std::string> statements;
};

// A two-column key and no row identifier of the driver's own: the key comes from the primary
// key, the assigned values take the first markers and the key values the ones after them.
TEST_P(RowOpsTest, UpdatesByATwoColumnKeyWithTheKeyValuesAfterTheAssignedValues) {
  const std::string t =
      Table("k1 INTEGER, k2 VARCHAR(10), naziv VARCHAR(30), PRIMARY KEY (k1, k2)");
  Exec("INSERT INTO " + t + " VALUES (1, 'a', 'prvi')");
  Exec("INSERT INTO " + t + " VALUES (1, 'b', 'drugi')");
  Exec("INSERT INTO " + t + " VALUES (2, 'a', 'tretji')");
  THstmt q;
  Open(q, "SELECT k1, k2, naziv FROM " + t + " ORDER BY k1, k2");
  ASSERT_TRUE(q.FetchNext());
  ASSERT_TRUE(q.FetchNext());
  q.SetColString(3, "spremenjen");
  q.SetRowFlags(1, 1);
  q.UpdateRows();

  EXPECT_EQ(q.PrimaryCols(), "k1;k2;");
  EXPECT_EQ(statements, (std::vector<std::string>{"1 UPDATE " + t +
                                                  " SET k1 = ?, k2 = ?, naziv = ? WHERE k1 = ? "
                                                  "AND k2 = ?"}));
  EXPECT_EQ(Rows("SELECT k1, k2, naziv FROM " + t + " ORDER BY k1, k2"),
            (std::vector<std::string>{"1|a|prvi", "1|b|spremenjen", "2|a|tretji"}));

  // The prepared statement is executed again with the next row's values.
  ASSERT_TRUE(q.FetchNext());
  q.SetColString(3, "tudi");
  q.UpdateRows();
  EXPECT_EQ(statements.size(), 1u);
  EXPECT_EQ(Rows("SELECT naziv FROM " + t + " WHERE k1 = 2"), (std::vector<std::string>{"tudi"}));
}

// A column the query leaves out of an insert is left to the table's default; a NULL in row 1
// is sent as NULL, in inserts and updates alike.
TEST_P(RowOpsTest, SendsNullAsNullAndLeavesIgnoredColumnsOut) {
  const std::string t = Table(
      "id INTEGER PRIMARY KEY, naziv VARCHAR(20), opis VARCHAR(20) "
      "DEFAULT 'privzeto'");
  Exec("INSERT INTO " + t + " VALUES (1, 'ime', 'opis')");
  THstmt q;
  Open(q, "SELECT id, naziv, opis FROM " + t);
  ASSERT_TRUE(q.FetchNext());
  q.SetColNull(2, true);
  q.UpdateRows();
  EXPECT_EQ(Rows("SELECT id, naziv, opis FROM " + t), (std::vector<std::string>{"1|<null>|opis"}));

  q.SetColInteger(1, 2);
  q.SetColNull(2, true);
  q.SetColIgnore(3, true);
  q.UnprepareRowStatements();
  q.InsertRows();
  q.SetColInteger(1, 3);
  q.SetColString(2, "tretji");
  q.SetColIgnore(3, false);
  q.SetColNull(3, true);
  q.UnprepareRowStatements();
  q.InsertRows();
  EXPECT_EQ(Rows("SELECT id, naziv, opis FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|<null>|opis", "2|<null>|privzeto", "3|tretji|<null>"}));
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[1], "8 INSERT INTO " + t + " (id, naziv) VALUES (?, ?)");
  EXPECT_EQ(statements[2], "8 INSERT INTO " + t + " (id, naziv, opis) VALUES (?, ?, ?)");
}

TEST_P(RowOpsTest, PutsNamesWithBlanksOrDollarsInDoubleQuotes) {
  const std::string t = Table(
      "\"sifra artikla\" INTEGER PRIMARY KEY, \"cena$\" INTEGER, \"naziv podjetja\" "
      "VARCHAR(40)");
  Exec("INSERT INTO " + t + " VALUES (1, 10, 'Čebelarstvo Šumnik')");
  THstmt q;
  Open(q, "SELECT \"sifra artikla\", \"cena$\", \"naziv podjetja\" FROM " + t);
  ASSERT_TRUE(q.FetchNext());
  q.SetColInteger(2, 12);
  q.UpdateRows();
  q.SetColInteger(1, 2);
  q.SetColString(3, "Žiri");
  q.InsertRows();
  q.RefreshRows();
  q.DeleteRows();

  const std::string names = "\"sifra artikla\", \"cena$\", \"naziv podjetja\"";
  EXPECT_EQ(statements,
            (std::vector<std::string>{
                "1 UPDATE " + t +
                    " SET \"sifra artikla\" = ?, \"cena$\" = ?, \"naziv podjetja\" = ? WHERE "
                    "\"sifra artikla\" = ?",
                "8 INSERT INTO " + t + " (" + names + ") VALUES (?, ?, ?)",
                "4 SELECT " + names + " FROM " + t + " WHERE \"sifra artikla\" = ?",
                "2 DELETE FROM " + t + " WHERE \"sifra artikla\" = ?"}));
  EXPECT_EQ(Rows("SELECT \"sifra artikla\", \"cena$\", \"naziv podjetja\" FROM " + t),
            (std::vector<std::string>{"1|12|Čebelarstvo Šumnik"}));
}

// No row written, no text generated, no exception: the caller took the row over.
TEST_P(RowOpsTest, AConfirmationThatDeclinesSendsNothing) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20)");
  Exec("INSERT INTO " + t + " VALUES (1, 'ime')");
  THstmt q;
  Open(q, "SELECT id, naziv FROM " + t);
  ASSERT_TRUE(q.FetchNext());
  std::vector<std::string> asked;
  const auto decline = [&](THstmt& sender, const std::string& message) {
    EXPECT_EQ(&sender, &q);
    asked.push_back(message);
    return false;
  };
  q.SetOnInsert(decline);
  q.SetOnUpdate(decline);
  q.SetOnDelete(decline);
  q.SetOnRefresh(decline);
  q.SetColString(2, "drugo");
  EXPECT_NO_THROW(q.UpdateRows());
  q.SetColInteger(1, 2);
  EXPECT_NO_THROW(q.InsertRows());
  EXPECT_NO_THROW(q.DeleteRows());
  EXPECT_NO_THROW(q.RefreshRows());

  EXPECT_EQ(asked, (std::vector<std::string>{"Update row(s)?", "Insert row(s)?", "Delete row(s)?",
                                             "Refresh row(s)?"}));
  EXPECT_TRUE(statements.empty());
  EXPECT_EQ(q.ColString(2), "drugo");
  EXPECT_EQ(Rows("SELECT id, naziv FROM " + t), (std::vector<std::string>{"1|ime"}));
}

// By default only an update that matches no row reports it; every operation reports it once
// its member of NoRowsAffected is set.
TEST_P(RowOpsTest, ReportsNoDataFoundForOperationsThatAffectNoRow) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20)");
  // Inserts into the table are swallowed, so that an insert affects no row.
  if (IsPostgres())
    Exec("CREATE RULE " + t + "_skip AS ON INSERT TO " + t +
         " WHERE new.id > 100 DO INSTEAD "
         "NOTHING");
  else
    Exec("CREATE TRIGGER " + t + "_skip BEFORE INSERT ON " + t +
         " WHEN new.id > 100 BEGIN SELECT RAISE(IGNORE); END");
  Exec("INSERT INTO " + t + " VALUES (1, 'ime')");

  struct Case {
    const char* what;
    std::function<void(THstmt&)> operation;
    TNoRowsAffected reported;
    bool raises;
  };
  const auto insert = [](THstmt& q) {
    q.SetColInteger(1, 101);
    q.InsertRows();
  };
  const auto update = [](THstmt& q) { q.UpdateRows(); };
  const auto remove = [](THstmt& q) { q.DeleteRows(); };
  const auto refresh = [](THstmt& q) { q.RefreshRows(); };
  using enum TNoRowsAffectedItem;
  const Case cases[] = {
      {"update, default", update, {nrByUpdate}, true},
      {"insert, default", insert, {nrByUpdate}, false},
      {"delete, default", remove, {nrByUpdate}, false},
      {"refresh, default", refresh, {nrByUpdate}, false},
      {"update, not reported", update, {}, false},
      {"insert, reported", insert, {nrByInsert}, true},
      {"delete, reported", remove, {nrByDelete}, true},
      {"refresh, reported", refresh, {nrByRefresh}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    THstmt q;
    Open(q, "SELECT id, naziv FROM " + t);
    ASSERT_TRUE(q.FetchNext());
    q.SetNoRowsAffected(c.reported);
    // The row goes away after it was read.
    Exec("DELETE FROM " + t);
    try {
      c.operation(q);
      EXPECT_FALSE(c.raises);
    } catch (const EODBC& e) {
      EXPECT_TRUE(c.raises) << e.what();
      EXPECT_STREQ(e.what(), "No Data Found");
      EXPECT_EQ(e.RetCode(), SQL_NO_DATA);
      EXPECT_EQ(e.Source(), &q);
    }
    Exec("INSERT INTO " + t + " VALUES (1, 'ime')");
  }
  EXPECT_EQ(Rows("SELECT id FROM " + t), (std::vector<std::string>{"1"}));
}

TEST_P(RowOpsTest, RefreshReadsTheRowAgainIntoRowOne) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20), opis VARCHAR(20)");
  Exec("INSERT INTO " + t + " VALUES (1, 'staro', NULL)");
  THstmt q;
  Open(q, "SELECT id, naziv, opis FROM " + t);
  ASSERT_TRUE(q.FetchNext());
  Exec("UPDATE " + t + " SET naziv = 'novo', opis = 'dodano' WHERE id = 1");
  q.RefreshRows();
  EXPECT_EQ(q.ColString(2), "novo");
  EXPECT_EQ(q.ColLength(2), 4);
  EXPECT_EQ(q.ColString(3), "dodano");
  EXPECT_FALSE(q.ColNull(3));
}

// The handler's text is the one prepared, and it stays for the rows after.
TEST_P(RowOpsTest, TheStatementHandlerMayReplaceTheText) {
  const std::string t = Table("id INTEGER, naziv VARCHAR(20)");
  const std::string other = Table("id INTEGER, naziv VARCHAR(20)");
  THstmt q;
  Open(q, "SELECT id, naziv FROM " + t);
  q.SetOnStatement([&](THstmt&, int operation, std::string& text) {
    statements.push_back(std::to_string(operation) + " " + text);
    text = "INSERT INTO " + other + " (id, naziv) VALUES (?, ?)";
  });
  q.BindCols();
  for (int id = 1; id <= 2; ++id) {
    q.SetColInteger(1, id);
    q.SetColString(2, "vrstica " + std::to_string(id));
    q.InsertRows();
  }
  EXPECT_EQ(statements.size(), 1u);
  EXPECT_TRUE(Rows("SELECT id FROM " + t).empty());
  EXPECT_EQ(Rows("SELECT id, naziv FROM " + other + " ORDER BY id"),
            (std::vector<std::string>{"1|vrstica 1", "2|vrstica 2"}));
}

// Names as the database reports them reach the generated texts as identifiers: a column
// literally named "v" (quotes included) beside a column v, in a table whose name holds a blank
// and a double quote, is written as itself and never as the other column.
TEST_P(RowOpsTest, NamesFromTheDatabaseAreQuotedAsIdentifiers) {
  const std::string base = test::UniqueName("st");
  const std::string raw = base + " \"q\"";
  const std::string table = "\"" + base + " \"\"q\"\"\"";
  Exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v INTEGER, \"\"\"v\"\"\" INTEGER)");
  DropAfterwards(table);
  Exec("INSERT INTO " + table + " VALUES (1, 10, 20)");
  const std::string select = "SELECT id, v, \"\"\"v\"\"\" FROM " + table;

  for (const bool target : {true, false}) {
    SCOPED_TRACE(target ? "TargetTable" : "table named by the driver");
    statements.clear();
    THstmt q;
    if (target) q.SetTargetTable(raw);
    Open(q, select + " ORDER BY id");
    ASSERT_TRUE(q.FetchNext());
    EXPECT_EQ(q.ColNames().Strings(2), "\"v\"");
    q.SetColInteger(2, target ? 11 : 12);
    q.SetColInteger(3, target ? 21 : 22);
    q.UpdateRows();
    q.SetColInteger(1, 2);
    q.InsertRows();
    q.RefreshRows();
    q.DeleteRows();
    const std::string names = "id, v, \"\"\"v\"\"\"";
    EXPECT_EQ(statements,
              (std::vector<std::string>{
                  "1 UPDATE " + table + " SET " + "id = ?, v = ?, \"\"\"v\"\"\" = ? WHERE id = ?",
                  "8 INSERT INTO " + table + " (" + names + ") VALUES (?, ?, ?)",
                  "4 SELECT " + names + " FROM " + table + " WHERE id = ?",
                  "2 DELETE FROM " + table + " WHERE id = ?"}));
    EXPECT_EQ(Rows(select), (std::vector<std::string>{target ? "1|11|21" : "1|12|22"}));
  }
}

TEST_P(RowOpsTest, FindsTheTargetTable) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20)");
  THstmt q;
  Open(q, "SELECT id, naziv FROM " + t);
  EXPECT_EQ(q.TableName(), t);
  q.SetTargetTable("  drugje  ");
  EXPECT_EQ(q.TableName(), "drugje");

  // Column 1 is an expression, for which the driver names no table: the word after FROM.
  THstmt expression;
  Open(expression, "SELECT id + 0 AS x, naziv\nFROM\n" + t + " WHERE id > 0");
  EXPECT_EQ(expression.TableName(), t);

  THstmt none;
  Open(none, "SELECT 1");
  try {
    none.TableName();
    FAIL() << "no exception";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Unable to determine table name:  set TargetTable property.");
  }
}

TEST_P(RowOpsTest, NamesTheKeyOrWhatIsMissingOfIt) {
  const std::string keyed =
      Table("k1 INTEGER, k2 INTEGER, naziv VARCHAR(20), PRIMARY KEY (k1, k2)");
  const std::string single = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20)");
  const std::string keyless = Table("a INTEGER, b VARCHAR(20)");
  Exec("INSERT INTO " + keyed + " VALUES (1, 1, 'x')");
  Exec("INSERT INTO " + keyless + " VALUES (1, 'x')");

  THstmt bySingle;
  Open(bySingle, "SELECT naziv, id FROM " + single);
  EXPECT_EQ(bySingle.PrimaryCols(), "id;");

  // The caller's own key wins over the driver's.
  THstmt marked;
  Open(marked, "SELECT k1, k2, naziv FROM " + keyed);
  marked.BindCols();
  marked.SetColPrimary(3, true);
  EXPECT_EQ(marked.PrimaryCols(), "naziv;");

  THstmt partial;
  Open(partial, "SELECT k2, naziv FROM " + keyed);
  ASSERT_TRUE(partial.FetchNext());
  try {
    partial.UpdateRows();
    FAIL() << "no exception";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Identifier k1 not found in result set.");
  }

  THstmt noKey;
  Open(noKey, "SELECT a, b FROM " + keyless);
  ASSERT_TRUE(noKey.FetchNext());
  EXPECT_EQ(noKey.PrimaryCols(), "");
  try {
    noKey.DeleteRows();
    FAIL() << "no exception";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Unable to determine primary columns:  set PrimaryCols property.");
  }
  EXPECT_EQ(Rows("SELECT a FROM " + keyless), (std::vector<std::string>{"1"}));
}

// Nothing taken for an insert: the empty statement goes to the driver, whose error comes out.
TEST_P(RowOpsTest, AnInsertWithEveryColumnIgnoredRaisesTheDriversError) {
  const std::string t = Table("id INTEGER, naziv VARCHAR(20)");
  THstmt q;
  Open(q, "SELECT id, naziv FROM " + t);
  q.BindCols();
  q.SetColIgnore(1, true);
  q.SetColIgnore(2, true);
  EXPECT_THROW(q.InsertRows(), EODBC);
  EXPECT_TRUE(statements.empty());
  EXPECT_TRUE(Rows("SELECT id FROM " + t).empty());
}

// Long values go out as long parameters, bound anew for every row.
TEST_P(RowOpsTest, WritesLongValues) {
  const std::string t =
      Table(IsPostgres() ? "id INTEGER PRIMARY KEY, opis TEXT, slika BYTEA"
                         : "id INTEGER PRIMARY KEY, opis TEXT, slika LONGVARBINARY");
  THstmt q;
  Open(q, "SELECT id, opis, slika FROM " + t);
  q.BindCols();
  ASSERT_TRUE(q.ColIsBlob(3));
  const std::string text(70000, 'x');
  const Bytes bytes = {0, 1, 2, 255, 0, 7};
  for (int id = 1; id <= 2; ++id) {
    q.SetColInteger(1, id);
    q.SetColString(2, id == 1 ? text : "kratko");
    q.SetColMemory(3, bytes);
    q.InsertRows();
  }
  EXPECT_EQ(Rows("SELECT id, LENGTH(opis) FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|70000", "2|6"}));
  THstmt check;
  Use(check, "SELECT slika FROM " + t + " WHERE id = 2");
  check.Execute();
  ASSERT_TRUE(check.FetchNext());
  ASSERT_NE(check.ColMemory(1), nullptr);
  EXPECT_EQ(check.ColMemory(1)->ToBytes(), bytes);
}

// With deferred long values, what the caller writes into a long column before the fetched
// value was read is what is read back and what the update sends.
TEST_P(RowOpsTest, ALongValueWrittenBeforeItWasReadIsKept) {
  const std::string t = Table("id INTEGER PRIMARY KEY, opis TEXT");
  struct Case {
    const char* name;
    std::function<void(THstmt&)> write;
    const char* stored;  // as Rows shows it
  };
  const std::string memory = "iz spomina " + test::kSlovenian;
  const std::vector<Case> cases = {
      {"text", [](THstmt& q) { q.SetColString(2, "novo besedilo"); }, "novo besedilo"},
      {"memory", [&](THstmt& q) { q.SetColMemory(2, memory.data(), memory.size()); },
       memory.c_str()},
      {"null", [](THstmt& q) { q.SetColNull(2, true); }, "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("DELETE FROM " + t);
    Exec("INSERT INTO " + t + " VALUES (1, 'staro besedilo')");
    THstmt q;
    q.SetBlobDeferral(true);
    Open(q, "SELECT id, opis FROM " + t);
    ASSERT_TRUE(q.FetchNext());
    ASSERT_TRUE(q.ColIsBlob(2));
    c.write(q);
    const std::string read = q.ColNull(2) ? "<null>" : q.ColString(2);
    EXPECT_EQ(read, c.stored);
    ASSERT_NE(q.ColMemory(2), nullptr);
    EXPECT_EQ(q.ColNull(2) ? "<null>" : q.ColMemory(2)->TextUpToZero(), c.stored);
    q.UpdateRows();
    EXPECT_EQ(Rows("SELECT id, opis FROM " + t),
              (std::vector<std::string>{"1|" + std::string(c.stored)}));
  }
}

// A deferred long value nobody read or wrote is still the row's value: an update of the other
// columns sends it as it is stored, not as NULL.
TEST_P(RowOpsTest, AnUnreadLongValueSurvivesAnUpdate) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20), opis TEXT");
  const std::string stored = std::string(50000, 'd') + test::kSlovenian;
  Exec("INSERT INTO " + t + " VALUES (1, 'staro', '" + stored + "')");
  THstmt q;
  q.SetBlobDeferral(true);
  Open(q, "SELECT id, naziv, opis FROM " + t);
  ASSERT_TRUE(q.FetchNext());
  ASSERT_TRUE(q.ColIsBlob(3));
  q.SetColString(2, "novo");
  q.UpdateRows();
  EXPECT_EQ(Rows("SELECT naziv, opis FROM " + t), (std::vector<std::string>{"novo|" + stored}));
}

// Through the cursor: a scrollable cursor whose driver can position on a row writes it with
// SQLSetPos and adds rows with SQLBulkOperations; no statement text is generated.
TEST_P(RowOpsTest, WritesThroughTheCursorWhereItCan) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20)");
  for (int id = 1; id <= 3; ++id)
    Exec("INSERT INTO " + t + " VALUES (" + std::to_string(id) + ", 'ime " + std::to_string(id) +
         "')");
  THstmt q;
  Use(q, "SELECT id, naziv FROM " + t + " ORDER BY id");
  q.SetOnStatement([this](THstmt&, int, std::string& text) { statements.push_back(text); });
  q.SetCursorType(IsPostgres() ? SQL_CURSOR_KEYSET_DRIVEN : SQL_CURSOR_STATIC);
  q.SetConcurrencyType(IsPostgres() ? SQL_CONCUR_ROWVER : SQL_CONCUR_LOCK);
  q.SetRowSetSize(3);
  q.Execute();
  const std::uint32_t needed = SQL_CA1_POS_UPDATE | SQL_CA1_POS_DELETE | SQL_CA1_POS_REFRESH;
  ASSERT_EQ(q.CursorAttributes() & needed, needed);
  ASSERT_TRUE(q.FetchNext());
  ASSERT_EQ(q.NumRowsFetched(), 3u);

  // Only the flagged row of the rowset is written, from its own cells.
  q.SetCellString(2, 2, "spremenjen");
  q.SetRowFlags(2, 1);
  q.UpdateRows();
  q.SetRowFlags(3, 2);
  q.DeleteRows();
  EXPECT_TRUE(statements.empty());
  EXPECT_EQ(Rows("SELECT id, naziv FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|ime 1", "2|spremenjen"}));

  // What a cursor refresh brings back is the driver's affair (neither driver here re-reads a
  // row changed by another statement); it goes through the cursor all the same.
  q.SetRowFlags(1, 4);
  EXPECT_NO_THROW(q.RefreshRows());
  EXPECT_TRUE(statements.empty());
}

TEST_P(RowOpsTest, AddsThroughTheCursorWhereItCan) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20)");
  Exec("INSERT INTO " + t + " VALUES (1, 'ime')");
  THstmt q;
  Use(q, "SELECT id, naziv FROM " + t);
  q.SetOnStatement([this](THstmt&, int, std::string& text) { statements.push_back(text); });
  q.SetCursorType(IsPostgres() ? SQL_CURSOR_KEYSET_DRIVEN : SQL_CURSOR_STATIC);
  q.SetConcurrencyType(IsPostgres() ? SQL_CONCUR_ROWVER : SQL_CONCUR_LOCK);
  q.Execute();
  ASSERT_NE(q.CursorAttributes() & SQL_CA1_BULK_ADD, 0u);
  ASSERT_TRUE(q.FetchNext());
  q.SetColInteger(1, 2);
  q.SetColString(2, "dodan");
  q.InsertRows();
  EXPECT_TRUE(statements.empty());
  EXPECT_EQ(Rows("SELECT id, naziv FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|ime", "2|dodan"}));
  // With SkipByPosition the same row goes out as a generated INSERT.
  q.SetSkipByPosition(true);
  q.SetColInteger(1, 3);
  q.InsertRows();
  EXPECT_EQ(statements,
            (std::vector<std::string>{"INSERT INTO " + t + " (id, naziv) VALUES (?, ?)"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM " + t), (std::vector<std::string>{"3"}));
}

INSTANTIATE_TEST_SUITE_P(EachDriver, RowOpsTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

class RowOpsServerTest : public RowOpsTest {};

// Long columns are bound for the cursor operation only. (The SQLite driver writes a column
// that was not bound at the fetch as empty, so this holds for PostgreSQL alone.)
TEST_P(RowOpsServerTest, WritesLongValuesThroughTheCursor) {
  const std::string t = Table("id INTEGER PRIMARY KEY, opis TEXT");
  Exec("INSERT INTO " + t + " VALUES (1, 'kratko')");
  THstmt q;
  Use(q, "SELECT id, opis FROM " + t);
  q.SetCursorType(SQL_CURSOR_KEYSET_DRIVEN);
  q.SetConcurrencyType(SQL_CONCUR_ROWVER);
  q.SetBlobSize(4096);
  q.Execute();
  ASSERT_TRUE(q.FetchNext());
  ASSERT_TRUE(q.ColIsBlob(2));
  q.SetColString(2, std::string(40000, 'y'));
  q.UpdateRows();
  q.SetColInteger(1, 2);
  q.SetColString(2, "dodan " + std::string(5000, 'z'));
  q.InsertRows();
  EXPECT_EQ(Rows("SELECT id, LENGTH(opis) FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|40000", "2|5006"}));
  // The long column is no longer bound to the cursor, and its length is a length again.
  EXPECT_EQ(q.ColLength(2), 5006);
}

// The PostgreSQL driver calls a computed column read-only: an update leaves it out, and so
// does an insert from the same buffers afterwards.
TEST_P(RowOpsServerTest, LeavesReadOnlyColumnsOutOfUpdatesAndLaterInserts) {
  const std::string t = Table("id INTEGER PRIMARY KEY, naziv VARCHAR(20)");
  Exec("INSERT INTO " + t + " VALUES (1, 'ime')");
  THstmt q;
  Open(q, "SELECT id, naziv, id * 2 AS dvojno FROM " + t);
  ASSERT_TRUE(q.FetchNext());
  q.SetColString(2, "novo");
  q.UpdateRows();
  EXPECT_TRUE(q.CellIgnore(3, 1));
  q.SetColInteger(1, 2);
  q.InsertRows();
  EXPECT_EQ(statements,
            (std::vector<std::string>{"1 UPDATE " + t + " SET id = ?, naziv = ? WHERE id = ?",
                                      "8 INSERT INTO " + t + " (id, naziv) VALUES (?, ?)"}));
  EXPECT_EQ(Rows("SELECT id, naziv FROM " + t + " ORDER BY id"),
            (std::vector<std::string>{"1|novo", "2|novo"}));
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, RowOpsServerTest,
                         ::testing::Values(test::FindRealDriver("PostgreSQL")),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
