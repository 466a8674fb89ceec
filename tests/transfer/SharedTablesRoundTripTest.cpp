// Every real Paradox table of the shared test data into a stock PostgreSQL, MariaDB and SQLite
// database and back into a Paradox folder, each way by the transfer's own run as a user runs
// it: the source folder listed, every table ticked, dropped and created anew at the
// destination; then the destination database listed and every table copied back. Each value
// that comes back is compared with the source as the Paradox reader reads it, after the
// widening its column type went through (see ExpectedRows). What cannot arrive must be an
// error-log line naming the table, the record and the cause; the test knows each such line and
// fails on any other, so a new loss cannot hide among the expected ones.
//
// Each destination gets a database of its own, made as a user makes one, so that listing it
// finds only these tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "TransferFixture.h"
#include "desktop/paradox/ParadoxReader.h"
#include "support/RealDrivers.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/ends/TableList.h"
#include "transfer/schema/StructureCopy.h"

namespace selvane::transfertest {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void Execute(THdbc& connection, const std::string& sql) {
  THstmt stmt;
  stmt.SetHdbc(&connection);
  stmt.SetSQL(sql);
  stmt.Execute();
  stmt.Close();
}

// A database of this test on the destination's server, dropped again at the end; a file for
// SQLite. Use() points a connection at it through its driver, as a connection string does.
class PrivateDatabase {
 public:
  explicit PrivateDatabase(const test::RealDriver& driver) : driver_(driver) {
    if (!driver_.serverBased) {
      name_ = test::ScratchFile("round_trip") + ".db";
      return;
    }
    name_ = test::UniqueName("round_trip");
    THdbc admin;
    driver_.UseDataSource(admin);
    admin.Connect();
    Execute(admin, CreateStatement());
  }
  ~PrivateDatabase() {
    try {
      if (!driver_.serverBased) {
        std::filesystem::remove(name_);
        return;
      }
      THdbc admin;
      driver_.UseDataSource(admin);
      admin.Connect();
      Execute(admin, "DROP DATABASE " + name_ +
                         (driver_.name == "PostgreSQL" ? " WITH (FORCE)" : std::string()));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "dropping " << name_ << ": " << e.what();
    }
  }
  PrivateDatabase(const PrivateDatabase&) = delete;
  PrivateDatabase& operator=(const PrivateDatabase&) = delete;

  void Use(THdbc& connection) const {
    connection.SetDataSource("");
    connection.SetDriver(driver_.driver);
    connection.SetUserName(driver_.UserName());
    connection.SetPassword(driver_.Password());
    connection.Attributes().Clear();
    for (const std::string& line : Attributes()) connection.Attributes().Add(line);
  }

 private:
  // The statements a user types: PostgreSQL's documented way to a UTF-8 database whatever the
  // cluster's default, MariaDB's plain one (Debian's server keeps utf8mb4).
  std::string CreateStatement() const {
    if (driver_.name == "PostgreSQL")
      return "CREATE DATABASE " + name_ + " ENCODING 'UTF8' TEMPLATE template0";
    return "CREATE DATABASE " + name_;
  }
  std::vector<std::string> Attributes() const {
    if (!driver_.serverBased) return {"Database=" + name_, "Timeout=20000"};
    std::vector<std::string> lines;
    for (const std::string& line : driver_.DriverAttributes())
      lines.push_back(line.rfind("DATABASE=", 0) == 0 ? "DATABASE=" + name_ : line);
    return lines;
  }

  const test::RealDriver& driver_;
  std::string name_;
};

// The folders of the shared data, each a Paradox directory of its own (names repeat between
// them: CUSTOMER, AREACODE, HERCULES).
std::vector<std::filesystem::path> SharedFolders() {
  std::set<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TestData())) {
    if (!entry.is_regular_file()) continue;
    if (Upper(entry.path().extension().string()) == ".DB")
      folders.insert(entry.path().parent_path());
  }
  return {folders.begin(), folders.end()};
}

// A line the run must write, and the only kind it may: the folder, the table (upper case),
// whether it is a warning, and what it says. A line about one record names it by the value of
// its first field: the record is refused (`field` empty) or arrives without that field's value.
// A table that cannot be read at all does not come back (`record` and `field` empty, `lost`).
struct ExpectedLine {
  const char* folder;
  const char* table;
  bool warning;
  const char* says;
  const char* record = "";
  const char* field = "";
  bool lost = false;
};

// What cannot arrive, and why. Every line comes from reading the Paradox source or from the
// rule for large binary values, so it is the same for each destination:
// - TypSammlung's fifth record holds the day -0001-12-31, which no destination takes;
// - NOTE1251's memo is Windows-1251 text under a header that names code page 936: two values
//   hold bytes 936 cannot map, each read as U+FFFD (a warning: they arrive as read);
// - MEMBRE's memo and graphic values are kept in MEMBRE.MB, which the shared data lacks, so
//   the table cannot be read.
// graphic's third picture (2 MB) comes back whole too, although on the way back it is a plain
// binary value: no size limit applies unless the operator chooses one.
const std::vector<ExpectedLine>& ExpectedLines() {
  static const std::vector<ExpectedLine> lines = {
      {"pxlib-testdata", "TYPSAMMLUNG", false, "datum -0001-12-31 je pred letom 1",
       "Fünfter Datensatz"},
      {"rparadox", "TYPSAMMLUNG_ENCRYPTED", false, "datum -0001-12-31 je pred letom 1",
       "Fünfter Datensatz"},
      {"paradoxdriver/db", "NOTE1251", true, "2 vrednosti z znaki, ki jih kodna stran ne pozna"},
      {"paradoxreader-java", "MEMBRE", false, "the blob file MEMBRE.MB, which is missing", "", "",
       true},
  };
  return lines;
}

class SharedTablesRoundTrip : public TransferFixture,
                              public ::testing::WithParamInterface<std::string> {
 protected:
  const test::RealDriver& Driver() const { return test::FindRealDriver(GetParam()); }

  // A copy of a shared folder's files (the tables are never touched where they lie).
  std::string SourceCopy(const std::filesystem::path& folder, const std::string& label) {
    const std::string alias = ParadoxDirectory(label);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file())
        std::filesystem::copy_file(entry.path(), ParadoxPath(label) / entry.path().filename());
    return alias;
  }

  void ConnectHook(TTransferRun& run) {
    Hook(run);
    run.Hooks.ConnectDataSource = [this](THdbc& connection, const std::string&, bool) {
      try {
        connection.Disconnect();
        database_->Use(connection);
        connection.Connect();
        return true;
      } catch (const std::exception& e) {
        ADD_FAILURE() << "connecting: " << e.what();
        return false;
      }
    };
    run.Hooks.OnDestinationDialect = [this](const TDialect& dialect) { dialect_ = dialect.Name; };
  }

  // Lists `alias` (a Paradox folder) or the private database, ticks every table and copies.
  // The names listed.
  // With `wanted`, only the tables it names stay ticked.
  std::vector<std::string> CopyAll(const std::string& from, TDatabaseKind fromKind,
                                   const std::string& to, TDatabaseKind toKind,
                                   const std::function<bool(const std::string&)>& wanted = {}) {
    EmptyStatusTable(status, query);
    TTableListHooks listing;
    listing.NotListed = [](const std::string& table, const std::string& cause) {
      ADD_FAILURE() << table << " not listed: " << cause;
    };
    if (fromKind == dkParadox) {
      EXPECT_TRUE(ListDesktopTables(sourceDatabase, session.CountQuery, from, fromKind, "", status,
                                    listing));
    } else {
      database_->Use(sourceConnection);
      EXPECT_TRUE(ListOdbcTables(sourceConnection, session.ListStatement, catalog, "", status, {},
                                 listing));
    }
    std::vector<std::string> names;
    for (status.First(); !status.Eof(); status.Next()) {
      const std::string name = status.FieldByName(kStatusTableNameField).AsString();
      names.push_back(name);
      if (!wanted || wanted(name)) continue;
      status.Edit();
      status.FieldByName(kStatusTransferField).SetAsString(kTransferNo);
      status.Post();
    }
    TTransferOptions options;
    options.DropExisting = true;
    TTransferObjects objects = Objects();
    TTransferRun run(objects, DesktopEnds(from, fromKind, to, toKind), options);
    ConnectHook(run);
    run.TransferDatabase(TTransferMode::tmSingle);
    sourceDatabase.Close();
    destDatabase.Close();
    return names;
  }

  // Empties the private database for the next folder, whose names may repeat.
  void DropAll(const std::vector<std::string>& names) {
    THdbc connection;
    database_->Use(connection);
    connection.Connect();
    const TDialect dialect = DialectOfConnection(connection);
    for (const std::string& name : names) Execute(connection, DropTableText(name, dialect));
  }

  std::unique_ptr<PrivateDatabase> database_;
  std::string dialect_;
};

// The code page that holds the text of each table of a Paradox folder as the reader reads
// it, by upper-case table name: the header's from version 5 on, 437 before; a table read as
// HP Roman-8 (its sort order says so) has letters that 1252 holds, and Roman-8 is no code page
// a Paradox table is written in.
std::map<std::string, int> CodePagesOf(const std::filesystem::path& folder) {
  std::map<std::string, int> codePages;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (Upper(entry.path().extension().string()) != ".DB") continue;
    const paradox::TableInfo info = paradox::ReadTableInfo(entry.path());
    int codePage = 437;
    if (info.fileVersion >= 5 && info.codePage != 0)
      codePage = info.codePage;
    else if (info.sortOrder.rfind("BLROM8", 0) == 0)
      codePage = 1252;
    codePages[Upper(entry.path().stem().string())] = codePage;
  }
  return codePages;
}

// A record as values in the source's field order.
using Row = std::vector<Variant>;

// How a column's values compare, from the source field's type: as instants to the
// millisecond, numbers, integers, bytes or text (see ExpectSameValue).
enum class Kind { Instant, Number, Integer, Bytes, Text };

Kind KindOf(TFieldType type) {
  static const std::map<TFieldType, Kind> kinds = {
      {ftDate, Kind::Instant},     {ftTime, Kind::Instant},      {ftDateTime, Kind::Instant},
      {ftFloat, Kind::Number},     {ftCurrency, Kind::Number},   {ftBCD, Kind::Number},
      {ftSmallint, Kind::Integer}, {ftInteger, Kind::Integer},   {ftWord, Kind::Integer},
      {ftAutoInc, Kind::Integer},  {ftLargeint, Kind::Integer},  {ftBlob, Kind::Bytes},
      {ftGraphic, Kind::Bytes},    {ftFmtMemo, Kind::Bytes},     {ftParadoxOle, Kind::Bytes},
      {ftDBaseOle, Kind::Bytes},   {ftTypedBinary, Kind::Bytes}, {ftBytes, Kind::Bytes},
      {ftVarBytes, Kind::Bytes}};
  const auto it = kinds.find(type);
  return it == kinds.end() ? Kind::Text : it->second;
}

// A text that sorts equal values of a column together, whichever end they were read from.
std::string SortKey(const Variant& value, Kind kind) {
  if (value.IsNull()) return std::string(1, '\x01');
  char buffer[64];
  switch (kind) {
    case Kind::Instant:
      return std::to_string(std::llround(value.ToDateTime() * 86400000.0));
    case Kind::Number:
      std::snprintf(buffer, sizeof buffer, "%.14g", value.ToDouble());
      return buffer;
    case Kind::Integer:
      return std::to_string(value.ToInt64());
    case Kind::Bytes: {
      const Bytes bytes = value.ToBytes();
      std::uint64_t hash = 1469598103934665603ull;
      for (const auto b : bytes) hash = (hash ^ b) * 1099511628211ull;
      return std::to_string(bytes.size()) + ":" + std::to_string(hash);
    }
    case Kind::Text:
      return WithoutTrailingBlanks(value.ToString());
  }
  return {};
}

// Rows in the order of their keys: a server gives its rows back in an order of its own
// (PostgreSQL's COPY and INSERT paths fill different pages), and a table's rows are a set.
void SortRows(std::vector<Row>& rows, const std::vector<Kind>& kinds) {
  std::vector<std::pair<std::string, Row>> keyed;
  for (Row& row : rows) {
    std::string key;
    for (std::size_t i = 0; i < row.size(); ++i) key += SortKey(row[i], kinds[i]) + '\x1f';
    keyed.emplace_back(std::move(key), std::move(row));
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  rows.clear();
  for (auto& [key, row] : keyed) rows.push_back(std::move(row));
}

// The source as it should come back, the refused records left out and cleared values null.
// Expected() gives what the destination holds (a logical as "T"/"F" text, a day of a
// two-digit year in 19yy, a formatted memo as bytes); coming back changes the type again but
// not the value: a money amount or a BCD number returns as a number of the same value, an
// autoincrement as a plain integer, a logical as its one letter of text, a formatted memo,
// graphic or OLE object as plain binary of the same bytes. ExpectSameValue compares by
// meaning, so each of these widenings is equal.
std::vector<Row> ExpectedRows(TDataSet& source, const std::vector<const ExpectedLine*>& losses) {
  std::vector<Row> rows;
  for (source.First(); !source.Eof(); source.Next()) {
    const std::string first = WithoutTrailingBlanks(source.Fields(0).AsString());
    Row row;
    bool refused = false;
    for (int i = 0; i < source.FieldCount(); ++i) {
      const TField& field = source.Fields(i);
      Variant value;
      try {
        value = Expected(field);
      } catch (const std::exception&) {
        // A value the reader cannot read travels as null, told by the table's error line.
      }
      for (const ExpectedLine* loss : losses) {
        if (first != loss->record) continue;
        if (loss->field[0] == '\0') refused = true;
        if (Upper(loss->field) == Upper(field.FieldName())) value = Variant::Null();
      }
      row.push_back(std::move(value));
    }
    if (!refused) rows.push_back(std::move(row));
  }
  return rows;
}

// Compares every record of a table that came back with its source; the number of values
// compared.
std::int64_t CompareTable(const std::filesystem::path& sourceFolder, const std::string& name,
                          const std::string& backAlias, const std::string& backName,
                          const std::vector<const ExpectedLine*>& losses) {
  TTable source;
  source.SetDatabaseName(sourceFolder.string());
  source.SetTableName(name);
  source.Open();
  TTable returned;
  returned.SetDatabaseName(backAlias);
  returned.SetTableName(backName);
  returned.Open();
  // By name: the large objects stand after the other columns at the destination, and so they
  // come back.
  std::vector<int> backIndex;
  std::vector<Kind> kinds;
  for (int i = 0; i < source.FieldCount(); ++i) {
    kinds.push_back(KindOf(source.Fields(i).DataType()));
    int at = -1;
    for (int j = 0; j < returned.FieldCount(); ++j)
      if (Upper(returned.Fields(j).FieldName()) == Upper(source.Fields(i).FieldName())) at = j;
    EXPECT_GE(at, 0) << name << ": no field " << source.Fields(i).FieldName() << " came back";
    backIndex.push_back(at);
  }
  EXPECT_EQ(returned.FieldCount(), source.FieldCount()) << name;
  std::vector<Row> expected = ExpectedRows(source, losses);
  std::vector<Row> got;
  for (returned.First(); !returned.Eof(); returned.Next()) {
    Row row;
    for (const int at : backIndex)
      row.push_back(at < 0 ? Variant::Null() : returned.Fields(at).AsVariant());
    got.push_back(std::move(row));
  }
  EXPECT_EQ(got.size(), expected.size()) << name << ": records";
  SortRows(expected, kinds);
  SortRows(got, kinds);
  std::int64_t values = 0;
  // A table whose rows go wrong says so a few times, not once per value.
  const auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  const int before = failures();
  for (std::size_t r = 0; r < std::min(got.size(), expected.size()) && failures() - before < 10;
       ++r) {
    for (std::size_t i = 0; i < expected[r].size(); ++i) {
      const std::string at = name + " record " + SortKey(expected[r][0], kinds[0]).substr(0, 40) +
                             " field " + source.Fields(static_cast<int>(i)).FieldName();
      // The bytes themselves would flood the report: a difference shows as size and hash.
      if (kinds[i] == Kind::Bytes) {
        EXPECT_EQ(SortKey(got[r][i], kinds[i]), SortKey(expected[r][i], kinds[i])) << at;
      } else {
        try {
          ExpectSameValue(got[r][i], expected[r][i], at);
        } catch (const std::exception& e) {
          ADD_FAILURE() << at << ": " << e.what();
        }
      }
      ++values;
    }
  }
  return values;
}

TEST_P(SharedTablesRoundTrip, EveryTableComesBackUnchanged) {
  if (!std::filesystem::exists(TestData())) GTEST_SKIP() << "no Paradox test data";
  database_ = std::make_unique<PrivateDatabase>(Driver());
  const auto started = std::chrono::steady_clock::now();
  int tables = 0;
  std::int64_t values = 0;
  std::vector<std::string> lines;
  const auto folders = SharedFolders();
  for (std::size_t f = 0; f < folders.size(); ++f) {
    const std::string folder = std::filesystem::relative(folders[f], TestData()).string();
    SCOPED_TRACE(folder);
    const std::string label = "f" + std::to_string(f);
    const std::string sourceAlias = SourceCopy(folders[f], label + "_izvor");
    const std::size_t logged = errorLog.Lines().size();
    const auto there = CopyAll(sourceAlias, dkParadox, "cilj", dkSqlServer);
    EXPECT_EQ(dialect_, GetParam());
    const std::map<std::string, int> codePages = CodePagesOf(ParadoxPath(label + "_izvor"));
    // Every table file of the folder was listed and ticked.
    EXPECT_EQ(there.size(), codePages.size());
    // Back into Paradox folders whose alias writes the code page each source table's text was
    // read in (CODEPAGE, as a user sets it): a new table is written in the alias's code page,
    // 1250 when none is given, which holds no Cyrillic and not every Western letter.
    std::set<int> groups;
    for (const auto& [table, codePage] : codePages) groups.insert(codePage);
    std::vector<std::string> back;
    std::map<std::string, std::string> backAliasOf;
    for (const int codePage : groups) {
      const std::string backAlias =
          ParadoxDirectory(label + "_nazaj_" + std::to_string(codePage), codePage);
      back = CopyAll("cilj", dkSqlServer, backAlias, dkParadox, [&](const std::string& name) {
        const auto it = codePages.find(Upper(name));
        return it != codePages.end() && it->second == codePage;
      });
      for (const auto& [table, cp] : codePages)
        if (cp == codePage) backAliasOf[table] = backAlias;
    }
    for (std::size_t i = logged; i < errorLog.Lines().size(); ++i)
      lines.push_back(folder + ": " + errorLog.Lines()[i]);
    DropAll(back);

    // What this folder's expected lines take away, by table.
    std::map<std::string, std::vector<const ExpectedLine*>> losses;
    for (const ExpectedLine& line : ExpectedLines())
      if (folder == line.folder) losses[line.table].push_back(&line);

    for (const std::string& name : there) {
      const auto found = std::find_if(
          back.begin(), back.end(), [&](const std::string& b) { return Upper(b) == Upper(name); });
      const auto& tableLosses = losses[Upper(name)];
      const bool lost = std::any_of(tableLosses.begin(), tableLosses.end(),
                                    [](const ExpectedLine* line) { return line->lost; });
      EXPECT_EQ(found == back.end(), lost) << name << (lost ? " came back" : " did not come back");
      if (found == back.end()) continue;
      ++tables;
      try {
        values += CompareTable(ParadoxPath(label + "_izvor"), name, backAliasOf[Upper(name)],
                               *found, tableLosses);
      } catch (const std::exception& e) {
        ADD_FAILURE() << name << ": " << e.what();
      }
    }
  }

  // Every line written is one the test expects, and every expected line was written.
  std::vector<bool> met(ExpectedLines().size(), false);
  for (const std::string& line : lines) {
    // What of a key or index did not arrive is told in lines of their own, tested elsewhere.
    if (IsKeyWarning(line)) continue;
    bool known = false;
    for (std::size_t e = 0; e < ExpectedLines().size(); ++e) {
      const ExpectedLine& x = ExpectedLines()[e];
      const std::string head = std::string(x.folder) + ":  <-Tabela-> ";
      if (line.rfind(head, 0) != 0) continue;
      const std::string rest = line.substr(head.size());
      if (Upper(rest.substr(0, rest.find(' '))) != x.table) continue;
      if ((line.find(kWarningMarker) != std::string::npos) != x.warning) continue;
      if (line.find(x.says) == std::string::npos) continue;
      if (line.find(x.record) == std::string::npos) continue;
      known = met[e] = true;
    }
    if (!known) ADD_FAILURE() << "unexpected line: " << line;
  }
  for (std::size_t e = 0; e < met.size(); ++e)
    if (!met[e])
      ADD_FAILURE() << "no line for " << ExpectedLines()[e].folder << " "
                    << ExpectedLines()[e].table << ": " << ExpectedLines()[e].says;

  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
  std::cout << GetParam() << ": " << tables << " tables, " << values << " values compared in "
            << seconds.count() << " s\n";
}

INSTANTIATE_TEST_SUITE_P(EachDestination, SharedTablesRoundTrip,
                         ::testing::Values("PostgreSQL", "MariaDB", "SQLite"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace selvane::transfertest
