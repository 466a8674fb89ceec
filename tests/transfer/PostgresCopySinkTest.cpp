// The PostgreSQL COPY sink against the fixture's server: values arrive exactly as the batch of
// INSERTs stores them, a refused record inside a batch is found and logged while the others
// arrive, and nothing is there for other sessions before the sink commits.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Variant.h"
#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "odbc/Stmt.h"
#include "support/RealDrivers.h"
#include "transfer/sinks/OdbcBatchInsert.h"
#include "transfer/sinks/PostgresConnection.h"
#include "transfer/sinks/PostgresCopySink.h"
#include "transfer/sinks/PostgresCopyText.h"

namespace selvane {
namespace {

using test::FindRealDriver;

// Each test gets a connection to the PostgreSQL data source and a unique table name. It also gets
// the texts of refused records and a count of arrived ones, which Listen fills from the sink's
// callbacks.
class PostgresCopySinkTest : public ::testing::Test {
 protected:
  THdbc dbc;
  std::string table = test::UniqueName("copy");
  std::vector<std::string> refused;
  int arrived = 0;

  PostgresCopySinkTest() {
    FindRealDriver("PostgreSQL").UseDataSource(dbc);
    dbc.Connect();
  }
  // Both the sink's table and its "_ins" twin are dropped. Errors are swallowed because a
  // destructor must not throw.
  ~PostgresCopySinkTest() override {
    try {
      Exec("DROP TABLE IF EXISTS " + table);
      Exec("DROP TABLE IF EXISTS " + table + "_ins");
      dbc.Disconnect();
    } catch (...) {
    }
  }

  void Exec(const std::string& sql) {
    THstmt statement;
    statement.SetHdbc(&dbc);
    statement.SetSQL(sql);
    statement.Execute();
  }

  // The first column of every row of `sql`, as text ("(null)" for null).
  std::vector<std::string> Column(const std::string& sql) {
    THstmt statement;
    statement.SetHdbc(&dbc);
    statement.SetSQL(sql);
    statement.Execute();
    std::vector<std::string> out;
    while (statement.FetchNext())
      out.push_back(statement.ColNull(1) ? "(null)" : statement.ColString(1));
    return out;
  }

  // Only the second argument of OnRefused is kept. The expectations below show it as the record's
  // values joined by ';', for example "5;r5".
  void Listen(TRecordSink& sink) {
    sink.OnArrived = [this] { ++arrived; };
    sink.OnRefused = [this](const std::string&, const std::string& text) {
      refused.push_back(text);
    };
  }
};

TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) {
  return CombineDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s, ms));
}

// The bytes are non-repeating across each 251-byte run: 0, 7, 14, and so on. At i=251 the value is
// (1757+1) mod 256 = 222. A corrupted or shifted byte in a large object then changes the EXCEPT
// ALL comparison below.
Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// The same rows go both through the COPY sink and through a batch of INSERTs into a twin table,
// and the two tables must hold identical values.
TEST_F(PostgresCopySinkTest, EveryValueArrivesAsTheBatchOfInsertsStoresIt) {
  const std::string columns =
      " (id INTEGER, name VARCHAR(60), note TEXT, amount NUMERIC(12,2), big BIGINT, f DOUBLE "
      "PRECISION, d DATE, ts TIMESTAMP(3), t TIME(3), b BOOLEAN, c CHAR(1), blob BYTEA)";
  Exec("CREATE TABLE " + table + columns);
  Exec("CREATE TABLE " + table + "_ins" + columns);
  const Variant null;
  // Row 1 carries tab, newline, backslash and CR, which COPY text must escape. Row 2 is all null
  // except id. Row 3 separates an empty string from null and keeps a literal "\N" as text. It also
  // sends numbers as strings and a 3 MiB byte value.
  const std::vector<std::vector<Variant>> rows = {
      {Variant::FromInteger(1), Variant::FromString("čšž ČŠŽ đ"),
       Variant::FromString("tab\there\nline\\back\rslash"),
       Variant::FromCurrency(Currency{123456789}), Variant::FromInteger(-9223372036854775807LL),
       Variant::FromFloat(0.1 + 0.2), Variant::FromDateTime(EncodeDate(2026, 2, 28)),
       Variant::FromDateTime(At(1999, 12, 31, 23, 59, 58, 987)),
       Variant::FromDateTime(At(1899, 12, 30, 7, 8, 9, 10)), Variant::FromBoolean(true),
       Variant::FromBoolean(false), Variant::FromBytes(Bytes{0, 1, 92, 9, 10, 255})},
      {Variant::FromInteger(2), null, null, null, null, null, null, null, null, null, null, null},
      {Variant::FromInteger(3), Variant::FromString(""), Variant::FromString("\\N"),
       Variant::FromString("-0.5"), Variant::FromString("42"), Variant::FromFloat(-1e-300),
       Variant::FromDateTime(At(2001, 3, 4, 15, 30, 0, 0)),
       Variant::FromDateTime(EncodeDate(1, 1, 1)),
       Variant::FromDateTime(At(1899, 12, 30, 0, 0, 0, 1)), Variant::FromBoolean(false),
       Variant::FromBoolean(true), Variant::FromBytes(Pattern(3 << 20))},
  };

  // The sink writes over its own server connection pg, built from dbc's login. That is why pg, not
  // dbc, commits its rows.
  TPostgresConnection pg(ServerLogin(dbc));
  TPostgresCopySink sink(pg, dbc, table, FixedDialect(TDialectKind::PostgreSql));
  TOdbcBatchInsert inserts(dbc, table + "_ins", FixedDialect(TDialectKind::PostgreSql), 100);
  Listen(sink);
  for (const auto& row : rows) {
    sink.Write(TRecordValues{row});
    inserts.Write(TRecordValues{row});
  }
  // Flush sends what is buffered, and pg.Commit makes it visible to dbc, which the queries below
  // use. The last fixture test shows rows are invisible before that commit.
  sink.Flush();
  pg.Commit();
  inserts.Flush();
  EXPECT_EQ(arrived, 3);
  EXPECT_TRUE(refused.empty());

  // Value by value, in the server's own text.
  const std::vector<std::string> copied = Column(
      "SELECT concat_ws('|', id, name, note, amount, big, f, d, ts, t, b, c, CASE WHEN "
      "length(blob) < 100 THEN encode(blob, 'hex') ELSE CAST(length(blob) AS TEXT) END) FROM " +
      table + " ORDER BY id");
  ASSERT_EQ(copied.size(), 3u);
  // Currency{123456789} reads as 12345.6789 and is stored in NUMERIC(12,2) as 12345.68. Boolean
  // false into CHAR(1) gives "F". The value on 1899-12-30 with a time part keeps only the time in
  // the TIME column.
  EXPECT_EQ(copied[0],
            "1|čšž ČŠŽ đ|tab\there\nline\\back\rslash|12345.68|-9223372036854775807|"
            "0.30000000000000004|2026-02-28|1999-12-31 23:59:58.987|07:08:09.01|t|F|"
            "00015c090aff");
  EXPECT_EQ(copied[1], "2");
  // concat_ws skips nulls, so row 2 is just "2". Row 3's blob is compared by length: 3<<20 =
  // 3145728.
  EXPECT_EQ(copied[2], "3||\\N|-0.50|42|-1e-300|2001-03-04|0001-01-01 00:00:00|00:00:00.001|f|T|" +
                           std::to_string(3 << 20));

  // And every column exactly as the INSERT path stores it, the large object too.
  const std::string all = "id, name, note, amount, big, f, d, ts, t, b, c, blob";
  // EXCEPT ALL in both directions compares the tables as multisets, so duplicates and differing
  // values both count.
  EXPECT_EQ(Column("SELECT count(*) FROM (SELECT " + all + " FROM " + table +
                   " EXCEPT ALL SELECT " + all + " FROM " + table + "_ins) AS missing")[0],
            "0");
  EXPECT_EQ(Column("SELECT count(*) FROM (SELECT " + all + " FROM " + table + "_ins" +
                   " EXCEPT ALL SELECT " + all + " FROM " + table + ") AS extra")[0],
            "0");
}

// Three refused records in three batches of COPY: one whose key is already in the table, one
// whose key arrived by COPY in an earlier batch, one whose key arrived by INSERT in the
// fallback of an earlier batch (each connection would wait for the other's rows were they
// still open).
TEST_F(PostgresCopySinkTest, RefusedRecordsInsideABatchAreLoggedAndTheOthersArrive) {
  // id 5 is already present, so the sink's record with i=5 must be refused.
  Exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
  Exec("INSERT INTO " + table + " VALUES (5, 'there before')");
  // 25000 records span several COPY batches. i=12345 repeats id 3 and i=23000 repeats id 12000,
  // each clashing with a key sent in an earlier batch.
  constexpr int kRecords = 25000;
  // dbc holds a transaction around the sink's run and commits only after pg has committed.
  dbc.StartTransaction();
  {
    TPostgresConnection pg(ServerLogin(dbc));
    TPostgresCopySink sink(pg, dbc, table, FixedDialect(TDialectKind::PostgreSql));
    Listen(sink);
    for (int i = 1; i <= kRecords; ++i) {
      const int id = i == 12345 ? 3 : i == 23000 ? 12000 : i;
      sink.Write(
          TRecordValues{{Variant::FromInteger(id), Variant::FromString("r" + std::to_string(i))}});
    }
    sink.Flush();
    pg.Commit();
  }
  dbc.Commit();
  dbc.EndTransaction();

  // Refused texts arrive in write order, each showing the clashing id and the name of the record
  // that was refused.
  EXPECT_EQ(refused, (std::vector<std::string>{"5;r5", "3;r12345", "12000;r23000"}));
  EXPECT_EQ(arrived, kRecords - 3);
  // 24997 arrived records plus the row that was there before gives 24998.
  EXPECT_EQ(Column("SELECT count(*) FROM " + table)[0], std::to_string(kRecords - 3 + 1));
  EXPECT_EQ(Column("SELECT name FROM " + table + " WHERE id IN (3, 5, 12000) ORDER BY id"),
            (std::vector<std::string>{"r3", "there before", "r12000"}));
}

// A value without COPY text sends its batch by INSERTs, the records COPY sent before it
// included (a COPY already open is given up), and a key of an earlier batch is refused there
// without waiting for the COPY connection's rows.
TEST_F(PostgresCopySinkTest, ABatchWithAValueWithoutCopyTextGoesByInserts) {
  Exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, n INTEGER)");
  dbc.StartTransaction();
  {
    TPostgresConnection pg(ServerLogin(dbc));
    TPostgresCopySink sink(pg, dbc, table, FixedDialect(TDialectKind::PostgreSql));
    Listen(sink);
    for (int i = 1; i <= 15000; ++i) {
      const int id = i == 10500 ? 7 : i;
      // Only i=12000 carries a float, which has no COPY text for an INTEGER column, so its batch
      // goes by INSERTs.
      const Variant n = i == 12000 ? Variant::FromFloat(2.0) : Variant::FromInteger(i % 3);
      sink.Write(TRecordValues{{Variant::FromInteger(id), n}});
    }
    sink.Flush();
    pg.Commit();
  }
  dbc.Commit();
  dbc.EndTransaction();
  // The refused record is i=10500, which reuses id 7; its n is 10500 % 3 = 0. The record with i=7
  // stays.
  EXPECT_EQ(refused, (std::vector<std::string>{"7;0"}));
  EXPECT_EQ(arrived, 14999);
  EXPECT_EQ(Column("SELECT count(*) FROM " + table)[0], "14999");
  // 11999 % 3 = 2, and the float 2.0 sent by INSERT is stored as 2.
  EXPECT_EQ(Column("SELECT n FROM " + table + " WHERE id IN (11999, 12000) ORDER BY id"),
            (std::vector<std::string>{"2", "2"}));
}

// Flush alone reports the record as arrived, but dbc's count stays 0 until pg commits.
TEST_F(PostgresCopySinkTest, OtherSessionsSeeTheRecordsOnlyOnceTheSinkCommits) {
  Exec("CREATE TABLE " + table + " (id INTEGER)");
  const std::string count = "SELECT count(*) FROM " + table;
  {
    TPostgresConnection pg(ServerLogin(dbc));
    TPostgresCopySink sink(pg, dbc, table, FixedDialect(TDialectKind::PostgreSql));
    Listen(sink);
    sink.Write(TRecordValues{{Variant::FromInteger(1)}});
    sink.Flush();
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(Column(count)[0], "0");
    // Gone without a commit: nothing stays.
  }
  // The sink and its connection were destroyed without a commit, so the row is gone.
  EXPECT_EQ(Column(count)[0], "0");
  TPostgresConnection pg(ServerLogin(dbc));
  TPostgresCopySink sink(pg, dbc, table, FixedDialect(TDialectKind::PostgreSql));
  sink.Write(TRecordValues{{Variant::FromInteger(2)}});
  sink.Flush();
  pg.Commit();
  EXPECT_EQ(Column(count)[0], "1");
}

// Three failures must each throw EDatabaseError: a missing table when the sink is built, an
// unreachable port, and a wrong password. The last one's message must not contain the password.
TEST_F(PostgresCopySinkTest, AnUnreachableServerOrAMissingTableIsRefusedWithoutThePassword) {
  TPostgresConnection pg(ServerLogin(dbc));
  EXPECT_THROW(TPostgresCopySink(pg, dbc, table + "_none", FixedDialect(TDialectKind::PostgreSql)),
               EDatabaseError);
  TServerLogin nowhere = ServerLogin(dbc);
  nowhere.Port = "1";
  EXPECT_THROW(TPostgresConnection{nowhere}, EDatabaseError);
  nowhere = ServerLogin(dbc);
  nowhere.Password = "not the password";
  try {
    TPostgresConnection refused(nowhere);
    ADD_FAILURE() << "connected with a wrong password";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(std::string(e.what()).find("not the password"), std::string::npos) << e.what();
  }
}

// Each kind of value into each kind of column: its COPY text, or none where only the INSERT
// path knows what the value becomes.
TEST(PostgresCopyText, ValuesHaveTheTextTheColumnWantsOrNone) {
  using K = TPgColumnKind;
  // text is the exact expected COPY text, or nullptr when HasCopyText must say there is none.
  struct Case {
    Variant value;
    K kind;
    const char* text;  // nullptr: no COPY text
  };
  const Case cases[] = {
      {Variant::Null(), K::Bytea, "\\N"},
      {Variant::FromInteger(-42), K::Integer, "-42"},
      {Variant::FromInteger(7), K::Text, "7"},
      {Variant::FromInteger(1), K::Boolean, nullptr},
      {Variant::FromFloat(2.5), K::Float, "2.5"},
      {Variant::FromFloat(2.5), K::Integer, nullptr},
      {Variant::FromFloat(2.5), K::Text, nullptr},
      {Variant::FromFloat(std::numeric_limits<double>::infinity()), K::Float, nullptr},
      {Variant::FromCurrency(Currency{-12345}), K::Numeric, "-1.2345"},
      {Variant::FromCurrency(Currency{15000}), K::Integer, nullptr},
      {Variant::FromDateTime(At(2024, 2, 29, 13, 14, 15, 16)), K::Date, "2024-02-29"},
      {Variant::FromDateTime(At(2024, 2, 29, 13, 14, 15, 16)), K::Time, "13:14:15.016"},
      {Variant::FromDateTime(At(2024, 2, 29, 13, 14, 15, 16)), K::Timestamp,
       "2024-02-29 13:14:15.016"},
      {Variant::FromDateTime(At(2024, 2, 29, 13, 14, 15, 16)), K::Text, nullptr},
      {Variant::FromDateTime(-700000), K::Timestamp, nullptr},
      {Variant::FromBoolean(true), K::Boolean, "T"},
      {Variant::FromBoolean(false), K::Text, "F"},
      {Variant::FromBoolean(true), K::Integer, nullptr},
      {Variant::FromString("a\\b\tc\nd\re"), K::Text, "a\\\\b\\tc\\nd\\re"},
      {Variant::FromString("čšž"), K::Other, "čšž"},
      {Variant::FromString("ab"), K::Bytea, nullptr},
      {Variant::FromBytes(Bytes{0, 0xAB, 0x5C}), K::Bytea, "\\\\x00ab5c"},
      {Variant::FromBytes(Bytes{1}), K::Text, nullptr},
      {Variant::FromInteger(1), K::Other, nullptr},
  };
  // Whether a value has COPY text is checked first. Appending is checked only for cases that have
  // text.
  for (const Case& c : cases) {
    const std::string where = c.value.IsNull() ? "null" : c.value.ToString();
    ASSERT_EQ(HasCopyText(c.value, c.kind), c.text != nullptr) << where;
    if (c.text == nullptr) continue;
    // Starting with "x" checks that AppendCopyText appends and keeps what is already in the
    // string.
    std::string out = "x";
    AppendCopyText(out, c.value, c.kind);
    EXPECT_EQ(out, std::string("x") + c.text) << where;
  }
  // Three numeric type codes are mapped to column kinds: Text, Bytea and Other.
  EXPECT_EQ(PgColumnKind(1043), K::Text);
  EXPECT_EQ(PgColumnKind(17), K::Bytea);
  EXPECT_EQ(PgColumnKind(3802), K::Other);
}

}  // namespace
}  // namespace selvane
