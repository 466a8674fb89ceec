// Every route between the five kinds of database the transfer reaches: Paradox, InterBase, and
// through ODBC SQLite, PostgreSQL and MariaDB, each a stock server of the fixture. One table
// holds every Paradox field type with the values that break things (years 1 and 9999,
// milliseconds, č š ž, a 5 MB picture, a 100 KB memo, binary with zero bytes, column names
// that are reserved words somewhere); it goes from Paradox to the route's source, then over the
// route, and every value at the end is compared one by one with the original.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TransferFixture.h"
#include "core/DateTime.h"
#include "support/RealDrivers.h"
#include "transfer/ends/OdbcSource.h"

namespace selvane::transfertest {
namespace {

enum class End { Paradox, InterBase, Sqlite, PostgreSql, MariaDb };

// The returned names serve three ways: as parts of the test names built by RouteName, as the
// dialect name Copy expects an ODBC destination to choose, and as the key by which Driver looks up
// the fixture's real driver.
const char* EndName(End end) {
  switch (end) {
    case End::Paradox:
      return "Paradox";
    case End::InterBase:
      return "InterBase";
    case End::Sqlite:
      return "SQLite";
    case End::PostgreSql:
      return "PostgreSQL";
    case End::MariaDb:
      return "MariaDB";
  }
  // Reached only for a value outside the five enumerators.
  return "?";
}

bool IsOdbc(End end) { return end == End::Sqlite || end == End::PostgreSql || end == End::MariaDb; }

// All three ODBC ends share the dkSqlServer kind. Copy tells them apart only by the dialect the
// destination chooses.
TDatabaseKind KindOf(End end) {
  if (IsOdbc(end)) return dkSqlServer;
  return end == End::InterBase ? dkInterBase : dkParadox;
}

struct Route {
  End from;
  End to;
};

// For example, {Sqlite, MariaDb} gives "SQLiteToMariaDB". It has letters only, so it is fit as a
// parameterized test name.
std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
  return std::string(EndName(info.param.from)) + "To" + EndName(info.param.to);
}

// Every ordered pair of distinct ends: 5 × 5 minus the 5 same-end pairs gives 20 routes, each both
// ways.
std::vector<Route> AllRoutes() {
  const End ends[] = {End::Paradox, End::InterBase, End::Sqlite, End::PostgreSql, End::MariaDb};
  std::vector<Route> routes;
  for (const End from : ends)
    for (const End to : ends)
      if (from != to) routes.push_back({from, to});
  return routes;
}

// A linear congruential step per byte, keeping bits 16 to 23 of the state. The same seed gives the
// same bytes on every run, and each field gets its own seed so no two blobs match.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  unsigned state = seed;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  // Zero bytes where a text reading would stop.
  if (size > 3) bytes[1] = bytes[size / 2] = 0;
  // Only sizes above 3 get the zeros. For size 16, bytes 1 and 8 are zero, and for size 10, bytes
  // 1 and 5.
  return bytes;
}

Variant Stamp(int y, int mo, int d, int h, int mi, int s, int ms) {
  return Variant::FromDateTime(CombineDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s, ms)));
}

// Goes through unsigned char because toupper of a negative char is undefined. Bytes above 127 keep
// their value.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class DialectRoutes : public TransferFixture, public ::testing::WithParamInterface<Route> {
 protected:
  // The original: every Paradox field type, three records.
  void MakeOriginal(const std::string& name) {
    // The field order below must match the value order of each AppendRecord: 21 fields, 21 values
    // in the first two records.
    TTable table;
    table.SetDatabaseName(ParadoxPath("originals").string());
    table.SetTableName(name);
    auto& defs = table.FieldDefs();
    defs.Add("ID", ftInteger, 0);
    defs.Add("Naziv", ftString, 40);
    defs.Add("Stevilo", ftFloat, 0);
    defs.Add("Denar", ftCurrency, 0);
    defs.Add("Kratko", ftSmallint, 0);
    defs.Add("Dolgo", ftInteger, 0);
    defs.Add("Tocno", ftBCD, 4);
    defs.Add("Datum", ftDate, 0);
    defs.Add("Ura", ftTime, 0);
    defs.Add("Trenutek", ftDateTime, 0);
    defs.Add("Opis", ftMemo, 40);
    defs.Add("Oblika", ftFmtMemo, 40);
    defs.Add("Slika", ftGraphic, 10);
    defs.Add("Ole", ftParadoxOle, 10);
    defs.Add("Podatki", ftBlob, 10);
    defs.Add("Logicno", ftBoolean, 0);
    defs.Add("Bajti", ftBytes, 16);
    defs.Add("Stevec", ftAutoInc, 0);
    // Reserved words: LONG in Firebird, BINARY in PostgreSQL, KEY in MariaDB.
    defs.Add("LONG", ftInteger, 0);
    defs.Add("BINARY", ftString, 10);
    defs.Add("KEY", ftString, 10);
    table.CreateTable();
    table.Open();
    // Appends the sentence until the byte count (UTF-8, so č š ž take two bytes each) reaches
    // 100000.
    const std::string memo = [] {
      std::string text;
      while (text.size() < 100000) text += "Čebelica šumi žametno; ";
      return text;
    }();
    // The first record holds the upper edges: smallint -32767, integer 2147483647, years 1 and
    // 9999 with 999 ms, and the large memo and blobs. Stevec is left null.
    table.AppendRecord({Variant::FromInteger(1),
                        Variant::FromString("čšž ČŠŽ ćđ"),
                        Variant::FromFloat(3.141592653589793),
                        Variant::FromFloat(1234.56),
                        Variant::FromInteger(-32767),
                        Variant::FromInteger(2147483647),
                        Variant::FromString("12345.6789"),
                        Stamp(1, 1, 1, 0, 0, 0, 0),
                        Stamp(1899, 12, 30, 23, 59, 59, 0),
                        Stamp(9999, 12, 31, 23, 59, 59, 999),
                        Variant::FromString(memo),
                        Variant::FromBytes(Pattern(3000, 1)),
                        Variant::FromBytes(Pattern(5 * 1024 * 1024, 2)),
                        Variant::FromBytes(Pattern(20000, 3)),
                        Variant::FromBytes(Pattern(70000, 4)),
                        Variant::FromBoolean(true),
                        Variant::FromBytes(Pattern(16, 5)),
                        Variant::Null(),
                        Variant::FromInteger(7),
                        Variant::FromString("b"),
                        Variant::FromString("k")});
    // The second record holds the other edges, with most blobs and the reserved-word columns null.
    table.AppendRecord({Variant::FromInteger(2),
                        Variant::FromString("Žabe in kače"),
                        Variant::FromFloat(-0.000123456789),
                        Variant::FromFloat(-99.99),
                        Variant::FromInteger(0),
                        Variant::FromInteger(-2147483647),
                        Variant::FromString("-0.0001"),
                        Stamp(9999, 12, 31, 0, 0, 0, 0),
                        Stamp(1899, 12, 30, 0, 0, 1, 0),
                        Stamp(1, 1, 1, 0, 0, 0, 1),
                        Variant::FromString("kratko"),
                        Variant::FromBytes(Pattern(10, 6)),
                        Variant::FromBytes(Pattern(9000, 7)),
                        Variant::Null(),
                        Variant::Null(),
                        Variant::FromBoolean(false),
                        Variant::Null(),
                        Variant::Null(),
                        Variant::Null(),
                        Variant::Null(),
                        Variant::Null()});
    // Only the ID is given, so every other field of this record goes unset.
    table.AppendRecord({Variant::FromInteger(3)});
    table.Close();
  }

  // The alias or data source of an end, created for this test.
  std::string Place(End end, const std::string& label) {
    // Paradox and InterBase places are made fresh under the label. The ODBC ends reuse the
    // fixture's one data source per server, which is why the test drops its table there at the
    // end.
    switch (end) {
      case End::Paradox:
        return ParadoxDirectory(label);
      case End::InterBase:
        return InterBaseDatabase(label);
      case End::Sqlite:
      case End::PostgreSql:
      case End::MariaDb:
        return Driver(end).dataSource;
    }
    return {};
  }

  static const test::RealDriver& Driver(End end) { return test::FindRealDriver(EndName(end)); }

  // One run from one end to another; the ODBC ends log in as the fixture says.
  void Copy(End from, const std::string& fromName, End to, const std::string& toName,
            THdbc& fromConnection, THdbc& toConnection) {
    // DropExisting replaces a table of the same name already at the destination, so a leftover
    // from a failed run does not block the copy.
    TTransferObjects objects = Objects();
    TTransferEnds ends = DesktopEnds(fromName, KindOf(from), toName, KindOf(to));
    ends.SourceConnection = &fromConnection;
    ends.DestConnection = &toConnection;
    TTransferOptions options;
    options.DropExisting = true;
    TTransferRun run(objects, ends, options);
    Hook(run);
    // Applies the settings of the fixture driver whose data source has this name, then connects.
    // The name's flag is ignored.
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string& name, bool) {
      for (const auto& driver : test::DestinationDrivers())
        if (driver.dataSource == name) driver.UseDataSource(connection);
      connection.Connect();
      return true;
    };
    std::string dialect;
    run.Hooks.OnDestinationDialect = [&](const TDialect& chosen) { dialect = chosen.Name; };
    run.TransferDatabase(TTransferMode::tmSingle);
    // An ODBC destination writes in the dialect its driver names.
    if (IsOdbc(to)) {
      EXPECT_EQ(dialect, EndName(to));
    }
  }

  // Every record of a table, by its ID, each value under its upper-case column name.
  using Row = std::map<std::string, Variant>;
  // A forward-only ODBC data set stands on its first record once open.
  std::map<std::int64_t, Row> Read(TDataSet& dataSet, bool rewind) {
    // Rows are keyed by ID, and each column name is upper-cased, so a name a server folds to lower
    // case still meets the original's. A repeated ID would overwrite its row, which the size check
    // in the test then catches.
    std::map<std::int64_t, Row> rows;
    if (rewind) dataSet.First();
    while (!dataSet.Eof()) {
      Row row;
      for (int i = 0; i < dataSet.FieldCount(); ++i)
        row[Upper(dataSet.Fields(i).FieldName())] = dataSet.Fields(i).AsVariant();
      rows[row["ID"].ToInt64()] = std::move(row);
      dataSet.Next();
    }
    return rows;
  }

  std::map<std::int64_t, Row> ReadEnd(End end, const std::string& place, const std::string& table,
                                      THdbc& connection) {
    if (IsOdbc(end)) {
      // The ODBC path reads through the fixture's connection. The data set is not rewound, as the
      // comment above requires.
      TwwOEDataSet dataSet;
      OpenOdbcSource(dataSet, connection, table);
      auto rows = Read(dataSet, false);
      CloseOdbcSource(dataSet);
      return rows;
    }
    TDatabase database;
    // LoginPrompt off keeps the reopening from asking anything. The alias is set, as the last
    // argument of OpenByAlias says.
    database.SetDatabaseName("dbPregled");
    database.SetLoginPrompt(false);
    EXPECT_TRUE(OpenByAlias(database, place, KindOf(end), true));
    TTable read;
    read.SetDatabaseName(database.DatabaseName());
    read.SetTableName(table);
    read.Open();
    auto rows = Read(read, true);
    read.Close();
    database.Close();
    return rows;
  }

  // Desktop ends return at once. The ODBC table is dropped with the server's identifier quote
  // (backtick for MariaDB), and a failed drop is swallowed so cleanup never fails the route.
  void DropAt(End end, THdbc& connection, const std::string& table) {
    if (!IsOdbc(end)) return;
    try {
      THstmt drop;
      drop.SetHdbc(&connection);
      const std::string quote = end == End::MariaDb ? "`" : "\"";
      drop.SetSQL("DROP TABLE " + quote + table + quote);
      drop.Execute();
    } catch (const std::exception&) {
    }
  }
};

TEST_P(DialectRoutes, EveryValueOfEveryFieldTypeArrives) {
  const Route route = GetParam();
  // A unique table name keeps concurrent runs apart on the shared ODBC servers.
  const std::string table = test::UniqueName("VSI_TIPI");
  const std::string originals = ParadoxDirectory("originals");
  MakeOriginal(table);
  Tick(table);

  THdbc first;
  THdbc second;
  THdbc reader;
  std::string from = originals;
  // For any source other than Paradox, the original is first loaded into the route's source.
  // `none` fills the source-connection slot that a Paradox source does not use.
  if (route.from != End::Paradox) {
    from = Place(route.from, "from");
    THdbc none;
    Copy(End::Paradox, originals, route.from, from, none, first);
    // Any line that is not a warning stops the test here, since a damaged source would make the
    // route's comparison meaningless.
    for (const auto& line : errorLog.Lines())
      if (line.find("<-Opozorilo->") == std::string::npos) FAIL() << "loading the source: " << line;
  }
  const std::string to = Place(route.to, "to");
  // The route under test. `first` is the source's connection, as filled in by the loading copy.
  Copy(route.from, from, route.to, to, first, second);
  // Warnings (the year rule's, for year 1) say what changed; anything else is a loss.
  for (const auto& line : errorLog.Lines())
    if (line.find("<-Opozorilo->") == std::string::npos) ADD_FAILURE() << line;

  // The original, read as the transfer reads it, against what arrived.
  TTable original;
  original.SetDatabaseName(ParadoxPath("originals").string());
  original.SetTableName(table);
  original.Open();
  // Expected holds each original value as the comparison should see it, under the same upper-cased
  // names Read uses.
  std::map<std::int64_t, Row> expected;
  for (original.First(); !original.Eof(); original.Next()) {
    Row row;
    for (int i = 0; i < original.FieldCount(); ++i)
      row[Upper(original.Fields(i).FieldName())] = Expected(original.Fields(i));
    expected[row["ID"].ToInt64()] = std::move(row);
  }
  original.Close();

  // A separate connection reads the destination, leaving `first` for dropping the source table.
  if (IsOdbc(route.to)) Driver(route.to).UseDataSource(reader);
  const auto arrived = ReadEnd(route.to, to, table, reader);
  // A missing or extra record stops the test before the per-value loop.
  ASSERT_EQ(arrived.size(), expected.size());
  for (const auto& [id, row] : expected) {
    const auto got = arrived.find(id);
    ASSERT_NE(got, arrived.end()) << "record " << id;
    for (const auto& [column, value] : row) {
      const auto cell = got->second.find(column);
      // A missing column is reported, and the rest of the record is still compared.
      if (cell == got->second.end()) {
        ADD_FAILURE() << "record " << id << ": no column " << column;
        continue;
      }
      ExpectSameValue(cell->second, value, "record " + std::to_string(id) + " " + column);
    }
  }

  // Drops the table at both ends. For desktop ends this does nothing.
  for (const auto& [end, connection] :
       {std::pair<End, THdbc*>{route.from, &first}, std::pair<End, THdbc*>{route.to, &reader}})
    DropAt(end, *connection, table);
}

// One instance for each of the 20 routes, named by RouteName.
INSTANTIATE_TEST_SUITE_P(EachRoute, DialectRoutes, ::testing::ValuesIn(AllRoutes()), RouteName);

}  // namespace
}  // namespace selvane::transfertest
