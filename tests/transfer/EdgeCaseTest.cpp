// The rules of creating and copying one table, each on a small table made to show it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TransferFixture.h"
#include "core/DateTime.h"
#include "transfer/common/VerifyCopy.h"
#include "transfer/dialects/DestinationColumnTypes.h"
#include "transfer/schema/StructureCopy.h"

namespace selvane::transfertest {
namespace {

// Tests the creation and copying of single tables: column type text per destination kind, column
// order in CREATE TABLE, dates, blob limits, refused records, progress, aborts, existing tables,
// failures part way, code-page warnings and read-back verification. Each test builds small Paradox
// tables with MakeTable and ticks them with Tick. It then runs a TTransferRun made by
// EdgeCases::Run, in single mode. Finally it checks the error log lines, the counts Transfered
// reads back and the destination's records. Run stores the run's TTransferObjects in the fixture's
// objects_, and each call replaces them.
struct Column {
  const char* name;
  TFieldType type;
  // The length for string and byte columns; 0 for types that take none.
  std::uint16_t size;
};

// A Paradox table in `directory` with the given columns and records.
void MakeTable(const std::filesystem::path& directory, const std::string& name,
               const std::vector<Column>& columns, const std::vector<std::vector<Variant>>& rows,
               const std::string& primaryKey = "") {
  TTable table;
  table.SetDatabaseName(directory.string());
  table.SetTableName(name);
  for (const auto& c : columns) table.FieldDefs().Add(c.name, c.type, c.size);
  // A primary unique index is added only when a key is named. The DVOJNIK destination uses it to
  // make a duplicate key refuse a record.
  if (!primaryKey.empty()) table.IndexDefs().Add("", primaryKey, {ixPrimary, ixUnique});
  // The table must exist on disk before it is opened and records are appended in the given order.
  table.CreateTable();
  table.Open();
  for (const auto& row : rows) table.AppendRecord(row);
  table.Close();
}

// Returns every record of a table as variants, for comparing whole tables with EXPECT_EQ.
std::vector<std::vector<Variant>> ReadTable(const std::filesystem::path& directory,
                                            const std::string& name) {
  TTable table;
  table.SetDatabaseName(directory.string());
  table.SetTableName(name);
  table.Open();
  return Records(table);
}

Variant Int(std::int64_t v) { return Variant::FromInteger(v); }
Variant Str(const std::string& v) { return Variant::FromString(v); }
// Hour and minute default to zero, so a Stamp for a date column is midnight of that day.
Variant Stamp(int y, int mo, int d, int h = 0, int mi = 0) {
  return Variant::FromDateTime(CombineDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, 0, 0)));
}
Variant Null() { return Variant::Null(); }

// Long strings move between types differently per kind. In Paradox, 300 characters already become
// MEMO. InterBase keeps CHAR(300) but turns 9000 into BLOB SUB_TYPE TEXT. SQL Server adds NULL to
// every type except the boolean CHAR(01).
TEST(ColumnTypes, EachFieldTypeGetsATypeThatHoldsItsValues) {
  struct Case {
    TFieldType type;
    std::uint16_t size;
    const char* paradox;
    const char* interbase;
    const char* sqlServer;
  };
  const Case cases[] = {
      {ftString, 30, "CHAR(30)", "CHAR(30)", "CHAR(30) NULL"},
      {ftString, 300, "MEMO", "CHAR(300)", "CHAR(300) NULL"},
      {ftString, 9000, "MEMO", "BLOB SUB_TYPE TEXT", "TEXT NULL"},
      {ftSmallint, 0, "SMALLINT", "SMALLINT", "SMALLINT NULL"},
      {ftInteger, 0, "INTEGER", "INTEGER", "INTEGER NULL"},
      {ftWord, 0, "INTEGER", "INTEGER", "INTEGER NULL"},
      {ftAutoInc, 0, "INTEGER", "INTEGER", "INTEGER NULL"},
      {ftLargeint, 0, "NUMERIC(32,0)", "BIGINT", "BIGINT NULL"},
      {ftBoolean, 0, "CHAR(01)", "CHAR(01)", "CHAR(01)"},
      {ftFloat, 0, "FLOAT", "DOUBLE PRECISION", "FLOAT NULL"},
      {ftCurrency, 0, "MONEY", "DECIMAL(18,4)", "DECIMAL(18,4) NULL"},
      {ftBCD, 2, "NUMERIC(32,4)", "DECIMAL(18,4)", "DECIMAL(18,4) NULL"},
      {ftDate, 0, "DATE", "DATE", "DATETIME NULL"},
      {ftTime, 0, "TIME", "TIME", "TIME NULL"},
      {ftDateTime, 0, "TIMESTAMP", "TIMESTAMP", "DATETIME NULL"},
      {ftBytes, 16, "BYTES(16)", "BLOB", "IMAGE NULL"},
      {ftVarBytes, 300, "BLOB", "BLOB", "IMAGE NULL"},
      {ftBlob, 0, "BLOB", "BLOB", "IMAGE NULL"},
      {ftMemo, 0, "BLOB", "BLOB", "TEXT NULL"},
      {ftGraphic, 0, "BLOB", "BLOB", "IMAGE NULL"},
      {ftFmtMemo, 0, "BLOB", "BLOB", "IMAGE NULL"},
      {ftParadoxOle, 0, "BLOB", "BLOB", "IMAGE NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.type));
    EXPECT_EQ(ColumnTypeText(c.type, c.size, dkParadox), c.paradox);
    EXPECT_EQ(ColumnTypeText(c.type, c.size, dkInterBase), c.interbase);
    EXPECT_EQ(ColumnTypeText(c.type, c.size, dkSqlServer), c.sqlServer);
  }
}

class EdgeCases : public TransferFixture {
 protected:
  // Every run reads from the Paradox directory "src".
  std::string source = ParadoxDirectory("src");

  // Opens the source table and returns the CREATE TABLE text for the given kind without running it
  // against any destination.
  std::string CreateText(const std::string& name, TDatabaseKind kind) {
    TTable table;
    table.SetDatabaseName(ParadoxPath("src").string());
    table.SetTableName(name);
    table.Open();
    return CreateTableText(table, name, kind);
  }

  // Tests replace single hooks, such as OnProgress or AbortRequested, on the returned run after
  // Hook(run) has set it up.
  TTransferRun Run(const std::string& dest, TDatabaseKind destKind, TTransferOptions options = {}) {
    objects_ = std::make_unique<TTransferObjects>(Objects());
    TTransferRun run(*objects_, DesktopEnds(source, dkParadox, dest, destKind), options);
    Hook(run);
    return run;
  }

 private:
  std::unique_ptr<TTransferObjects> objects_;
};

// Blob and memo columns move after all others, keeping their order among themselves, and so do the
// other columns. ARTIKLI's SLIKA goes after NAZIV, and FIRST becomes SIFRA, the name quoted for
// its space, SLIKA, OPIS. A table of only large objects keeps its order.
TEST_F(EdgeCases, LargeObjectsGoLastWhereverTheyStand) {
  MakeTable(ParadoxPath("src"), "ARTIKLI",
            {{"SIFRA", ftInteger, 0}, {"SLIKA", ftBlob, 0}, {"NAZIV", ftString, 30}}, {});
  MakeTable(ParadoxPath("src"), "FIRST",
            {{"SLIKA", ftBlob, 0},
             {"OPIS", ftMemo, 0},
             {"SIFRA", ftInteger, 0},
             {"Naziv artikla", ftString, 30}},
            {});
  MakeTable(ParadoxPath("src"), "SAMO", {{"B", ftBlob, 0}, {"M", ftMemo, 0}}, {});
  EXPECT_EQ(CreateText("ARTIKLI", dkSqlServer),
            "CREATE TABLE ARTIKLI(SIFRA INTEGER NULL, NAZIV CHAR(30) NULL, SLIKA IMAGE NULL)");
  EXPECT_EQ(CreateText("FIRST", dkInterBase),
            "CREATE TABLE FIRST(SIFRA INTEGER, \"Naziv artikla\" CHAR(30), SLIKA BLOB, OPIS BLOB)");
  EXPECT_EQ(CreateText("SAMO", dkSqlServer), "CREATE TABLE SAMO(B IMAGE NULL, M TEXT NULL)");
}

// Record 2 shows that a DT of 1899-12-30 with no time arrives as null. Records 6 and 7 show years
// below 100 moving into 1900-1999: 0099 becomes 1999, 0001 becomes 1901, and 0004-02-29 becomes
// 1904-02-29, which exists. Years 100, 200, 1600 and 1850 stay as they are.
TEST_F(EdgeCases, DatesKeepTheirTimeAndOnlyTwoDigitYearsMove) {
  MakeTable(ParadoxPath("src"), "DATUMI",
            {{"ID", ftInteger, 0}, {"DT", ftDateTime, 0}, {"D", ftDate, 0}, {"T", ftTime, 0}},
            {
                {Int(1), Stamp(2001, 3, 4, 15, 30), Stamp(2001, 3, 4), Stamp(1899, 12, 30, 15, 30)},
                {Int(2), Stamp(1899, 12, 30), Null(), Null()},
                {Int(3), Stamp(1850, 6, 1, 10, 0), Stamp(1900, 1, 1), Null()},
                {Int(4), Null(), Stamp(1600, 2, 29), Null()},
                {Int(5), Stamp(1819, 12, 14), Stamp(200, 7, 1), Null()},
                {Int(6), Stamp(99, 5, 1, 8, 0), Stamp(1, 1, 1), Null()},
                {Int(7), Null(), Stamp(4, 2, 29), Null()},
                {Int(8), Stamp(100, 1, 1), Stamp(1899, 12, 31), Null()},
            });
  Tick("DATUMI");
  // The same source goes to both destination kinds. The log is cleared at the end of each pass, so
  // the second kind's lines are checked alone.
  for (const TDatabaseKind kind : {dkParadox, dkInterBase}) {
    SCOPED_TRACE(int(kind));
    const std::string dest =
        kind == dkParadox ? ParadoxDirectory("dest") : InterBaseDatabase("dest");
    TTransferRun run = Run(dest, kind);
    run.TransferDatabase(TTransferMode::tmSingle);
    // Three years below 100 moved (records 6, 6 and 7), the first named; a warning only.
    EXPECT_EQ(errorLog.Lines(),
              std::vector<std::string>{
                  " <-Tabela-> DATUMI <-Opozorilo-> 3 datumov z dvomestno letnico postavljenih v "
                  "leta 1900-1999 (prvi v zapisu 6, polje DT: 0099-05-01 postane 1999-05-01)"});
    EXPECT_EQ(errorLog.Errors(), 0);
    EXPECT_EQ(Transfered("DATUMI"), 8);
    // The destination is reached through the "dbDesno" alias that OpenByAlias sets up, not through
    // a path.
    ASSERT_TRUE(OpenByAlias(destDatabase, dest, kind, true));
    destTable.Close();
    destTable.SetDatabaseName("dbDesno");
    destTable.SetTableName("DATUMI");
    destTable.Open();
    const auto got = Records(destTable);
    destTable.Close();
    destDatabase.Close();
    const std::vector<std::vector<Variant>> want = {
        {Int(1), Stamp(2001, 3, 4, 15, 30), Stamp(2001, 3, 4), Stamp(1899, 12, 30, 15, 30)},
        {Int(2), Null(), Null(), Null()},
        {Int(3), Stamp(1850, 6, 1, 10, 0), Stamp(1900, 1, 1), Null()},
        {Int(4), Null(), Stamp(1600, 2, 29), Null()},
        {Int(5), Stamp(1819, 12, 14), Stamp(200, 7, 1), Null()},
        {Int(6), Stamp(1999, 5, 1, 8, 0), Stamp(1901, 1, 1), Null()},
        {Int(7), Null(), Stamp(1904, 2, 29), Null()},
        {Int(8), Stamp(100, 1, 1), Stamp(1899, 12, 31), Null()},
    };
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < want.size(); ++r)
      for (std::size_t c = 0; c < want[r].size(); ++c) {
        SCOPED_TRACE("record " + std::to_string(r) + " field " + std::to_string(c));
        // Null-ness is compared first, so a value that arrived null fails here with its text, not
        // in a numeric comparison.
        ASSERT_EQ(got[r][c].IsNull(), want[r][c].IsNull()) << got[r][c].ToString();
        if (!want[r][c].IsNull()) {
          // The ID column is compared as an integer and the others as day counts. EXPECT_NEAR with
          // 1e-6 of a day tolerates rounding of the stored time.
          const double g = c == 0 ? double(got[r][c].ToInt64()) : got[r][c].ToDateTime();
          const double w = c == 0 ? double(want[r][c].ToInt64()) : want[r][c].ToDateTime();
          EXPECT_NEAR(g, w, 1e-6);
        }
      }
    errorLog = {};
  }
}

// The writer takes years 1..9999 only, but tables of other programs hold days before year 1:
// the stored day of a record written as `written` becomes that of `wanted`.
void PatchStoredDate(const std::filesystem::path& dbFile, TDateTime written, TDateTime wanted) {
  // Stored: days since 0000-12-31, big endian, sign bit flipped.
  constexpr std::int64_t kDayOfModelZero = 693594;
  // Keeps the low 32 bits and flips the top bit, then writes the most significant byte first. Day
  // 0 thus becomes the bytes 80 00 00 00.
  auto stored = [](std::int64_t day) {
    const auto raw = static_cast<std::uint32_t>(day) ^ 0x80000000u;
    return std::string{char(raw >> 24), char(raw >> 16), char(raw >> 8), char(raw)};
  };
  std::string bytes;
  {
    std::ifstream in(dbFile, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Adds kDayOfModelZero to turn a TDateTime day into the stored day count, which the written
  // value is found by.
  const std::string from = stored(static_cast<std::int64_t>(written) + kDayOfModelZero);
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  // The four bytes must occur exactly once, or the replace could change a different field or
  // record than the one written.
  ASSERT_EQ(bytes.find(from, at + 1), std::string::npos);
  bytes.replace(at, 4, stored(static_cast<std::int64_t>(wanted) + kDayOfModelZero));
  // Rewrites the whole file with the one day changed, truncating what was there.
  std::ofstream(dbFile, std::ios::binary | std::ios::trunc) << bytes;
}

// Record 1's day has a two-digit year, 00, which the year rule would move to 1900-02-29, a day
// that does not exist. Record 2's year is below zero. Each gives one error line naming its record,
// and only record 3 arrives.
TEST_F(EdgeCases, ADateNoRuleCanCarryOrTheDestinationCannotHoldRefusesItsRecordWithALine) {
  // 0000-02-29 was typed as 00, and 1900 has no 29 February; a day before year 0 no
  // destination takes as it is. Neither arrives as another day or as nothing.
  const TDateTime leapDayOfYearZero = EncodeDate(1, 1, 1) - 307;
  const TDateTime longAgo = EncodeDate(1, 1, 1) - 800;
  // These asserts pin down that the offsets 307 and 800 give the days the test is about before
  // anything is written.
  ASSERT_EQ(DecodeDate(leapDayOfYearZero), (DateParts{0, 2, 29}));
  ASSERT_LT(DecodeDate(longAgo).year, 0);
  MakeTable(
      ParadoxPath("src"), "NEMOGOCI", {{"ID", ftInteger, 0}, {"D", ftDate, 0}},
      {{Int(1), Stamp(2345, 6, 7)}, {Int(2), Stamp(2346, 7, 8)}, {Int(3), Stamp(2020, 1, 1)}});
  PatchStoredDate(ParadoxPath("src") / "NEMOGOCI.DB", EncodeDate(2345, 6, 7), leapDayOfYearZero);
  PatchStoredDate(ParadoxPath("src") / "NEMOGOCI.DB", EncodeDate(2346, 7, 8), longAgo);
  Tick("NEMOGOCI");
  for (const TDatabaseKind kind : {dkParadox, dkInterBase}) {
    SCOPED_TRACE(int(kind));
    // Cleared at the start of each pass so the two expected lines belong to this destination kind.
    errorLog = {};
    const std::string dest =
        kind == dkParadox ? ParadoxDirectory("dest") : InterBaseDatabase("dest");
    TTransferRun run = Run(dest, kind);
    run.TransferDatabase(TTransferMode::tmSingle);
    const auto& lines = errorLog.Lines();
    ASSERT_EQ(lines.size(), 2u) << lines.back();
    EXPECT_TRUE(
        lines[0].starts_with(" <-Tabela-> NEMOGOCI <-Napaka-> Polje D: datum 0000-02-29 "
                             "z dvomestno letnico bi postal 1900-02-29"))
        << lines[0];
    EXPECT_NE(lines[0].find(" <-Zapis-> 1;"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[1].starts_with(" <-Tabela-> NEMOGOCI <-Napaka-> Polje D: datum -000"))
        << lines[1];
    EXPECT_NE(lines[1].find(" <-Zapis-> 2;"), std::string::npos) << lines[1];
    // Every logged line is an error, none a warning.
    EXPECT_EQ(errorLog.Errors(), static_cast<int>(lines.size()));
    ASSERT_TRUE(OpenByAlias(destDatabase, dest, kind, true));
    destTable.Close();
    destTable.SetDatabaseName("dbDesno");
    destTable.SetTableName("NEMOGOCI");
    destTable.Open();
    const auto got = Records(destTable);
    destTable.Close();
    destDatabase.Close();
    std::vector<std::int64_t> ids;
    for (const auto& row : got) ids.push_back(row[0].ToInt64());
    EXPECT_EQ(ids, std::vector<std::int64_t>{3});
    EXPECT_EQ(Transfered("NEMOGOCI"), static_cast<int>(ids.size()));
  }
}

TEST_F(EdgeCases, WithoutAChosenLimitABinaryObjectOfAnySizeArrivesWhole) {
  // One byte over five mebibytes, with no BlobLimit set, must arrive byte for byte and log
  // nothing.
  const Bytes large(5 * 1024 * 1024 + 1, 0xA5);
  MakeTable(ParadoxPath("src"), "SLIKE", {{"ID", ftInteger, 0}, {"DATA", ftBlob, 0}},
            {{Int(1), Variant::FromBytes(large)}});
  Tick("SLIKE");
  TTransferRun run = Run(ParadoxDirectory("dest"), dkParadox);
  run.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_EQ(errorLog.Lines(), std::vector<std::string>{});
  const auto got = ReadTable(ParadoxPath("dest"), "SLIKE");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0][1].ToBytes() == large);
  EXPECT_EQ(Transfered("SLIKE"), 1);
}

TEST_F(EdgeCases, ABinaryObjectAboveAChosenLimitIsLoggedAndTheRecordStillArrives) {
  const Bytes limit(400000, 0x5A);
  const Bytes over(400001, 0xA5);
  MakeTable(ParadoxPath("src"), "SLIKE", {{"ID", ftInteger, 0}, {"DATA", ftBlob, 0}},
            {{Int(1), Variant::FromBytes(limit)}, {Int(2), Variant::FromBytes(over)}});
  Tick("SLIKE");
  const std::string dest = ParadoxDirectory("dest");
  TTransferOptions options;
  // A blob of exactly 400000 bytes is still copied, while 400001 is logged and arrives as null.
  // Its record still arrives, so both count.
  options.BlobLimit = 400000;
  TTransferRun run = Run(dest, dkParadox, options);
  run.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_EQ(errorLog.Lines(),
            std::vector<std::string>{" <-Tabela-> SLIKE (ID:2) <-Napaka-> BLOB ni "
                                     "prenešen (390Kb>400Kb) <-Polje-> DATA"});
  const auto got = ReadTable(ParadoxPath("dest"), "SLIKE");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0][1].ToBytes(), limit);
  EXPECT_TRUE(got[1][1].IsNull());
  EXPECT_EQ(Transfered("SLIKE"), 2);
}

TEST_F(EdgeCases, ARefusedRecordIsLoggedWithItsNonEmptyValuesAndTheOthersArrive) {
  const std::vector<Column> columns = {
      {"ID", ftInteger, 0}, {"A", ftString, 10}, {"B", ftString, 10}};
  MakeTable(ParadoxPath("src"), "DVOJNIK", columns,
            {{Int(1), Str(""), Str("x")}, {Int(2), Str("b"), Str("z")}});
  // The destination already holds key 1, so the source's record 1 is refused.
  const std::string dest = ParadoxDirectory("dest");
  // The destination's own record 1 is kept. With AppendToExisting, the source's record 1 breaks
  // the primary key and is refused, while record 2 is appended.
  MakeTable(ParadoxPath("dest"), "DVOJNIK", columns, {{Int(1), Str("q"), Str("w")}}, "ID");
  Tick("DVOJNIK");
  TTransferOptions options;
  options.AppendToExisting = true;
  TTransferRun run = Run(dest, dkParadox, options);
  // With a company run, one line with the company name is written before the first error line, and
  // CompanyHeaderLogged reports it.
  run.SetCompanyRun(true);
  run.SetCompanyName("Zelmora d.o.o.");
  run.TransferDatabase(TTransferMode::tmSingle);

  // The refused CREATE of the existing table is a warning when appending.
  ASSERT_EQ(errorLog.Lines().size(), 3u);
  EXPECT_TRUE(errorLog.Lines()[0].starts_with(" <-Tabela-> DVOJNIK <-Opozorilo-> '"))
      << errorLog.Lines()[0];
  EXPECT_EQ(errorLog.Lines()[1], "Podjetje: Zelmora d.o.o.");
  const std::string& line = errorLog.Lines()[2];
  EXPECT_TRUE(line.starts_with(" <-Tabela-> DVOJNIK <-Napaka-> ")) << line;
  // The refused record is written as its non-empty values joined by ';'. Field A holds an empty
  // string, so record 1 reads 1;x.
  EXPECT_TRUE(line.ends_with(" <-Zapis-> 1;x")) << line;
  EXPECT_TRUE(run.CompanyHeaderLogged());
  EXPECT_EQ(Transfered("DVOJNIK"), 1);
  EXPECT_EQ(ReadTable(ParadoxPath("dest"), "DVOJNIK"),
            (std::vector<std::vector<Variant>>{{Int(1), Str("q"), Str("w")},
                                               {Int(2), Str("b"), Str("z")}}));
}

// Rows numbered 1 to count, each with the text "zapis " followed by its number, for the kNumbered
// columns.
std::vector<std::vector<Variant>> Numbered(int count) {
  std::vector<std::vector<Variant>> rows;
  for (int i = 1; i <= count; ++i) rows.push_back({Int(i), Str("zapis " + std::to_string(i))});
  return rows;
}
const std::vector<Column> kNumbered = {{"ID", ftInteger, 0}, {"TEKST", ftString, 20}};

TEST_F(EdgeCases, ProgressIsWrittenEveryFiftyRecordsAndTheFinalCountAtTheEnd) {
  MakeTable(ParadoxPath("src"), "STO20", kNumbered, Numbered(120));
  Tick("STO20", "T", 120);
  TTransferRun run = Run(ParadoxDirectory("dest"), dkParadox);
  struct Seen {
    int processed, copied, statusRow, ofCount;
    std::int64_t runProcessed;
  };
  std::vector<Seen> seen;
  // Reads the status row inside the callback, which shows that the count is written to the status
  // table by each pump, not only at the end.
  run.Hooks.OnProgress = [&](const TTransferProgress& p) {
    seen.push_back({p.Processed, p.Copied,
                    status.FieldByName(kStatusRecordTransferedField).AsInteger(),
                    p.TableRecordCount, p.RunProcessed});
  };
  run.TransferDatabase(TTransferMode::tmSingle);
  // Two pumps during the copy, then the table is done.
  ASSERT_EQ(seen.size(), 3u);
  // Of 120 records, progress comes at 50 and 100, then once more for the finished table at 120.
  EXPECT_EQ((std::vector<int>{seen[0].processed, seen[0].copied, seen[0].statusRow}),
            (std::vector<int>{50, 50, 50}));
  EXPECT_EQ((std::vector<int>{seen[1].processed, seen[1].copied, seen[1].statusRow}),
            (std::vector<int>{100, 100, 100}));
  EXPECT_EQ(seen[2].copied, 120);
  EXPECT_EQ(seen[0].ofCount, 120);
  // The run's own tally, which its rate is made of, counts the finished table once.
  EXPECT_EQ(
      (std::vector<std::int64_t>{seen[0].runProcessed, seen[1].runProcessed, seen[2].runProcessed}),
      (std::vector<std::int64_t>{50, 100, 120}));
  EXPECT_EQ(Transfered("STO20"), 120);
}

TEST_F(EdgeCases, AnAbortStopsAtTheNextFiftiethRecordWithWhatArrivedCommitted) {
  MakeTable(ParadoxPath("src"), "TISOC", kNumbered, Numbered(1000));
  MakeTable(ParadoxPath("src"), "ZADNJA", kNumbered, Numbered(3));
  Tick("TISOC");
  Tick("ZADNJA");
  const std::string dest = InterBaseDatabase("dest");
  TTransferRun run = Run(dest, dkInterBase);
  // The operator clicks while records 51 to 100 are copied; the click is taken in by the
  // pumping after record 100.
  bool clicked = false;
  int pumps = 0;
  UiSeams seams;
  // The second pump, the one after record 100, sets the click, and AbortRequested reports it
  // there. This puts the stop after record 100 of TISOC.
  seams.processMessages = [&] {
    if (++pumps == 2) clicked = true;
  };
  // The seams are installed only for this scope, so other tests pump messages as before.
  ScopedUiSeams scoped(seams);
  run.Hooks.AbortRequested = [&] { return clicked; };
  run.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_EQ(Transfered("TISOC"), 100);
  EXPECT_EQ(Transfered("ZADNJA"), 0);
  ASSERT_TRUE(OpenByAlias(destDatabase, dest, dkInterBase, true));
  TQuery count;
  count.SetDatabaseName("dbDesno");
  count.SQL().Add("SELECT COUNT(*) FROM TISOC");
  count.Open();
  // The 100 records copied before the stop stay committed in the InterBase destination.
  EXPECT_EQ(count.Fields(0).AsInteger(), 100);
  count.Close();
  // The walk ended too: the next table was never created.
  TStringList names;
  destDatabase.GetTableNames(names);
  EXPECT_EQ(names.Count(), 1);
  // The stop is the run's to tell: one line naming where it stopped and what had arrived.
  EXPECT_TRUE(run.Outcome().Aborted);
  // TISOC did not finish, so no table counts as copied, though 100 of its records arrived.
  EXPECT_EQ(run.Outcome().TablesCopied, 0);
  EXPECT_EQ(run.Outcome().RecordsCopied, 100);
  EXPECT_EQ(errorLog.Lines(),
            (std::vector<std::string>{
                " <-Tabela-> TISOC <-Napaka-> Prenos prekinjen: prepisanih tabel 0 od 2, "
                "zapisov 100"}));
}

// A run writes the count of every ticked table, also of those it does not copy: an earlier
// run's count must never pass for this one's. An unticked row keeps what it had.
TEST_F(EdgeCases, EveryTickedRowStartsTheRunAtNothingCopied) {
  MakeTable(ParadoxPath("src"), "NOVA", kNumbered, Numbered(3));
  MakeTable(ParadoxPath("src"), "OBSTAJA", kNumbered, Numbered(3));
  MakeTable(ParadoxPath("src"), "PREZRTA", kNumbered, Numbered(3));
  const std::string dest = ParadoxDirectory("dest");
  MakeTable(ParadoxPath("dest"), "OBSTAJA", kNumbered, Numbered(5));
  Tick("NOVA", "T", 3);
  Tick("OBSTAJA", "T", 3);
  Tick("PREZRTA", "F", 3);
  // Every row starts at 3, so a row the run does not write keeps 3, and a written row shows the
  // run's own count.
  for (status.First(); !status.Eof(); status.Next()) {
    status.Edit();
    status.FieldByName(kStatusRecordTransferedField).SetAsInteger(3);
    status.Post();
  }
  TTransferRun run = Run(dest, dkParadox);
  run.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_EQ(Transfered("NOVA"), 3);
  // OBSTAJA already exists at the destination and neither drop nor append is set. It is refused,
  // and its row goes to 0 rather than keeping 3.
  EXPECT_EQ(Transfered("OBSTAJA"), 0);
  // PREZRTA is ticked "F" and keeps the 3 it had.
  EXPECT_EQ(Transfered("PREZRTA"), 3);
  EXPECT_EQ(run.Outcome().TablesTicked, 2);
  EXPECT_EQ(run.Outcome().TablesCopied, 1);
  EXPECT_EQ(run.Outcome().TablesRefused, 1);
  EXPECT_EQ(run.Outcome().RecordsCopied, 3);
  EXPECT_FALSE(run.Outcome().Aborted);
  // One of the two ticked tables was refused, so not everything arrived, though the run was not
  // aborted.
  EXPECT_FALSE(run.Outcome().EverythingArrived());
}

TEST_F(EdgeCases, AnExistingTableIsSkippedAppendedToOrDroppedAndCreatedAnew) {
  MakeTable(ParadoxPath("src"), "OBSTAJA", kNumbered, Numbered(3));
  struct Case {
    const char* name;
    bool drop;
    bool append;
    std::vector<std::int64_t> ids;  // at the destination afterwards
    int transfered;
    // The refused CREATE: an error when the table is skipped, a warning when appending.
    int errors;
    int warnings;
  };
  const Case cases[] = {
      {"neither: skipped", false, false, {7}, 0, 1, 0},
      {"append", false, true, {7, 1, 2, 3}, 3, 0, 1},
      {"drop", true, false, {1, 2, 3}, 3, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own destination directory, so one case's result does not meet the next.
    const std::string destName = "dest" + std::to_string(n++);
    const std::string dest = ParadoxDirectory(destName);
    // Another layout of the same name: only a drop makes the source's layout.
    MakeTable(ParadoxPath(destName), "OBSTAJA", {{"ID", ftInteger, 0}, {"STARO", ftFloat, 0}},
              {{Int(7), Variant::FromFloat(1.5)}});
    // Empties the status table, so the only ticked row is this case's OBSTAJA.
    status.First();
    while (!status.Eof()) status.Delete();
    Tick("OBSTAJA");
    TTransferOptions options;
    options.DropExisting = c.drop;
    options.AppendToExisting = c.append;
    errorLog = {};
    TTransferRun run = Run(dest, dkParadox, options);
    run.TransferDatabase(TTransferMode::tmSingle);
    const auto rows = ReadTable(ParadoxPath(destName), "OBSTAJA");
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) ids.push_back(row[0].ToInt64());
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(Transfered("OBSTAJA"), c.transfered);
    EXPECT_EQ(errorLog.Errors(), c.errors);
    EXPECT_EQ(errorLog.Warnings(), c.warnings);
    // Whichever the case, every line names the table and nothing else.
    for (const auto& line : errorLog.Lines())
      EXPECT_TRUE(line.starts_with(" <-Tabela-> OBSTAJA <-")) << line;
  }
}

}  // namespace
}  // namespace selvane::transfertest

namespace selvane::transfertest {
namespace {

TEST_F(EdgeCases, ACopyFailingPartWayCommitsWhatArrivedAndSaysSo) {
  MakeTable(ParadoxPath("src"), "PREKINJENA", kNumbered, Numbered(120));
  Tick("PREKINJENA");
  const std::string dest = InterBaseDatabase("dest");
  TTransferRun run = Run(dest, dkInterBase);
  // Something fails between records 100 and 101 (here: showing the progress).
  bool failed = false;
  run.Hooks.OnProgress = [&](const TTransferProgress& p) {
    // The failed flag makes the throw happen only once, when record 100 is shown. A later progress
    // call for the table's end then passes through.
    if (p.Processed == 100 && !failed) {
      failed = true;
      throw EDatabaseError("Ni prostora na disku");
    }
  };
  run.TransferDatabase(TTransferMode::tmSingle);
  // The cause is logged as one line with its message in quotes.
  EXPECT_EQ(errorLog.Lines(),
            std::vector<std::string>{" <-Tabela-> PREKINJENA <-Napaka-> 'Ni prostora na disku'"});
  // The status row shows the 100 records that arrived, and the count query below finds them
  // committed.
  EXPECT_EQ(Transfered("PREKINJENA"), 100);
  ASSERT_TRUE(OpenByAlias(destDatabase, dest, dkInterBase, true));
  TQuery count;
  count.SetDatabaseName("dbDesno");
  count.SQL().Add("SELECT COUNT(*) FROM PREKINJENA");
  count.Open();
  EXPECT_EQ(count.Fields(0).AsInteger(), 100);
}

}  // namespace
}  // namespace selvane::transfertest

namespace selvane::transfertest {
namespace {

TEST_F(EdgeCases, WhatTheSourceCouldNotReadExactlyIsLogged) {
  // Skipped where the Paradox test data directory is absent.
  if (!std::filesystem::exists(TestData())) GTEST_SKIP() << "no Paradox test data";
  // Russian text in code page 1251 under a header that names 936.
  CopyParadoxTable(TestData() / "paradoxdriver/db/NOTE1251.DB", ParadoxPath("src"), "NOTE1251");
  Tick("NOTE1251");
  TTransferRun run = Run(ParadoxDirectory("dest"), dkParadox);
  run.TransferDatabase(TTransferMode::tmSingle);
  // Two values hold characters the code page has no mapping for. They give one warning naming the
  // count and the first record and field, not an error.
  EXPECT_EQ(errorLog.Lines(),
            std::vector<std::string>{" <-Tabela-> NOTE1251 <-Opozorilo-> 2 vrednosti z znaki, ki "
                                     "jih kodna stran ne pozna (prva v zapisu 1, polje Note)"});
  EXPECT_EQ(errorLog.Warnings(), 1);
  EXPECT_EQ(errorLog.Errors(), 0);
  // The records still arrive, with what could be read.
  EXPECT_EQ(Transfered("NOTE1251"), 2);
}

}  // namespace
}  // namespace selvane::transfertest

namespace selvane::transfertest {
namespace {

// A table that cannot be opened at the source or created at the destination is one line
// naming it and the cause, and its row shows that nothing arrived; the tables after it go on.
TEST_F(EdgeCases, ATableThatCannotBeOpenedOrCreatedIsOneLineAndTheOthersGoOn) {
  if (!std::filesystem::exists(TestData())) GTEST_SKIP() << "no Paradox test data";
  // A table whose blob file is missing; an empty table whose name is too long for InterBase.
  CopyParadoxTable(TestData() / "paradoxdriver/db/CUSTOMER.DB", ParadoxPath("src"), "BREZMB");
  // Without its blob file, BREZMB cannot be opened at the source.
  std::filesystem::remove(ParadoxPath("src") / "BREZMB.MB");
  const std::string longName = "Tabela_z_zelo_dolgim_imenom_ki_ga_ne_sprejme";
  MakeTable(ParadoxPath("src"), longName, {{"ID", ftInteger, 0}}, {});
  MakeTable(ParadoxPath("src"), "ZDRAVA", {{"ID", ftInteger, 0}}, {{Int(1)}, {Int(2)}});
  for (const std::string& table : {std::string("BREZMB"), longName, std::string("ZDRAVA")})
    Tick(table);
  TTransferRun run = Run(InterBaseDatabase("dest"), dkInterBase);
  run.TransferDatabase(TTransferMode::tmSingle);
  // One error line per failing table, and none for ZDRAVA, whose two records arrive.
  ASSERT_EQ(errorLog.Lines().size(), 2u) << errorLog.Lines().back();
  EXPECT_EQ(errorLog.Errors(), 2);
  for (const std::string& table : {std::string("BREZMB"), longName}) {
    SCOPED_TRACE(table);
    const auto line =
        std::find_if(errorLog.Lines().begin(), errorLog.Lines().end(), [&](const std::string& l) {
          return l.starts_with(" <-Tabela-> " + table + " <-Napaka-> '");
        });
    ASSERT_NE(line, errorLog.Lines().end());
    // The quoted cause must not be empty: the line is longer than the same text with empty quotes.
    EXPECT_GT(line->size(), (" <-Tabela-> " + table + " <-Napaka-> ''").size());
  }
  // The empty table was not created: its row is no longer "0 of 0, complete" but the line says
  // why; the table without its blob file did not arrive whole.
  EXPECT_EQ(Transfered(longName), 0);
  EXPECT_EQ(Transfered("ZDRAVA"), 2);
}

// With Verify every table is read back after its copy and compared value by value.
TEST_F(EdgeCases, VerifyReadsTheCopyBackAndNamesEachDifference) {
  MakeTable(
      ParadoxPath("src"), "PREVERI",
      {{"ID", ftInteger, 0}, {"NAZIV", ftString, 20}, {"D", ftDate, 0}, {"ZNESEK", ftCurrency, 0}},
      {{Int(1), Str("a"), Stamp(99, 1, 2), Variant::FromFloat(1.25)},
       {Int(2), Str("b"), Stamp(1819, 12, 14), Variant::FromFloat(-3.5)},
       {Int(3), Null(), Null(), Null()}});
  Tick("PREVERI");
  for (const TDatabaseKind kind : {dkParadox, dkInterBase}) {
    SCOPED_TRACE(int(kind));
    errorLog = {};
    const std::string dest =
        kind == dkParadox ? ParadoxDirectory("verify") : InterBaseDatabase("verify");
    // Verify is set for this run, and OnVerified collects each table's result.
    TTransferRun run = Run(dest, kind, {.Verify = true});
    std::vector<std::pair<std::string, TVerifyResult>> verified;
    run.Hooks.OnVerified = [&](const std::string& table, const TVerifyResult& result) {
      verified.emplace_back(table, result);
    };
    run.TransferDatabase(TTransferMode::tmSingle);
    EXPECT_EQ(errorLog.Errors(), 0) << errorLog.Lines().back();
    ASSERT_EQ(verified.size(), 1u);
    // All three records compare equal, including the all-null record. The year-99 date, moved to
    // 1999 at the destination, also passes, as the DRUGACE comparison below confirms.
    EXPECT_TRUE(verified[0].second.Verified());
    EXPECT_EQ(verified[0].second.Records, 3);
  }

  // A value that differs is named by table, record and field.
  MakeTable(
      ParadoxPath("src"), "DRUGACE",
      {{"ID", ftInteger, 0}, {"NAZIV", ftString, 20}, {"D", ftDate, 0}, {"ZNESEK", ftCurrency, 0}},
      {{Int(1), Str("a"), Stamp(1999, 1, 2), Variant::FromFloat(1.25)},
       {Int(2), Str("x"), Stamp(1819, 12, 14), Variant::FromFloat(-3.5)},
       {Int(3), Null(), Null(), Null()}});
  // VerifyCopy is called directly on two source tables, without a run, so the difference is
  // exactly the one written into DRUGACE.
  TTable sent;
  sent.SetDatabaseName(ParadoxPath("src").string());
  sent.SetTableName("PREVERI");
  sent.Open();
  TTable got;
  got.SetDatabaseName(ParadoxPath("src").string());
  got.SetTableName("DRUGACE");
  got.Open();
  TErrorLog log;
  const TVerifyResult result = VerifyCopy(sent, got, "PREVERI", 400000, 0, log);
  EXPECT_FALSE(result.Verified());
  // DRUGACE also differs in the date, 1999 against 99, yet only NAZIV counts as a mismatch. The
  // moved year compares equal to the one sent.
  EXPECT_EQ(result.Mismatches, 1);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{" <-Tabela-> PREVERI <-Napaka-> preverjanje: "
                                                  "zapis 2, polje NAZIV: poslano 'b', prebrano "
                                                  "'x'"});
}

// The checksums of a column do not depend on the order of the rows, and a value twice is not
// the same as no value (as it would be under an exclusive or): the same rows in another order
// sum alike, a row repeated in place of another does not, though the comparison of either
// pair finds differences record by record.
TEST_F(EdgeCases, ColumnChecksumsIgnoreRowOrderAndCountEachValue) {
  const std::vector<Column> columns = {
      {"ID", ftInteger, 0}, {"NAZIV", ftString, 20}, {"ZNESEK", ftCurrency, 0}};
  const std::vector<std::vector<Variant>> rows = {{Int(1), Str("Čebula"), Variant::FromFloat(1.25)},
                                                  {Int(2), Str("Šipek"), Variant::FromFloat(-3.5)},
                                                  {Int(3), Null(), Null()}};
  MakeTable(ParadoxPath("src"), "VRSTNI", columns, rows);
  // Same rows, moved: OBRNJENI holds records 3, 1 and 2.
  MakeTable(ParadoxPath("src"), "OBRNJENI", columns, {rows[2], rows[0], rows[1]});
  // Row 1 three times against row 1 once: under an exclusive or, 1 ^ 1 ^ 1 = 1 and the sums
  // would agree.
  MakeTable(ParadoxPath("src"), "PONOVLJENI", columns, {rows[0], rows[0], rows[0]});
  MakeTable(ParadoxPath("src"), "EDINI", columns, {rows[0]});
  auto compare = [&](const std::string& sentName, const std::string& gotName) {
    TTable sent;
    sent.SetDatabaseName(ParadoxPath("src").string());
    sent.SetTableName(sentName);
    sent.Open();
    TTable got;
    got.SetDatabaseName(ParadoxPath("src").string());
    got.SetTableName(gotName);
    got.Open();
    TErrorLog log;
    return VerifyCopy(sent, got, sentName, 0, 0, log);
  };
  // The record-by-record comparison finds differences, while each column's checksums still agree.
  const TVerifyResult reordered = compare("VRSTNI", "OBRNJENI");
  EXPECT_GT(reordered.Mismatches, 0);
  ASSERT_EQ(reordered.Checksums.size(), 3u);
  for (const TColumnChecksums& column : reordered.Checksums) {
    EXPECT_EQ(column.Source, column.Destination) << column.Column;
    // Three values per column, although record 3 holds nulls in NAZIV and ZNESEK, so null values
    // are counted too.
    EXPECT_EQ(column.SourceValues, 3) << column.Column;
    EXPECT_EQ(column.Source.size(), 64u) << column.Column;
  }
  const TVerifyResult repeated = compare("EDINI", "PONOVLJENI");
  ASSERT_EQ(repeated.Checksums.size(), 3u);
  for (const TColumnChecksums& column : repeated.Checksums) {
    // One row against the same row three times gives different checksums in every column, with
    // three values counted at the destination.
    EXPECT_NE(column.Source, column.Destination) << column.Column;
    EXPECT_EQ(column.DestinationValues, 3) << column.Column;
  }
}

}  // namespace
}  // namespace selvane::transfertest
