/*
 * Checks on each real driver that data sets show and send what the database holds. It covers
 * binary objects from empty to 5 MiB, read with the row or deferred, cached or not; text longer
 * than its described column; an empty value kept apart from NULL; edits that keep unread or
 * refused values as the row holds them; case-insensitive search over non-ASCII letters; and a
 * table name with a colon. Rows are written through InsertBinary or plain SQL, then read back
 * through TOEQuery or the fixture's Rows and Scalar.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Text.h"
#include "odbc/ParamValue.h"
#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

// What the data set shows and sends is what the database holds: never a refused value, an
// unread one, or one cut or padded on the way.
class ValueTruthTest : public DataSetDriverTest {
 protected:
  // Inserts (id, value) through a parameter, as binary data of any size.
  void InsertBinary(const std::string& table, int id, const Bytes& value) {
    THstmt stmt;
    // The id is put into the SQL text and only the value is a parameter, so a single bind covers
    // every size, including 0 and 5 MiB.
    Use(stmt, "INSERT INTO " + table + " (id, b) VALUES (" + std::to_string(id) + ", ?)");
    stmt.Prepare();
    TParamValue param;
    param.Set(Variant::FromBytes(value), SQL_VARBINARY);
    stmt.BindValue(1, param);
    stmt.Execute();
  }

  // Each driver gets a column type for variable binary data of any length.
  std::string BinaryType() const { return IsPostgres() ? "BYTEA" : "BLOB"; }
};

// The pattern repeats every 251 bytes, since 31 and 251 share no factor, so it never lines up with
// 256-byte boundaries. A piece that is lost or repeated shows as a mismatch. Byte 0 is 7 and byte
// 1 is 38.
Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + 7) % 251);
  return bytes;
}

TEST_P(ValueTruthTest, DeferredLargeObjectsReadAsTheirValuesOfEverySize) {
  if (!IsPostgres())
    GTEST_SKIP() << "SQLite's driver describes a BLOB as BINARY(255): it is no long column, "
                    "and nothing of it is deferred";
  const std::string t = Table("id INTEGER, b " + BinaryType());
  const std::vector<std::size_t> sizes = {0, 1, 64 * 1024, 5 * 1024 * 1024};
  for (std::size_t i = 0; i < sizes.size(); ++i)
    InsertBinary(t, static_cast<int>(i), Pattern(sizes[i]));
  Exec("INSERT INTO " + t + " VALUES (9, NULL)");
  TOEQuery query;
  TOEQuery* ds = &query;
  ds->SetHdbc(&dbc);
  ds->SetCached(false);
  ds->SetSQL("SELECT id, b FROM " + t + " ORDER BY id");
  // With blobs not cached, b is deferred and fetched only when its value is asked for.
  ds->SetCacheBlobs(false);
  ds->Open();
  // Ids 0 to 3 are inserted from the size indexes, so row i carries sizes[i], and the index and
  // the cursor advance together.
  for (std::size_t i = 0; i < sizes.size(); ++i, ds->Next()) {
    SCOPED_TRACE(std::to_string(sizes[i]) + " bytes");
    ASSERT_FALSE(ds->Eof());
    TField& b = ds->FieldByName("b");
    EXPECT_FALSE(b.IsNull());
    // Reading through AsVariant is the step that has to fetch the deferred value.
    const Bytes value = b.AsVariant().ToBytes();
    EXPECT_EQ(value.size(), sizes[i]);
    EXPECT_TRUE(value == Pattern(sizes[i]));
  }
  ASSERT_FALSE(ds->Eof());
  EXPECT_TRUE(ds->FieldByName("b").IsNull()) << "a NULL stays NULL";
}

TEST_P(ValueTruthTest, AnUnreadDeferredValueIsCopiedWhole) {
  if (!IsPostgres())
    GTEST_SKIP() << "SQLite's driver describes a BLOB as BINARY(255): it is no long column, "
                    "and nothing of it is deferred";
  const std::string from = Table("id INTEGER, b " + BinaryType());
  const std::string to = Table("id INTEGER, b " + BinaryType());
  const Bytes value = Pattern(100000);
  InsertBinary(from, 1, value);
  auto source = Source(from);
  source->SetCacheBlobs(false);
  source->Open();
  auto destination = Destination(to);
  destination->Open();
  destination->Append();
  // The source's b is never read before this copy, so AsVariant here is its first read and must
  // bring all 100000 bytes, not a piece or a null.
  for (int i = 0; i < source->FieldCount(); ++i)
    destination->FieldByName(source->Fields(i).FieldName())
        .SetAsVariant(source->Fields(i).AsVariant());
  destination->Post();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + to + " WHERE b IS NOT NULL"), "1");
  // Length is checked in SQL on the target, independent of how the data set reads it back.
  EXPECT_EQ(Scalar("SELECT length(b) FROM " + to), "100000");
}

TEST_P(ValueTruthTest, AnEditKeepsAnUnreadDeferredValue) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite's driver fetches no row by bookmark: no edit in place";
  const std::string t = Table("id INTEGER PRIMARY KEY, n INTEGER, b " + BinaryType());
  InsertBinary(t, 1, Pattern(70000));
  auto ds = Source(t);
  ds->SetEditable(true);
  ds->SetCacheBlobs(false);
  ds->Open();
  // Only n changes. On Post, the unread b must still be 70000 bytes in the table.
  ds->Edit();
  ds->FieldByName("n").SetAsInteger(7);
  ds->Post();
  EXPECT_EQ(Rows("SELECT n, length(b) FROM " + t), (std::vector<std::string>{"7|70000"}));
}

TEST_P(ValueTruthTest, ARefusedEditCancelledShowsTheRowAsItIs) {
  const std::string t = Table("id INTEGER PRIMARY KEY, name VARCHAR(10) NOT NULL");
  Exec("INSERT INTO " + t + " VALUES (1, 'ena')");
  auto ds = Source(t);
  ds->SetEditable(true);
  ds->Open();
  TField& name = ds->FieldByName("name");
  ds->Edit();
  name.Clear();
  // The NOT NULL column makes the database refuse the cleared value, and the refusal surfaces as
  // EODBC.
  EXPECT_THROW(ds->Post(), EODBC);
  // Cancel must bring back the buffer as the row holds it, so the cleared name reads "ena" again.
  ds->Cancel();
  EXPECT_FALSE(name.IsNull());
  EXPECT_EQ(name.AsString(), "ena");
  // The checks above have already run on every driver; the skip ends only the edits in place that
  // follow.
  if (!IsPostgres())
    GTEST_SKIP() << "SQLite's driver fetches no row by bookmark (\"Fetch type out of range\"): "
                    "an uncached set cannot post an edit in place";
  // Posting the row unchanged sends what it holds, not the refused value.
  ds->Edit();
  ds->Post();
  EXPECT_EQ(Rows("SELECT id, name FROM " + t), (std::vector<std::string>{"1|ena"}));
  ds->Edit();
  name.SetAsString("dva");
  ds->Post();
  EXPECT_EQ(name.AsString(), "dva");
  EXPECT_EQ(Rows("SELECT id, name FROM " + t), (std::vector<std::string>{"1|dva"}));
}

TEST_P(ValueTruthTest, ABinaryValueIsNotPadded) {
  const std::string t = Table("id INTEGER, b " + BinaryType());
  InsertBinary(t, 1, {});
  InsertBinary(t, 2, Pattern(3));
  TOEQuery ds;
  ds.SetHdbc(&dbc);
  ds.SetCached(false);
  ds.SetSQL("SELECT id, b FROM " + t + " ORDER BY id");
  ds.Open();
  // Row 1, the empty value, comes first, and its length must be exactly 0, not padded to any
  // column size.
  EXPECT_EQ(ds.FieldByName("b").AsVariant().ToBytes().size(), 0u);
  ds.Next();
  EXPECT_TRUE(ds.FieldByName("b").AsVariant().ToBytes() == Pattern(3));
}

TEST_P(ValueTruthTest, ABinaryValueIsReadWholeWhateverSizeTheDriverGivesItsColumn) {
  // SQLite's driver describes every BLOB as BINARY(255); a value longer than that was cut to
  // 255 bytes without a word.
  const std::string t = Table("id INTEGER, b " + BinaryType());
  // 255 is the size SQLite's driver describes and 256 is one byte past it; the larger sizes run
  // well beyond any single piece.
  std::vector<std::size_t> sizes = {0, 255, 256, 64 * 1024, 5 * 1024 * 1024};
  for (std::size_t i = 0; i < sizes.size(); ++i)
    InsertBinary(t, static_cast<int>(i), Pattern(sizes[i]));
  for (const bool cached : {false, true}) {
    // SQLite's driver fetches no row by bookmark, which a deferred read of an uncached set
    // needs ("Fetch type out of range"): there its large objects are read with the row.
    for (const bool cacheBlobs : {false, true}) {
      // On SQLite only the blobs-cached runs happen, in both the cached and the uncached set.
      if (!IsPostgres() && !cacheBlobs) continue;
      SCOPED_TRACE(std::string(cached ? "cached" : "uncached") +
                   (cacheBlobs ? ", blobs cached" : ", blobs deferred"));
      TOEQuery ds;
      ds.SetHdbc(&dbc);
      ds.SetCached(cached);
      ds.SetCacheBlobs(cacheBlobs);
      ds.SetSQL("SELECT id, b FROM " + t + " ORDER BY id");
      ds.Open();
      for (std::size_t i = 0; i < sizes.size(); ++i, ds.Next()) {
        SCOPED_TRACE(std::to_string(sizes[i]) + " bytes");
        ASSERT_FALSE(ds.Eof());
        TField& b = ds.FieldByName("b");
        EXPECT_FALSE(b.IsNull());
        const Bytes value = b.AsVariant().ToBytes();
        EXPECT_EQ(value.size(), sizes[i]);
        EXPECT_TRUE(value == Pattern(sizes[i]));
      }
      // All five rows were read, and no extra row follows.
      EXPECT_TRUE(ds.Eof());
    }
  }
}

TEST_P(ValueTruthTest, AnEmptyLargeObjectIsEmptyNotNull) {
  // A 0-byte value and NULL are two values: neither may read as the other, however the set
  // reads its large objects.
  const std::string t = Table("id INTEGER, b " + BinaryType());
  InsertBinary(t, 1, {});
  Exec("INSERT INTO " + t + " VALUES (2, NULL)");
  InsertBinary(t, 3, Pattern(1));
  for (const bool cached : {false, true}) {
    for (const bool cacheBlobs : {false, true}) {
      // SQLite's driver fetches no row by bookmark, which a deferred read of an uncached set
      // needs ("Fetch type out of range").
      if (!IsPostgres() && !cached && !cacheBlobs) continue;
      SCOPED_TRACE(std::string(cached ? "cached" : "uncached") +
                   (cacheBlobs ? ", blobs cached" : ", blobs deferred"));
      TOEQuery ds;
      ds.SetHdbc(&dbc);
      ds.SetCached(cached);
      ds.SetCacheBlobs(cacheBlobs);
      ds.SetSQL("SELECT id, b FROM " + t + " ORDER BY id");
      ds.Open();
      // The field reference is kept across Next, so each later read shows the new current row:
      // empty, then NULL, then one byte.
      TField& b = ds.FieldByName("b");
      EXPECT_FALSE(b.IsNull()) << "the empty value";
      EXPECT_TRUE(b.AsVariant().ToBytes().empty());
      EXPECT_FALSE(b.AsVariant().IsNull());
      ds.Next();
      EXPECT_TRUE(b.IsNull()) << "NULL";
      ds.Next();
      EXPECT_FALSE(b.IsNull()) << "one byte";
      EXPECT_TRUE(b.AsVariant().ToBytes() == Pattern(1));
    }
  }
}

TEST_P(ValueTruthTest, TextLongerThanItsDescribedSizeIsReadWhole) {
  // SQLite keeps whatever is stored in a column declared shorter; PostgreSQL's driver
  // describes a varchar without length as 255 characters. Either value was cut silently.
  const std::string t = Table(std::string("k INTEGER PRIMARY KEY, n INTEGER, v ") +
                              (IsPostgres() ? "VARCHAR" : "VARCHAR(5)"));
  std::string value;
  // The value is 3000 characters, alternating ž (2 bytes in UTF-8) and x, which makes 4500 bytes:
  // far past both 5 and 255. "kratko" is 6 characters, which is also over VARCHAR(5).
  for (int i = 0; i < 3000; ++i) value += i % 2 == 0 ? "ž" : "x";
  Exec("INSERT INTO " + t + " VALUES (1, 0, '" + value + "')");
  Exec("INSERT INTO " + t + " VALUES (2, 0, 'kratko')");
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "uncached");
    TOEQuery ds;
    ds.SetHdbc(&dbc);
    ds.SetCached(cached);
    ds.SetSQL("SELECT k, v FROM " + t + " ORDER BY k");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("v").AsString(), value);
    EXPECT_EQ(ds.FieldByName("v").AsVariant().ToString(), value);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("v").AsString(), "kratko");
  }
  // Editing another column of the row leaves the long value as it is.
  auto ds = Destination(t);
  ds->Open();
  // Edit works on the first row, k = 1, so the post rewrites the row that holds the long value.
  ds->Edit();
  ds->FieldByName("n").SetAsInteger(7);
  ds->Post();
  // After Post, the value in memory must still be whole, not the form the driver described.
  EXPECT_EQ(ds->FieldByName("v").AsString(), value);
  ds->Close();
  EXPECT_EQ(Scalar("SELECT v FROM " + t + " WHERE k = 1"), value);
  EXPECT_EQ(Scalar("SELECT n FROM " + t + " WHERE k = 1"), "7");
}

TEST_P(ValueTruthTest, CaseInsensitiveSearchFoldsEveryLetter) {
  const std::string t = Table("id INTEGER, name VARCHAR(20)");
  Exec("INSERT INTO " + t + " VALUES (1, 'čebula')");
  Exec("INSERT INTO " + t + " VALUES (2, 'Šumnik')");
  Exec("INSERT INTO " + t + " VALUES (3, 'Ђурђевац')");
  TOEQuery ds;
  ds.SetHdbc(&dbc);
  ds.SetCached(true);
  ds.SetSQL("SELECT id, name FROM " + t + " ORDER BY id");
  ds.Open();
  struct Case {
    const char* key;
    TLocateOptions options;
    int id;  // 0: not found
  } cases[] = {
      {"ČEBULA", loCaseInsensitive, 1}, {"ČEB", loCaseInsensitive | loPartialKey, 1},
      {"šUMNIK", loCaseInsensitive, 2}, {"ђУРЂЕВАЦ", loCaseInsensitive, 3},
      {"CEBULA", loCaseInsensitive, 0}, {"ČEBULA", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ds.First();
    const bool found = ds.Locate("name", Variant::FromString(c.key), c.options);
    EXPECT_EQ(found, c.id != 0);
    if (found) {
      EXPECT_EQ(ds.FieldByName("id").AsInteger(), c.id);
    }
  }
  // Lookup by "NAME" works regardless of case, yet FieldName reports the name as the query
  // returned it.
  EXPECT_EQ(ds.FieldByName("NAME").FieldName(), "name");
}

TEST_P(ValueTruthTest, ATableWhoseNameHoldsAColonIsCountedAndWritten) {
  // The colon sits inside a quoted identifier, and the note values 'x:y' and ':z' put colons into
  // the data too.
  const std::string name = test::UniqueName("a:b");
  Exec("CREATE TABLE \"" + name + "\" (id INTEGER, note VARCHAR(10))");
  // The drop is given the quoted name, because the colon makes quoting necessary.
  DropAfterwards("\"" + name + "\"");
  Exec("INSERT INTO \"" + name + "\" VALUES (1, 'x:y')");
  auto ds = Destination("\"" + name + "\"");
  ds->Open();
  // The count must see the one row that is already there before Append adds another.
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->Append();
  ds->FieldByName("id").SetAsInteger(2);
  ds->FieldByName("note").SetAsString(":z");
  ds->Post();
  EXPECT_EQ(Rows("SELECT id, note FROM \"" + name + "\" ORDER BY id"),
            (std::vector<std::string>{"1|x:y", "2|:z"}));
}

INSTANTIATE_TEST_SUITE_P(EachDriver, ValueTruthTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
