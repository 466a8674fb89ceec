// What an SQL source holds arrives exactly at every kind of destination, or its record is
// refused with a line naming it: 64-bit integers of SQLite, text with trailing blanks and zero
// bytes, names that are reserved words on either end; and --verify, which reads both ends again,
// agrees only when every value arrived as it was sent.
//
// What arrived is read by the destination itself (its own hex of each value) or, for Paradox
// and InterBase, through the desktop engines, never through the ODBC reading under test.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "SqliteSourceFixture.h"
#include "core/Text.h"
#include "support/RealDrivers.h"

namespace selvane::transfertest {
namespace {

enum class Dest { Paradox, InterBase, Sqlite, PostgreSql, MariaDb };

const char* DestName(Dest dest) {
  switch (dest) {
    case Dest::Paradox:
      return "Paradox";
    case Dest::InterBase:
      return "InterBase";
    case Dest::Sqlite:
      return "SQLite";
    case Dest::PostgreSql:
      return "PostgreSQL";
    case Dest::MariaDb:
      return "MariaDB";
  }
  return "?";
}

bool IsOdbc(Dest dest) { return dest != Dest::Paradox && dest != Dest::InterBase; }

std::string DestTestName(const ::testing::TestParamInfo<Dest>& info) {
  return DestName(info.param);
}

const Dest kEveryDest[] = {Dest::Paradox, Dest::InterBase, Dest::Sqlite, Dest::PostgreSql,
                           Dest::MariaDb};

using Value = std::optional<std::string>;  // the bytes of a value as text; nothing for null
using Row = std::map<std::string, Value>;  // by upper-case column name

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string Shown(const Value& value) {
  if (!value) return "null";
  std::string shown;
  for (const char c : *value)
    shown += c == '\0' ? std::string("\\0") : c == ' ' ? std::string("_") : std::string(1, c);
  return "'" + shown + "'";
}

// A CHAR column pads its values with blanks: there trailing blanks are the type's.
Value WithoutPadding(Value value) {
  if (!value) return value;
  while (!value->empty() && value->back() == ' ') value->pop_back();
  return value;
}

// A table of the fixture's SQLite database copied to one destination of each kind.
class SqlSourceValues : public SqliteSourceFixture, public ::testing::WithParamInterface<Dest> {
 protected:
  SqlSourceValues(const std::string& prefix, const std::string& columns)
      : SqliteSourceFixture(prefix, columns) {}
  SqlSourceValues(OwnDatabase own, const std::string& name, const std::string& columns)
      : SqliteSourceFixture(own, name, columns) {}

  ~SqlSourceValues() override {
    if (!IsOdbc(GetParam()) || GetParam() == Dest::Sqlite) return;
    THdbc dbc;
    test::FindRealDriver(DestName(GetParam())).UseDataSource(dbc);
    for (const std::string& name : destTables) {
      try {
        if (!dbc.Connected()) dbc.Connect();
        Exec(dbc,
             "DROP TABLE " + DestQuoted(GetParam() == Dest::PostgreSql ? LowerCase(name) : name));
      } catch (...) {
        // Not made by this test's run.
      }
    }
  }

  // The name as the destination's own SQL writes it (the transfer creates plain names plain).
  std::string DestQuoted(const std::string& name) const {
    return GetParam() == Dest::MariaDb ? "`" + name + "`" : "\"" + name + "\"";
  }

  // Runs the copy, with --verify; returns the error log's lines and whether verify agreed.
  // Appending, the destination's table is the one the test made.
  std::vector<std::string> Run(bool& verified, bool append = false) {
    const Dest dest = GetParam();
    std::string alias;
    if (dest == Dest::Paradox) alias = ParadoxDirectory("dest");
    if (dest == Dest::InterBase) alias = InterBaseDatabase("dest");
    if (!destConnection.Connected()) UseDestination();
    TTransferObjects objects = Objects();
    TTransferOptions options;
    options.Verify = true;
    options.DropExisting = !append;
    options.AppendToExisting = append;
    TTransferRun run(objects,
                     DesktopEnds("", dkSqlServer, alias,
                                 dest == Dest::Paradox     ? dkParadox
                                 : dest == Dest::InterBase ? dkInterBase
                                                           : dkSqlServer),
                     options);
    Hook(run);
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
      connection.Connect();
      return true;
    };
    verified = false;
    run.Hooks.OnVerified = [&](const std::string&, const TVerifyResult& result) {
      verified = result.Verified();
    };
    run.TransferDatabase(TTransferMode::tmSingle);
    destConnection.Disconnect();
    destDatabase.Close();
    return errorLog.Lines();
  }

  // The destination set up for Run; an ODBC one is left connected.
  void UseDestination() {
    const Dest dest = GetParam();
    if (dest == Dest::Sqlite) UseSqliteDestination("dest.db");
    if (dest == Dest::PostgreSql || dest == Dest::MariaDb)
      test::FindRealDriver(DestName(dest)).UseDataSource(destConnection);
    if (IsOdbc(dest)) destConnection.Connect();
  }

  // Every record that arrived, by ID, each of `columns` as its bytes.
  std::map<std::int64_t, Row> Arrived(const std::vector<std::string>& columns) {
    return Arrived(columns, table);
  }
  // Tables this test made at a server destination, dropped after it.
  std::vector<std::string> destTables{table};
  std::map<std::int64_t, Row> Arrived(const std::vector<std::string>& columns,
                                      const std::string& table) {
    const Dest dest = GetParam();
    std::map<std::int64_t, Row> rows;
    if (!IsOdbc(dest)) {
      EXPECT_TRUE(OpenByAlias(destDatabase, dest == Dest::Paradox ? "PX_dest" : "IB_dest",
                              dest == Dest::Paradox ? dkParadox : dkInterBase, true));
      destTable.SetDatabaseName(destDatabase.DatabaseName());
      destTable.SetTableName(table);
      destTable.Open();
      for (destTable.First(); !destTable.Eof(); destTable.Next()) {
        Row row;
        for (const std::string& column : columns) {
          const TField* field = nullptr;
          for (int i = 0; i < destTable.FieldCount(); ++i)
            if (Upper(destTable.Fields(i).FieldName()) == Upper(column))
              field = &destTable.Fields(i);
          if (field == nullptr) {
            ADD_FAILURE() << "no column " << column;
            continue;
          }
          row[Upper(column)] = field->IsNull() ? Value() : Value(field->AsVariant().ToString());
        }
        rows[std::stoll(*row["ID"])] = row;
      }
      destTable.Close();
      destDatabase.Close();
      return rows;
    }
    // The destination's own hex of the value's text, so that every byte shows.
    auto hex = [dest](const std::string& quoted) {
      const std::string text = [&] {
        switch (dest) {
          case Dest::PostgreSql:
            return "encode(convert_to(CAST(" + quoted + " AS text), 'UTF8'), 'hex')";
          case Dest::MariaDb:
            return "HEX(CAST(" + quoted + " AS CHAR))";
          default:
            return "hex(" + quoted + ")";
        }
      }();
      return "CASE WHEN " + quoted + " IS NULL THEN NULL ELSE " + text + " END";
    };
    THdbc& dbc = destConnection;
    dbc.Connect();
    std::string select;
    for (const std::string& column : columns)
      select += (select.empty() ? "" : ", ") +
                hex(dest == Dest::PostgreSql ? DestQuoted(LowerCase(column)) : DestQuoted(column));
    THstmt read;
    read.SetHdbc(&dbc);
    read.SetSQL("SELECT " + select + " FROM " +
                DestQuoted(dest == Dest::PostgreSql ? LowerCase(table) : table));
    read.Execute();
    while (read.FetchNext()) {
      Row row;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const int col = static_cast<int>(i) + 1;
        row[Upper(columns[i])] = read.ColNull(col) ? Value() : Value(FromHex(read.ColString(col)));
      }
      rows[std::stoll(*row["ID"])] = row;
    }
    read.Close();
    dbc.Disconnect();
    return rows;
  }

  // Every record of `expected` arrived with exactly those values, or, where `lines` is given,
  // was refused with one line naming the table and the record (its text starts with its ID);
  // no other line. Columns in `padded` are compared without trailing blanks.
  void ExpectArrived(const std::vector<std::string>& columns,
                     const std::map<std::int64_t, Row>& expected,
                     const std::vector<std::string>* lines = nullptr,
                     const std::string& name = std::string(),
                     const std::vector<std::string>& padded = {}) {
    const std::string& t = name.empty() ? table : name;
    const auto rows = Arrived(columns, t);
    std::size_t refused = 0;
    for (const auto& [id, row] : expected) {
      const auto got = rows.find(id);
      if (got == rows.end()) {
        bool told = false;
        for (const auto& line : lines != nullptr ? *lines : std::vector<std::string>{})
          told = told || (line.find(" <-Tabela-> " + t + " ") == 0 &&
                          line.find("<-Napaka->") != std::string::npos &&
                          line.find("<-Zapis-> " + std::to_string(id) + ";") != std::string::npos);
        EXPECT_TRUE(told) << "record " << id << " neither arrived nor was refused with its line";
        ++refused;
        continue;
      }
      for (const auto& [column, value] : row) {
        const bool pads = std::find(padded.begin(), padded.end(), column) != padded.end();
        EXPECT_EQ(Shown(pads ? WithoutPadding(got->second.at(column)) : got->second.at(column)),
                  Shown(pads ? WithoutPadding(value) : value))
            << "record " << id << " " << column;
      }
    }
    EXPECT_EQ(rows.size() + refused, expected.size());
    if (lines != nullptr) {
      EXPECT_EQ(lines->size(), refused) << testing::PrintToString(*lines);
    }
  }
};

// ---- 64-bit integers: SQLite keeps up to eight bytes in any integer column ----

class SqliteWholeNumbers : public SqlSourceValues {
 protected:
  SqliteWholeNumbers() : SqlSourceValues("CELA", "ID INTEGER, I INTEGER, J INT, S SMALLINT") {
    Exec(sourceConnection, "INSERT INTO " + table + " VALUES (1, 2147483648, 99999999999, 40000)");
    Exec(sourceConnection,
         "INSERT INTO " + table +
             " VALUES (2, -9223372036854775808, 9223372036854775807, -2147483649)");
    Exec(sourceConnection, "INSERT INTO " + table + " VALUES (3, -1, NULL, 0)");
  }
};

TEST_P(SqliteWholeNumbers, ArriveAsTheyWereOrAreRefusedWithTheirLine) {
  bool verified = false;
  const auto lines = Run(verified);
  EXPECT_TRUE(verified);
  ExpectArrived({"ID", "I", "J", "S"},
                {{1, {{"ID", "1"}, {"I", "2147483648"}, {"J", "99999999999"}, {"S", "40000"}}},
                 {2,
                  {{"ID", "2"},
                   {"I", "-9223372036854775808"},
                   {"J", "9223372036854775807"},
                   {"S", "-2147483649"}}},
                 {3, {{"ID", "3"}, {"I", "-1"}, {"J", Value()}, {"S", "0"}}}},
                &lines);
}

INSTANTIATE_TEST_SUITE_P(EachDestination, SqliteWholeNumbers, ::testing::ValuesIn(kEveryDest),
                         DestTestName);

// ---- infinities: SQLite keeps them in a REAL ----

class SqliteInfinities : public SqlSourceValues {
 protected:
  SqliteInfinities() : SqlSourceValues("NESKONCNO", "ID INTEGER, R REAL") {
    Exec(sourceConnection, "INSERT INTO " + table + " VALUES (1, 9e999), (2, -9e999), (3, 0.1)");
  }
};

// Each infinity arrives as itself or its record is refused with its line; --verify agrees
// with every value that arrived.
TEST_P(SqliteInfinities, ArriveOrAreRefusedAndVerifyAgrees) {
  bool verified = false;
  const auto lines = Run(verified);
  EXPECT_TRUE(verified) << testing::PrintToString(lines);
  const auto rows = Arrived({"ID"});
  EXPECT_EQ(rows.size() + lines.size(), 3u) << testing::PrintToString(lines);
  EXPECT_TRUE(rows.count(3));
  for (const auto& line : lines) {
    EXPECT_NE(line.find(" <-Tabela-> " + table + " <-Napaka-> "), std::string::npos) << line;
    EXPECT_EQ(line.find("preverjanje"), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(EachDestination, SqliteInfinities, ::testing::ValuesIn(kEveryDest),
                         DestTestName);

// ---- text: every character is data, trailing blanks and zero bytes too ----

class SqliteTexts : public SqlSourceValues {
 protected:
  SqliteTexts() : SqlSourceValues("BESEDILA", "ID INTEGER, V VARCHAR(20), T TEXT") {}

  void Insert(int id, const Value& v, const Value& t) {
    THstmt insert;
    insert.SetHdbc(&sourceConnection);
    insert.SetSQL("INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", ?, ?)");
    insert.Prepare();
    TParamValue first;
    TParamValue second;
    // As blobs cast to text by SQLite: a bound text would end at its first zero byte.
    for (auto [value, param] : {std::pair{&v, &first}, std::pair{&t, &second}})
      param->Set(
          *value ? Variant::FromBytes(Bytes((*value)->begin(), (*value)->end())) : Variant::Null(),
          SQL_LONGVARBINARY);
    insert.BindValue(1, first);
    insert.BindValue(2, second);
    insert.Execute();
    Exec(sourceConnection, "UPDATE " + table + " SET V = CAST(V AS TEXT), T = CAST(T AS TEXT)");
  }
};

// Trailing blanks, control characters and zero bytes: each value arrives with every byte, or
// its record is refused with its line (a destination that cannot hold a zero byte in text).
// InterBase's CHAR column pads with blanks: there trailing blanks are the type's.
TEST_P(SqliteTexts, EveryCharacterIsData) {
  const std::map<std::int64_t, Row> cases = {
      {1, {{"ID", "1"}, {"V", "trail  "}, {"T", "  both  "}}},
      {2, {{"ID", "2"}, {"V", "   "}, {"T", " "}}},
      {3, {{"ID", "3"}, {"V", "tab\t"}, {"T", "line\n"}}},
      {4, {{"ID", "4"}, {"V", std::string("ab\0cd", 5)}, {"T", "plain"}}},
      {5, {{"ID", "5"}, {"V", "plain"}, {"T", std::string("x\0y\0", 4)}}},
  };
  for (const auto& [id, row] : cases) Insert(static_cast<int>(id), row.at("V"), row.at("T"));
  bool verified = false;
  const auto lines = Run(verified);
  EXPECT_TRUE(verified);
  ExpectArrived(
      {"ID", "V", "T"}, cases, &lines, table,
      GetParam() == Dest::InterBase ? std::vector<std::string>{"V"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EachDestination, SqliteTexts, ::testing::ValuesIn(kEveryDest),
                         DestTestName);

// ---- names that are reserved words, at the source and at the destination ----

class ReservedWordNames : public SqlSourceValues {
 protected:
  ReservedWordNames()
      : SqlSourceValues(OwnDatabase{}, "limit",
                        "ID INTEGER, \"returning\" TEXT, \"analyse\" INTEGER, "
                        "\"verbose\" REAL, \"order\" TEXT") {
    Exec(sourceConnection, "INSERT INTO \"limit\" VALUES (1, 'r', 2, 0.5, 'o')");
  }
};

TEST_P(ReservedWordNames, AreQuotedOnBothEndsAndEveryValueArrives) {
  bool verified = false;
  EXPECT_EQ(Run(verified), std::vector<std::string>{});
  EXPECT_TRUE(verified);
  ExpectArrived(
      {"ID", "returning", "analyse", "verbose", "order"},
      {{1,
        {{"ID", "1"}, {"RETURNING", "r"}, {"ANALYSE", "2"}, {"VERBOSE", "0.5"}, {"ORDER", "o"}}}});
}

INSTANTIATE_TEST_SUITE_P(EachDestination, ReservedWordNames, ::testing::ValuesIn(kEveryDest),
                         DestTestName);

// ---- --verify: a value the destination altered is a difference ----

class VerifyAltered : public SqlSourceValues {
 protected:
  VerifyAltered() : SqlSourceValues("PREVERI", "ID INTEGER, NAME VARCHAR(20), X DOUBLE") {
    Exec(sourceConnection, "INSERT INTO " + table + " VALUES (1, 'Ana', 0.1)");
    Exec(sourceConnection, "INSERT INTO " + table + " VALUES (2, 'Bor', 1e300)");
  }
};

// A trigger at the destination appends a blank to every name and moves every double by a
// relative 1e-10: the copy cannot know, the verify must.
TEST_P(VerifyAltered, ATriggerThatChangesValuesIsCaught) {
  UseDestination();
  const std::string t = GetParam() == Dest::PostgreSql ? LowerCase(table) : table;
  switch (GetParam()) {
    case Dest::Sqlite:
      Exec(destConnection, "CREATE TABLE " + t + " (ID BIGINT, NAME VARCHAR(20), X DOUBLE)");
      Exec(destConnection, "CREATE TRIGGER tr_" + t + " AFTER INSERT ON " + t + " BEGIN UPDATE " +
                               t +
                               " SET NAME = NAME || ' ', X = X * (1 + 1e-10) WHERE rowid = "
                               "NEW.rowid; END");
      break;
    case Dest::PostgreSql:
      Exec(destConnection,
           "CREATE TABLE " + t + " (id bigint, name varchar(20), x double precision)");
      Exec(destConnection, "CREATE FUNCTION f_" + t +
                               "() RETURNS trigger AS $$ BEGIN NEW.name = NEW.name || ' '; "
                               "NEW.x = NEW.x * (1 + 1e-10); RETURN NEW; END $$ LANGUAGE plpgsql");
      Exec(destConnection, "CREATE TRIGGER tr_" + t + " BEFORE INSERT ON " + t +
                               " FOR EACH ROW EXECUTE FUNCTION f_" + t + "()");
      break;
    default:
      Exec(destConnection, "CREATE TABLE " + t + " (ID BIGINT, NAME VARCHAR(20), X DOUBLE)");
      Exec(destConnection, "CREATE TRIGGER tr_" + t + " BEFORE INSERT ON " + t +
                               " FOR EACH ROW SET NEW.NAME = CONCAT(NEW.NAME, ' '), "
                               "NEW.X = NEW.X * (1 + 1e-10)");
      break;
  }
  bool verified = true;
  const auto lines = Run(verified, true);
  EXPECT_FALSE(verified);
  int names = 0;
  int doubles = 0;
  for (const auto& line : lines) {
    if (line.find("preverjanje") == std::string::npos) continue;
    names += line.find("polje NAME") != std::string::npos ? 1 : 0;
    doubles += line.find("polje X") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(names, 2) << testing::PrintToString(lines);
  EXPECT_EQ(doubles, 2) << testing::PrintToString(lines);
  if (GetParam() == Dest::PostgreSql) {
    destConnection.Connect();
    Exec(destConnection, "DROP TABLE " + t);
    Exec(destConnection, "DROP FUNCTION f_" + t + "()");
    destTables.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(EachServerDestination, VerifyAltered,
                         ::testing::Values(Dest::Sqlite, Dest::PostgreSql, Dest::MariaDb),
                         DestTestName);

// ---- a PostgreSQL source: names as it spells them, days it has and no destination holds ----

// The source is the fixture's PostgreSQL database; the SQLite table the base makes stays
// unused.
class PostgresSource : public SqlSourceValues {
 protected:
  PostgresSource() : SqlSourceValues("PG_IZVOR", "ID INTEGER") {
    pg.UseDataSource(server);
    server.Connect();
  }
  ~PostgresSource() override {
    try {
      for (const std::string& sql : cleanup) Exec(server, sql);
    } catch (...) {
    }
  }

  // The copy reads `tables` from PostgreSQL instead.
  std::vector<std::string> RunFromPostgres(const std::vector<std::string>& tables, bool& verified) {
    status.First();
    while (!status.Eof()) status.Delete();
    for (const std::string& name : tables) {
      Tick(name);
      destTables.push_back(name);
    }
    sourceConnection.Disconnect();
    pg.UseDataSource(sourceConnection);
    const auto lines = Run(verified);
    // The base drops its own table through this connection: SQLite again.
    sourceConnection.Disconnect();
    sourceConnection.SetDataSource("");
    test::FindRealDriver("SQLite").UseDataSource(sourceConnection);
    return lines;
  }

  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  THdbc server;
  std::vector<std::string> cleanup;
};

TEST_P(PostgresSource, MixedCaseNamesAndSchemasNameTheirOwnTable) {
  const std::string id = test::UniqueName("x");
  const std::string racuni = "Racuni_" + id;
  const std::string stranke = "Stranke_" + id;
  const std::string schema = "shema_" + id;
  const std::string other = "Drugje_" + id;
  Exec(server, "CREATE TABLE \"" + racuni + "\" (id integer)");
  Exec(server, "CREATE TABLE " + LowerCase(racuni) + " (id integer)");
  Exec(server, "CREATE TABLE \"" + stranke + "\" (id integer)");
  Exec(server, "CREATE SCHEMA " + schema);
  Exec(server, "CREATE TABLE " + schema + ".\"" + other + "\" (id integer)");
  cleanup = {"DROP TABLE \"" + racuni + "\"", "DROP TABLE " + LowerCase(racuni),
             "DROP TABLE \"" + stranke + "\"", "DROP SCHEMA " + schema + " CASCADE"};
  Exec(server, "INSERT INTO \"" + racuni + "\" VALUES (1), (2)");
  Exec(server, "INSERT INTO " + LowerCase(racuni) + " VALUES (9)");
  Exec(server, "INSERT INTO \"" + stranke + "\" VALUES (3)");
  Exec(server, "INSERT INTO " + schema + ".\"" + other + "\" VALUES (4), (5), (6)");

  bool verified = false;
  EXPECT_EQ(RunFromPostgres({racuni, stranke, other}, verified), std::vector<std::string>{});
  EXPECT_TRUE(verified);
  const std::vector<std::string> none;
  ExpectArrived({"ID"}, {{1, {{"ID", "1"}}}, {2, {{"ID", "2"}}}}, &none, racuni);
  ExpectArrived({"ID"}, {{3, {{"ID", "3"}}}}, &none, stranke);
  ExpectArrived({"ID"}, {{4, {{"ID", "4"}}}, {5, {{"ID", "5"}}}, {6, {{"ID", "6"}}}}, &none, other);
}

TEST_P(PostgresSource, DaysNoDestinationHoldsAreRefusedWithTheirLine) {
  const std::string days = "dnevi_" + test::UniqueName("x");
  Exec(server, "CREATE TABLE " + days + " (id integer, d date, ts timestamp)");
  cleanup = {"DROP TABLE " + days};
  Exec(server, "INSERT INTO " + days +
                   " VALUES (1, '2024-02-29', '2024-02-29 13:14:15.678'), "
                   "(2, 'infinity', '2000-01-01'), (3, '2000-01-01', '-infinity'), "
                   "(4, '0044-03-15 BC', NULL), (5, NULL, '0044-03-15 12:00:00 BC'), "
                   "(6, '1819-12-14', '9999-12-31 23:59:59.999')");
  bool verified = false;
  const auto lines = RunFromPostgres({days}, verified);
  EXPECT_TRUE(verified);
  // One line for each refused record, naming the table, the field and what it holds.
  const std::map<std::string, std::string> refused = {
      {"2", "'d' holds \"infinity\""},
      {"3", "'ts' holds \"-infinity\""},
      {"4", "'d' holds \"0044-03-15 BC\""},
      {"5", "'ts' holds \"0044-03-15 12:00:00 BC\""}};
  ASSERT_EQ(lines.size(), refused.size()) << testing::PrintToString(lines);
  for (const auto& [record, cause] : refused) {
    bool found = false;
    for (const auto& line : lines)
      found =
          found || (line.find(days) != std::string::npos && line.find(cause) != std::string::npos &&
                    line.find("<-Napaka->") != std::string::npos);
    EXPECT_TRUE(found) << "record " << record << ": " << testing::PrintToString(lines);
  }
  const auto rows = Arrived({"ID"}, days);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows.count(1) && rows.count(6));
}

TEST_P(PostgresSource, VarcharKeepsItsBlanksCharDropsItsPadding) {
  const std::string texts = "besedila_" + test::UniqueName("x");
  Exec(server, "CREATE TABLE " + texts + " (id integer, v varchar(10), c char(5))");
  cleanup = {"DROP TABLE " + texts};
  Exec(server,
       "INSERT INTO " + texts + " VALUES (1, 'trail  ', 'ab'), (2, '   ', ' '), (3, 'x', NULL)");
  bool verified = false;
  const auto lines = RunFromPostgres({texts}, verified);
  EXPECT_TRUE(verified);
  // InterBase's CHAR columns pad what they hold.
  ExpectArrived(
      {"ID", "V", "C"},
      {{1, {{"ID", "1"}, {"V", "trail  "}, {"C", "ab"}}},
       // Paradox keeps no empty text.
       {2, {{"ID", "2"}, {"V", "   "}, {"C", GetParam() == Dest::Paradox ? Value() : ""}}},
       {3, {{"ID", "3"}, {"V", "x"}, {"C", Value()}}}},
      &lines, texts,
      GetParam() == Dest::InterBase ? std::vector<std::string>{"V", "C"}
                                    : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EachOtherDestination, PostgresSource,
                         ::testing::Values(Dest::Paradox, Dest::InterBase, Dest::Sqlite,
                                           Dest::MariaDb),
                         DestTestName);

}  // namespace
}  // namespace selvane::transfertest
