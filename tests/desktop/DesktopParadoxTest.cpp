// The desktop engine over directories of Paradox tables: databases by alias, tables, local
// SQL, transactions and failures, against real files.

#include <gtest/gtest.h>

#include <filesystem>

#include "DesktopTestSupport.h"
#include "core/DateTime.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Session.h"
#include "desktop/Table.h"
#include "desktop/paradox/ParadoxReader.h"
#include "support/Aliases.h"
#include "support/Scratch.h"

using namespace selvane;
using desktoptest::Column;
using desktoptest::Failure;
using desktoptest::Records;

namespace {

// The status table of the window: five fields, keyed on its first.
void DefineStatusTable(TTable& table) {
  // Clearing both definition lists first lets the same TTable be defined again before it is
  // recreated, and it still ends with five fields rather than ten.
  table.FieldDefs().Clear();
  table.FieldDefs().Add("TableName", ftString, 80);
  table.FieldDefs().Add("Transfer", ftString, 1);
  table.FieldDefs().Add("No", ftInteger);
  table.FieldDefs().Add("RecordCount", ftInteger);
  table.FieldDefs().Add("RecordTransfered", ftInteger);
  table.IndexDefs().Clear();
  // The index has an empty name and covers TableName. The ixPrimary and ixUnique options make a
  // second "KUPCI" fail on Post, and they order the records by name.
  table.IndexDefs().Add("", "TableName", {ixPrimary, ixUnique});
}

// RecordCount is derived as no times ten, so no 3 gives 30, and RecordTransfered starts at 0. Post
// writes the record, and under the primary index a name that is already present makes it throw.
void AppendStatus(TTable& table, const std::string& name, int no) {
  table.Append();
  table.FieldByName("No").SetAsInteger(no);
  table.FieldByName("Transfer").SetAsString("T");
  table.FieldByName("TableName").SetAsString(name);
  table.FieldByName("RecordCount").SetAsInteger(no * 10);
  table.FieldByName("RecordTransfered").SetAsInteger(0);
  table.Post();
}

// The database argument may be an alias, a TDatabase name or a plain directory path, because the
// tests pass all three. A failing statement throws to the caller, which is why the tests wrap Exec
// in Failure.
void Exec(const std::string& database, const std::string& sql) {
  TQuery query;
  query.SetDatabaseName(database);
  query.SQL().SetText(sql);
  query.ExecSQL();
}

// The table text is pasted into the SQL unchanged, so callers quote names that contain blanks
// themselves, as with "\"Stari podatki\"". The count comes from the first field of the single
// result row.
std::int64_t Count(const std::string& database, const std::string& table) {
  TQuery query;
  query.SetDatabaseName(database);
  query.SQL().Add("SELECT COUNT(*) FROM " + table);
  query.Open();
  return query.Fields(0).AsInteger();
}

// Each test gets its own scratch directory. Its "data" subdirectory serves both as a database
// given by path and as the PATH of the aliases the tests write.
class ParadoxEngine : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"paradox-engine"};
  std::string data = dir / "data";

  // The directory is made before every test so that tables can be created in it. A missing
  // directory is what the DRUGI alias fails on.
  void SetUp() override { std::filesystem::create_directories(data); }
};

}  // namespace

TEST_F(ParadoxEngine, CreateTableReplacesAnOlderTableAndKeepsKeyOrder) {
  TTable status;
  status.SetDatabaseName(data);
  status.SetTableName("SelvaneStatus");
  DefineStatusTable(status);
  status.CreateTable();
  status.Open();
  EXPECT_TRUE(status.Eof());  // an empty table is at its end at once
  AppendStatus(status, "ZALOGA", 1);
  AppendStatus(status, "ARTIKLI", 2);
  AppendStatus(status, "KUPCI", 3);
  // The three names were appended out of order but read back sorted, because Column walks the
  // primary index on TableName.
  EXPECT_EQ(Column(status, "TableName"), (std::vector<std::string>{"ARTIKLI", "KUPCI", "ZALOGA"}));

  // The primary index refuses a name twice; the refused record stays readable until Cancel.
  status.Append();
  status.FieldByName("TableName").SetAsString("KUPCI");
  status.FieldByName("No").SetAsInteger(9);
  // Only the "Key violation" part of the message is checked, not the whole text.
  EXPECT_NE(Failure([&] { status.Post(); }).find("Key violation"), std::string::npos);
  // The failed Post leaves the data set in insert state with the typed values intact, so Cancel is
  // what leaves that state.
  EXPECT_EQ(status.State(), TDataSetState::dsInsert);
  EXPECT_EQ(status.FieldByName("No").AsInteger(), 9);
  status.Cancel();
  // A record still being typed when the table closes is dropped, not posted.
  status.Append();
  status.FieldByName("TableName").SetAsString("NEDOKONCANA");
  status.Close();

  // What was posted is in the file, as another reader sees it.
  paradox::TableReader reader(std::filesystem::path(data) / "SelvaneStatus.DB");
  EXPECT_EQ(reader.Info().recordCount, 3);
  EXPECT_TRUE(reader.Info().keyed);

  // Creating again replaces the table: empty, same layout.
  DefineStatusTable(status);
  // The table is closed at this point, so CreateTable may replace the file. Compare the "Table is
  // in use" failure when another data set holds it open.
  status.CreateTable();
  status.Open();
  EXPECT_TRUE(status.Eof());
  EXPECT_EQ(status.FieldCount(), 5);
  // Field 0 is TableName with its size of 80, and field 2 is "No"; both survive the recreation.
  EXPECT_EQ(status.Fields(0).Size(), 80);
  EXPECT_EQ(status.Fields(2).DataType(), ftInteger);
}

TEST_F(ParadoxEngine, EveryFieldTypeKeepsItsValue) {
  TTable table;
  table.SetDatabaseName(data);
  table.SetTableName("Vrste");
  struct Def {
    const char* name;
    TFieldType type;
    int size;
  } defs[] = {{"Besedilo", ftString, 20}, {"Kratko", ftSmallint, 0}, {"Celo", ftInteger, 0},
              {"Dvojisko", ftBoolean, 0}, {"Realno", ftFloat, 0},    {"Denar", ftCurrency, 0},
              {"Tocno", ftBCD, 2},        {"Datum", ftDate, 0},      {"Ura", ftTime, 0},
              {"Vpis", ftDateTime, 0},    {"Bajti", ftBytes, 4},     {"Slika", ftBlob, 0},
              {"Opis", ftMemo, 0},        {"Zap", ftAutoInc, 0}};
  // Types without a length get size 0. Because the defs order matches the field order, defs[i]
  // describes both Fields(i) and column i of each read-back row.
  for (const auto& d : defs)
    table.FieldDefs().Add(d.name, d.type, static_cast<std::uint16_t>(d.size));
  table.CreateTable();
  table.Open();
  // ASSERT stops the test here, because the loops below index defs by field position and would run
  // past it if the counts differed.
  ASSERT_EQ(table.FieldCount(), static_cast<int>(std::size(defs)));
  for (int i = 0; i < table.FieldCount(); ++i)
    EXPECT_EQ(table.Fields(i).DataType(), defs[i].type) << defs[i].name;

  const TDateTime stamp = CombineDateTime(EncodeDate(2001, 3, 4), EncodeTime(15, 30, 0, 0));
  // The memo is over 3000 bytes long and holds non-ASCII letters, so both its length and its
  // character conversion are checked on the way back.
  const std::string memo = "Čebela in žaba " + std::string(3000, 'm');
  // Zero bytes at both ends and a 0xFF byte in between mean a blob cut at a zero byte or trimmed
  // would fail the comparison.
  const Bytes picture = {0, 1, 2, 0xFF, 0};
  table.Append();
  table.FieldByName("Besedilo").SetAsString("Škofja Loka");
  // -32000 lies near the lower limit of a 16-bit smallint, and 2000000000 lies near the upper
  // limit of a 32-bit integer.
  table.FieldByName("Kratko").SetAsInteger(-32000);
  table.FieldByName("Celo").SetAsInteger(2000000000);
  table.FieldByName("Dvojisko").SetAsBoolean(true);
  table.FieldByName("Realno").SetAsFloat(0.1);
  table.FieldByName("Denar").SetAsFloat(12.34);
  // The BCD value goes in as text and comes back as Currency{-12345600}, which is -1234.56 times
  // 10000.
  table.FieldByName("Tocno").SetAsString("-1234.56");
  table.FieldByName("Datum").SetAsDateTime(EncodeDate(1850, 6, 1));
  table.FieldByName("Ura").SetAsDateTime(EncodeTime(7, 8, 9, 0));
  table.FieldByName("Vpis").SetAsDateTime(stamp);
  table.FieldByName("Bajti").SetAsVariant(Variant::FromBytes({1, 2, 3, 4}));
  table.FieldByName("Slika").SetAsVariant(Variant::FromBytes(picture));
  table.FieldByName("Opis").SetAsString(memo);
  table.Post();
  table.Append();  // a record of nulls
  // Only Celo is cleared explicitly; the other fields are simply never set. Both ways read back as
  // null.
  table.FieldByName("Celo").Clear();
  table.Post();
  table.Close();

  table.Open();
  auto rows = Records(table);
  ASSERT_EQ(rows.size(), 2u);
  const auto& r = rows[0];
  EXPECT_EQ(r[0], Variant::FromString("Škofja Loka"));
  EXPECT_EQ(r[1], Variant::FromInteger(-32000));
  EXPECT_EQ(r[2], Variant::FromInteger(2000000000));
  EXPECT_EQ(r[3], Variant::FromBoolean(true));
  EXPECT_EQ(r[4], Variant::FromFloat(0.1));
  EXPECT_EQ(r[5].ToDouble(), 12.34);
  EXPECT_EQ(r[6], Variant::FromCurrency(Currency{-12345600}));
  EXPECT_EQ(r[7].ToDateTime(), EncodeDate(1850, 6, 1));
  EXPECT_EQ(r[8].ToDateTime(), EncodeTime(7, 8, 9, 0));
  EXPECT_EQ(r[9].ToDateTime(), stamp);
  EXPECT_EQ(r[10], Variant::FromBytes({1, 2, 3, 4}));
  EXPECT_EQ(r[11], Variant::FromBytes(picture));
  EXPECT_EQ(r[12], Variant::FromString(memo));
  EXPECT_EQ(r[13], Variant::FromInteger(1));  // numbered by the table
  // The loop stops one column before the end, because Zap is numbered even in the record of nulls
  // and holds 2.
  for (std::size_t i = 0; i + 1 < rows[1].size(); ++i)
    EXPECT_TRUE(rows[1][i].IsNull()) << defs[i].name;
  EXPECT_EQ(rows[1][13], Variant::FromInteger(2));
}

TEST_F(ParadoxEngine, DatabaseOpensByAliasAndClosesItsDataSets) {
  // PODATKI points at the data directory, and DRUGI at a directory that does not exist.
  testsupport::ScopedAliases aliases(dir.Path(), "[PODATKI]\nDRIVER=STANDARD\nPATH=" + data +
                                                     "\nDEFAULT DRIVER=PARADOX\n"
                                                     "[DRUGI]\nDRIVER=STANDARD\nPATH=" +
                                                     dir / "nowhere" + "\n");
  Exec(data, "CREATE TABLE ARTIKLI (SIFRA INTEGER, NAZIV CHAR(30))");
  Exec(data, "CREATE TABLE \"Z presledki\" (A INTEGER)");
  Exec(data, "CREATE TABLE akcije (A INTEGER)");
  // A file that is not a table sits beside the tables. The three names listed below show that it
  // is left out.
  testsupport::WriteTextFile(std::filesystem::path(data) / "opombe.txt", "not a table");

  TDatabase database;
  database.SetDatabaseName("dbLevo");
  database.SetLoginPrompt(false);
  database.SetAliasName("PODATKI");
  database.Open();
  EXPECT_TRUE(database.Connected());
  EXPECT_FALSE(database.IsSQLBased());
  TStringList names;
  database.GetTableNames(names);
  // Names come without their extension, keep their case and blanks, and sort without regard to
  // case, so "akcije" precedes "ARTIKLI".
  EXPECT_EQ(names, (TStringList{"akcije", "ARTIKLI", "Z presledki"}));
  // Session finds the open database by its DatabaseName "dbLevo", not by alias, and gives the same
  // three names.
  Session().GetTableNames("dbLevo", "", false, false, names);
  EXPECT_EQ(names.Count(), 3);

  TTable table;
  table.SetDatabaseName("dbLevo");
  table.SetTableName("artikli");  // names compare without regard to case
  table.Open();
  EXPECT_EQ(table.FieldByName("naziv").Size(), 30);
  // The table counts among the database's data sets because it names "dbLevo". That is why closing
  // the database closes the table too.
  EXPECT_EQ(database.DataSetCount(), 1);
  database.Close();
  EXPECT_FALSE(table.Active());
  EXPECT_FALSE(database.Connected());

  // Params lines override the alias's settings of the same name.
  database.SetAliasName("DRUGI");
  // The failed Open leaves the database disconnected, and the message gives the full missing path.
  EXPECT_EQ(Failure([&] { database.Open(); }), "Directory not found: " + dir / "nowhere");
  EXPECT_FALSE(database.Connected());
  // With PATH added to Params, the same object opens, and Directory reports the overriding path.
  database.Params().Add("PATH=" + data);
  database.Open();
  EXPECT_EQ(database.Directory(), data);

  database.Close();
  database.SetAliasName("NIKJER");
  database.Params().Clear();
  // With an alias missing from the file and Params empty, Open fails and names the alias.
  EXPECT_EQ(Failure([&] { database.Open(); }), "Invalid alias name NIKJER");
  EXPECT_FALSE(database.Connected());
  EXPECT_EQ(Failure([&] { Session().GetAliasDriverName("NIKJER"); }), "Invalid alias name NIKJER");
  // Alias lookup ignores case, so "podatki" finds PODATKI.
  EXPECT_EQ(Session().GetAliasDriverName("podatki"), "STANDARD");
}

TEST_F(ParadoxEngine, LocalSqlRunsWhatTheToolSends) {
  // The column types a copy to Paradox writes, and the sound ones beside them.
  Exec(data,
       "CREATE TABLE ARTIKLI(SIFRA INTEGER, KOS SMALLINT, AKTIVEN CHAR(01), CENA FLOAT, "
       "DATUM DATE, NAZIV CHAR(30), URA TIME, VPIS TIMESTAMP, ZNESEK MONEY, TOCNO DECIMAL(12,2), "
       "ST AUTOINC, OK BOOLEAN, KODA BYTES(4), SLIKA BLOB, OPIS BLOB)");
  // The existing ARTIKLI blocks "artikli", so the existence check ignores case; the message echoes
  // the name as written.
  EXPECT_EQ(Failure([&] { Exec(data, "CREATE TABLE artikli (A INTEGER)"); }),
            "Table already exists: artikli");
  // CHAR sizes must lie from 1 to 255, and the next check shows that a refused CREATE leaves no
  // file behind. CHAR(01) above was accepted as size 1.
  EXPECT_EQ(Failure([&] { Exec(data, "CREATE TABLE T (A CHAR(0))"); }),
            "Invalid size 0 of field A (1 to 255)");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data) / "T.DB"));

  TTable table;
  table.SetDatabaseName(data);
  table.SetTableName("ARTIKLI");
  table.Open();
  EXPECT_EQ(table.FieldByName("AKTIVEN").Size(), 1);
  EXPECT_EQ(table.FieldByName("SLIKA").DataType(), ftBlob);
  EXPECT_EQ(table.FieldByName("TOCNO").DataType(), ftBCD);
  // Only SIFRA and AKTIVEN are set; the other fields of the three records stay null.
  for (int i = 1; i <= 3; ++i) {
    table.Append();
    table.FieldByName("SIFRA").SetAsInteger(i);
    table.FieldByName("AKTIVEN").SetAsString("F");
    table.Post();
  }
  table.Close();

  EXPECT_EQ(Count(data, "ARTIKLI"), 3);
  TQuery update;
  update.SetDatabaseName(data);
  update.SQL().Add("UPDATE ARTIKLI SET AKTIVEN = 'T'");
  update.ExecSQL();
  // The UPDATE has no WHERE clause, so RowsAffected counts every record, 3.
  EXPECT_EQ(update.RowsAffected(), 3);
  table.Open();
  EXPECT_EQ(Column(table, "AKTIVEN"), (std::vector<std::string>{"T", "T", "T"}));
  table.Close();
  // A value that does not fit changes nothing.
  EXPECT_NE(Failure([&] { Exec(data, "UPDATE ARTIKLI SET AKTIVEN = 'TT'"); }), "(no failure)");
  table.Open();
  EXPECT_EQ(Column(table, "AKTIVEN"), (std::vector<std::string>{"T", "T", "T"}));
  table.Close();

  Exec(data, "DELETE FROM ARTIKLI");
  EXPECT_EQ(Count(data, "ARTIKLI"), 0);
  Exec(data, "DROP TABLE ARTIKLI");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data) / "ARTIKLI.DB"));
  // After DROP, both a query and a second DROP fail with the same message naming the table.
  EXPECT_EQ(Failure([&] { Count(data, "ARTIKLI"); }), "Table does not exist: ARTIKLI");
  EXPECT_EQ(Failure([&] { Exec(data, "DROP TABLE ARTIKLI"); }), "Table does not exist: ARTIKLI");

  // Names with blanks in double quotes; statements the engine does not run are named.
  Exec(data, "CREATE TABLE \"Stari podatki\" (\"Ime firme\" CHAR(10))");
  EXPECT_EQ(Count(data, "\"Stari podatki\""), 0);
  // X does not exist, yet the message is about INSERT, so the kind of statement is refused before
  // any table is looked up.
  EXPECT_EQ(Failure([&] { Exec(data, "INSERT INTO X VALUES (1)"); }),
            "Local SQL does not support INSERT statements");
  TQuery select;
  select.SetDatabaseName(data);
  select.SQL().Add("DELETE FROM \"Stari podatki\"");
  // Open is only for statements that return rows; it fails here and the query stays inactive.
  EXPECT_EQ(Failure([&] { select.Open(); }),
            "The statement does not return rows; run it with ExecSQL");
  EXPECT_FALSE(select.Active());
}

TEST_F(ParadoxEngine, AnOpenTableSeesWhatStatementsDo) {
  // The window keeps the status table open while its query empties and ticks it.
  TTable status;
  status.SetDatabaseName(data);
  status.SetTableName("SelvaneStatus");
  DefineStatusTable(status);
  status.CreateTable();
  status.Open();
  AppendStatus(status, "A", 1);
  AppendStatus(status, "B", 2);

  Exec(data, "UPDATE SelvaneStatus SET Transfer = 'F'");
  // The change came through another query, so the open table shows it only after Refresh.
  status.Refresh();
  EXPECT_EQ(Column(status, "Transfer"), (std::vector<std::string>{"F", "F"}));

  Exec(data, "DELETE FROM SelvaneStatus");
  AppendStatus(status, "C", 1);  // no refresh in between: the deleted records stay deleted
  status.Refresh();
  // Only C remains, and COUNT(*) agrees with what the open table shows.
  EXPECT_EQ(Column(status, "TableName"), std::vector<std::string>{"C"});
  EXPECT_EQ(Count(data, "SelvaneStatus"), 1);
  status.Close();
  // The record count is read from the file header after Close.
  EXPECT_EQ(paradox::ReadTableInfo(std::filesystem::path(data) / "SelvaneStatus.DB").recordCount,
            1);

  // A table in use is neither dropped nor replaced under its data set.
  status.Open();
  // Dropping is refused while status is open, and the message names the table without an
  // extension.
  EXPECT_EQ(Failure([&] { Exec(data, "DROP TABLE SelvaneStatus"); }),
            "Table is in use: SelvaneStatus");
  TTable other;
  other.SetDatabaseName(data);
  other.SetTableName("SelvaneStatus");
  DefineStatusTable(other);
  // A second TTable cannot recreate the file either; this message names the file with its ".DB"
  // extension.
  EXPECT_EQ(Failure([&] { other.CreateTable(); }), "Table is in use: SelvaneStatus.DB");
}

TEST_F(ParadoxEngine, TransactionsNeedDirtyReadOnLocalDatabases) {
  testsupport::ScopedAliases aliases(dir.Path(), "[PODATKI]\nDRIVER=STANDARD\nPATH=" + data + "\n");
  Exec(data, "CREATE TABLE T (A INTEGER)");
  TDatabase database;
  database.SetDatabaseName("dbDesno");
  database.SetAliasName("PODATKI");
  database.Open();
  // A database opened from an alias starts at read committed, and StartTransaction refuses that
  // level.
  EXPECT_EQ(database.TransIsolation(), TTransIsolation::tiReadCommitted);
  EXPECT_EQ(Failure([&] { database.StartTransaction(); }),
            "The transaction isolation level must be dirty read for local databases");
  EXPECT_FALSE(database.InTransaction());

  database.SetTransIsolation(TTransIsolation::tiDirtyRead);
  database.StartTransaction();
  EXPECT_TRUE(database.InTransaction());
  TTable table;
  table.SetDatabaseName("dbDesno");
  table.SetTableName("T");
  table.Open();
  // Each call appends one record whose single field A gets the values 0 to 4.
  for (int i = 0; i < 5; ++i) table.AppendRecord({Variant::FromInteger(i)});
  database.Commit();
  EXPECT_FALSE(database.InTransaction());
  // After Commit, the header of T.DB counts all five records.
  EXPECT_EQ(paradox::ReadTableInfo(std::filesystem::path(data) / "T.DB").recordCount, 5);
}

TEST_F(ParadoxEngine, ADamagedOrMissingTableFailsAndLeavesNothingOpen) {
  testsupport::ScopedAliases aliases(dir.Path(), "[PODATKI]\nDRIVER=STANDARD\nPATH=" + data + "\n");
  Exec(data, "CREATE TABLE DOBRA (A INTEGER, B CHAR(100))");
  {
    TTable fill;
    fill.SetDatabaseName(data);
    fill.SetTableName("DOBRA");
    fill.Open();
    for (int i = 0; i < 200; ++i)
      fill.AppendRecord({Variant::FromInteger(i), Variant::FromString("vrstica")});
  }
  const auto good = std::filesystem::path(data) / "DOBRA.DB";
  const auto bad = std::filesystem::path(data) / "SLABA.DB";
  std::filesystem::copy_file(good, bad);
  std::filesystem::resize_file(bad, 300);  // cut in the header

  TDatabase database;
  database.SetDatabaseName("dbLevo");
  database.SetAliasName("PODATKI");
  database.Open();
  TTable table;
  table.SetDatabaseName("dbLevo");
  table.SetTableName("SLABA");
  // The message must name SLABA.DB; its remaining text is not checked.
  const std::string message = Failure([&] { table.Open(); });
  EXPECT_NE(message.find("SLABA.DB"), std::string::npos) << message;
  EXPECT_FALSE(table.Active());
  // A failed Open leaves no fields, registers no data set with the database, and leaves no shared
  // table in the session for the damaged file.
  EXPECT_EQ(table.FieldCount(), 0);
  EXPECT_EQ(database.DataSetCount(), 0);
  EXPECT_EQ(Session().TableInUse(bad), nullptr);

  table.SetTableName("NIKJER");
  // A missing table is reported with its full path and the ".DB" added to the bare name.
  EXPECT_EQ(Failure([&] { table.Open(); }),
            "Table does not exist: " + (std::filesystem::path(data) / "NIKJER.DB").string());
  EXPECT_FALSE(table.Active());

  // Once the file is sound again the same table opens.
  std::filesystem::copy_file(good, bad, std::filesystem::copy_options::overwrite_existing);
  table.SetTableName("SLABA");
  table.Open();
  // The same TTable that failed twice now opens and counts all 200 records.
  EXPECT_EQ(table.RecordCount(), 200);
}

TEST_F(ParadoxEngine, TablesAreFoundByDirectoryOrFullPath) {
  Exec(data,
       "CREATE TABLE Podjetje (Podjetje CHAR(30), Database CHAR(255), "
       "PRIMARY KEY (Podjetje))");
  TTable byPath;
  // With an empty DatabaseName, the table name is a full file path, and its lowercase ".db" is
  // accepted.
  byPath.SetDatabaseName("");
  byPath.SetTableName((std::filesystem::path(data) / "Podjetje.db").string());
  byPath.Open();
  byPath.AppendRecord({Variant::FromString("Firma"), Variant::FromString("PATH=/srv/firma")});
  // FieldByName ignores case, and after AppendRecord the cursor rests on the new record.
  EXPECT_EQ(byPath.FieldByName("database").AsString(), "PATH=/srv/firma");
  byPath.Close();
  // A count through the directory and the bare name sees the record written through the full path,
  // so both reach the same file.
  EXPECT_EQ(Count(data, "Podjetje"), 1);
  EXPECT_EQ(Failure([&] {
              TTable escape;
              escape.SetDatabaseName(data);
              // A relative name may not leave the database's directory; "../" is refused before
              // any file is looked for.
              escape.SetTableName("../Podjetje");
              escape.Open();
            }),
            "Invalid table name ../Podjetje");
}

TEST(ParadoxSharedTables, CountsAndReadsAgree) {
  const std::filesystem::path root = std::filesystem::path(SELVANE_TESTDATA_DIR) / "paradox";
  // The test is skipped, not failed, where the shared test data is absent.
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "shared test tables not here";
  struct Case {
    const char* dir;
    const char* table;
    int records;
    int fields;
  } cases[] = {
      {"paradoxdriver/db", "CUSTOMER", 20, 10},  {"paradoxdriver/db", "ORDERS", 224, 11},
      {"paradoxdriver/mtdemo", "FILMS", -1, -1}, {"paradoxdriver/areas", "ZIPCODES", 43185, 3},
      {"paradoxdriver/fields", "bcd", 3, 3},     {"pxlib-testdata", "TypSammlung", -1, 14},
  };
  for (const auto& c : cases) {
    const std::string directory = (root / c.dir).string();
    TTable table;
    table.SetDatabaseName(directory);
    table.SetTableName(c.table);
    table.SetReadOnly(true);
    table.Open();
    int read = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      // Reading every field as a string makes each value decode, so a decoding failure throws
      // during the walk; the strings themselves are discarded.
      for (int i = 0; i < table.FieldCount(); ++i) table.Fields(i).AsString();
      ++read;
    }
    // The SQL count must equal the number of records the cursor visited.
    EXPECT_EQ(Count(directory, c.table), read) << c.table;
    if (c.records >= 0) {
      EXPECT_EQ(read, c.records) << c.table;
    }
    if (c.fields >= 0) {
      EXPECT_EQ(table.FieldCount(), c.fields) << c.table;
    }
    EXPECT_FALSE(table.CanModify());
    // A table opened read-only refuses Append with this message, and CanModify is false.
    EXPECT_EQ(Failure([&] { table.Append(); }), "Cannot modify a read-only dataset");
  }
}
