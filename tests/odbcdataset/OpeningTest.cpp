/*
 * Checks, against each real driver, how a data set gets its statement and opens: the SELECT built
 * from a table name, which of SQL and table name decides, reading a source to its end, an empty
 * table, reopening a prepared statement, switches that close an open data set, and the concurrency
 * that Cached and Editable settle. Sources and destinations come from the fixture, so each case is
 * opened the way the transfer opens it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

class OpeningTest : public DataSetDriverTest {};

TEST_P(OpeningTest, TableNamesOpenWithTheIdentifierRule) {
  const std::string plain = Table("id INTEGER, name VARCHAR(20)");
  Exec("INSERT INTO " + plain + " VALUES (1, 'ena')");
  // A name with a blank must be quoted in the CREATE; the data set is expected to quote it itself
  // when opened by table name alone.
  const std::string blank = test::UniqueName("od x");
  Exec("CREATE TABLE \"" + blank + "\" (id INTEGER)");
  Exec("INSERT INTO \"" + blank + "\" VALUES (7)");
  // The schema prefix depends on the driver: public for PostgreSQL, main for SQLite.
  const std::string schema = IsPostgres() ? "public." : "main.";

  struct Case {
    std::string tableName;
    std::string text;
    std::string firstValue;
  };
  // Each case pairs a table name with the SELECT the data set must build: a plain name as given, a
  // name with a blank in double quotes, and a schema-qualified or aliased name passed through
  // unchanged.
  const std::vector<Case> cases = {
      {plain, "SELECT * FROM " + plain, "1"},
      {blank, "SELECT * FROM \"" + blank + "\"", "7"},
      {schema + plain, "SELECT * FROM " + schema + plain, "1"},
      {plain + " AS o", "SELECT * FROM " + plain + " AS o", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tableName);
    auto ds = Source(c.tableName);
    ds->Open();
    EXPECT_EQ(ds->Statement().SQL(), c.text);
    ASSERT_FALSE(ds->Eof());
    EXPECT_EQ(ds->Fields(0).AsString(), c.firstValue);
  }
  // This table was made by Exec, not by Table, and is dropped at the end of the test.
  Exec("DROP TABLE \"" + blank + "\"");
}

TEST_P(OpeningTest, TheLastOfSqlAndTableNameDecidesAndNothingSetRefusesToOpen) {
  const std::string a = Table("v INTEGER");
  const std::string b = Table("v INTEGER");
  Exec("INSERT INTO " + a + " VALUES (1)");
  Exec("INSERT INTO " + b + " VALUES (2)");

  TwwOEDataSet ds;
  ds.SetHdbc(&dbc);
  ds.SetCached(false);
  // With no SQL, table name or stored procedure set, Open throws EQuarnelix and the data set stays
  // inactive.
  try {
    ds.Open();
    FAIL() << "opened with nothing set";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "SQL-, Table- or StoredProc-Property must be set.");
  }
  EXPECT_FALSE(ds.Active());

  ds.SetSQL("SELECT v FROM " + a);
  // The table name set after the SQL replaces it, so the data set reads b and shows 2.
  ds.SetTableName(b);
  ds.Open();
  EXPECT_EQ(ds.Fields(0).AsInteger(), 2);

  // Setting SQL again closes the open data set and clears TableName, so the next Open reads a and
  // shows 1.
  ds.SetSQL("SELECT v FROM " + a);
  EXPECT_FALSE(ds.Active()) << "a new text closes the data set";
  EXPECT_EQ(ds.TableName(), "");
  ds.Open();
  EXPECT_EQ(ds.Fields(0).AsInteger(), 1);
}

TEST_P(OpeningTest, ASourceReadsEveryRecordForwardAndStopsAtTheEnd) {
  const std::string t = Table("id INTEGER, name VARCHAR(20), note VARCHAR(10)");
  Exec("INSERT INTO " + t + " VALUES (1, 'ena', NULL)");
  Exec("INSERT INTO " + t + " VALUES (2, 'dve', 'x')");
  Exec("INSERT INTO " + t + " VALUES (3, 'tri', '')");
  auto ds = Source(t);
  ds->Open();
  ASSERT_EQ(ds->FieldCount(), 3);
  EXPECT_EQ(ds->Fields(1).FieldName(), "name");
  EXPECT_EQ(ds->Fields(1).DataType(), ftString);
  EXPECT_EQ(ds->Fields(1).Size(), 20);
  // A source reads without ORDER BY, so rows are sorted before comparing; the empty note reads as
  // an empty string, not <null>.
  std::vector<std::string> rows = Records(*ds);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"1|ena|<null>", "2|dve|x", "3|tri|"}));
  EXPECT_TRUE(ds->Eof());
  // Next past the end leaves Eof set and does not throw.
  ds->Next();
  EXPECT_TRUE(ds->Eof());
}

TEST_P(OpeningTest, AnEmptyTableIsAtItsEndAtOnce) {
  const std::string t = Table("id INTEGER");
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "not cached");
    auto ds = cached ? Destination(t) : Source(t);
    ds->Open();
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->IsEmpty());
    // A cached data set on an empty table has fetched all at once, and its cache position reads 1.
    if (cached) {
      EXPECT_TRUE(ds->AllFetched());
      EXPECT_EQ(ds->CachePosition(), 1);
    }
  }
}

TEST_P(OpeningTest, ReopeningRunsThePreparedStatementAgainAndSeesNewRows) {
  const std::string t = Table("id INTEGER");
  Exec("INSERT INTO " + t + " VALUES (1)");
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "not cached");
    auto ds = cached ? Destination(t) : Source(t);
    ds->Open();
    // Open prepares the statement and Close keeps it prepared, so the next Open executes it again
    // and counts the row inserted between.
    EXPECT_TRUE(ds->Prepared());
    const int before = static_cast<int>(Records(*ds).size());
    ds->Close();
    EXPECT_TRUE(ds->Prepared()) << "closing keeps the statement prepared";
    Exec("INSERT INTO " + t + " VALUES (" + std::to_string(before + 1) + ")");
    ds->Open();
    EXPECT_EQ(static_cast<int>(Records(*ds).size()), before + 1);
  }
}

TEST_P(OpeningTest, SwitchesThatChangeTheCursorCloseAnOpenDataSet) {
  const std::string t = Table("id INTEGER");
  auto ds = Destination(t);
  ds->Open();
  // Turning off SkipByPosition closes the data set, unprepares it and turns Cached off, since a
  // cache needs both skip flags.
  ds->hStmt().SetSkipByPosition(false);
  EXPECT_FALSE(ds->Cached()) << "a cache needs both skip flags";
  EXPECT_FALSE(ds->Active());
  EXPECT_FALSE(ds->Prepared());

  ds->Open();
  // A row set size of 10 makes the data set cached again and closes it.
  ds->hStmt().SetRowSetSize(10);
  EXPECT_TRUE(ds->Cached()) << "a row set of several rows is walked from the cache";
  EXPECT_FALSE(ds->Active());

  ds->Open();
  // SetCached(false) closes the data set and sets the row set size back to 1.
  ds->SetCached(false);
  EXPECT_FALSE(ds->Active());
  EXPECT_EQ(ds->hStmt().RowSetSize(), 1u);

  ds->Open();
  // Disconnecting the connection closes the data set and leaves its statement unprepared.
  dbc.Disconnect();
  EXPECT_FALSE(ds->Active()) << "a disconnected statement closes its data set";
  EXPECT_FALSE(ds->Prepared());
}

TEST_P(OpeningTest, CachedAndEditableSettleTheConcurrency) {
  TwwOEDataSet ds;
  ds.SetHdbc(&dbc);
  // Cached and editable together leave the statement read-only; uncached, with both skip flags
  // off, SetEditable raises the concurrency to SQL_CONCUR_VALUES.
  ds.SetCached(true);
  ds.SetEditable(true);
  EXPECT_EQ(ds.hStmt().ConcurrencyType(), static_cast<std::uint32_t>(SQL_CONCUR_READ_ONLY));

  TwwOEDataSet other;
  other.SetHdbc(&dbc);
  other.SetCached(false);
  other.hStmt().SetConcurrencyType(SQL_CONCUR_READ_ONLY);
  other.hStmt().SetSkipByPosition(false);
  other.hStmt().SetSkipByCursor(false);
  other.SetEditable(true);
  EXPECT_EQ(other.hStmt().ConcurrencyType(), static_cast<std::uint32_t>(SQL_CONCUR_VALUES));
}

INSTANTIATE_TEST_SUITE_P(EachDriver, OpeningTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
