// The MariaDB sink of many-row INSERTs against the fixture's server: values arrive exactly as
// the batch of INSERTs with parameters stores them, and a refused record inside a statement is
// found and logged while the others arrive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Variant.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "support/RealDrivers.h"
#include "transfer/sinks/MariaDbInsertSink.h"
#include "transfer/sinks/MariaDbSession.h"
#include "transfer/sinks/OdbcBatchInsert.h"
#include "transfer/sinks/OdbcBulkLoad.h"
#include "transfer/sinks/SameCauseRefusals.h"

namespace selvane {
namespace {

class MariaDbInsertSinkTest : public ::testing::Test {
 protected:
  THdbc dbc;
  std::string table = test::UniqueName("ins");
  std::vector<std::string> refused;
  std::vector<std::string> altered;
  int arrived = 0;

  MariaDbInsertSinkTest() {
    test::MariaDbDriver().UseDataSource(dbc);
    dbc.Connect();
  }
  ~MariaDbInsertSinkTest() override {
    try {
      Exec("DROP TABLE IF EXISTS " + table);
      Exec("DROP TABLE IF EXISTS " + table + "_par");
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

  void Listen(TRecordSink& sink) {
    sink.OnArrived = [this] { ++arrived; };
    sink.OnRefused = [this](const std::string&, const std::string& text) {
      refused.push_back(text);
    };
    sink.OnAltered = [this](const std::string& message, const std::string& text) {
      altered.push_back(message + " | " + text);
    };
  }
};

TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) {
  return CombineDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s, ms));
}

std::string Hex(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char c : text) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Every kind of value into every kind of column the transfer makes, the text with whatever
// the statement's own syntax and the driver's could take for theirs; and values without a
// literal (a time of day, a date with a time into a date column, text with a NUL, a value too
// large for a statement) among them, which go by parameters in their place.
TEST_F(MariaDbInsertSinkTest, EveryValueArrivesAsTheBatchOfInsertsStoresIt) {
  const std::string columns =
      " (id INTEGER, name VARCHAR(80), note LONGTEXT, amount DECIMAL(12,2), big BIGINT, f DOUBLE,"
      " d DATE, ts DATETIME(3), t TIME(3), c CHAR(1), bin LONGBLOB) CHARACTER SET utf8mb4";
  Exec("CREATE TABLE " + table + columns);
  Exec("CREATE TABLE " + table + "_par" + columns);
  const Variant null;
  const std::vector<std::vector<Variant>> rows = {
      {Variant::FromInteger(1), Variant::FromString("čšž ČŠŽ đ 'quoted' it''s"),
       Variant::FromString("back\\slash\\' ? :name {fn now()} -- # /* x */ \"dq\" `bt`\n\t\r"),
       Variant::FromCurrency(Currency{123456789}), Variant::FromInteger(-9223372036854775807LL),
       Variant::FromFloat(0.1 + 0.2), Variant::FromDateTime(EncodeDate(2026, 2, 28)),
       Variant::FromDateTime(At(1999, 12, 31, 23, 59, 58, 987)),
       Variant::FromDateTime(At(1899, 12, 30, 7, 8, 9, 10)), Variant::FromBoolean(true),
       Variant::FromBytes(Bytes{0, 1, 39, 92, 9, 10, 255})},
      {Variant::FromInteger(2), null, null, null, null, null, null, null, null, null, null},
      {Variant::FromInteger(3), Variant::FromString(""),
       Variant::FromString(std::string("a\0b", 3)), Variant::FromString("-0.5"),
       Variant::FromString("42"), Variant::FromFloat(-1e-300),
       Variant::FromDateTime(At(2001, 3, 4, 15, 30, 0, 0)),
       Variant::FromDateTime(EncodeDate(1000, 1, 1)), null, Variant::FromBoolean(false),
       Variant::FromBytes(Pattern(3 << 20))},
      {Variant::FromInteger(4), Variant::FromString("\\"),
       Variant::FromString(std::string(1, '\'')), Variant::FromFloat(12.345),
       Variant::FromInteger(1000000000000000), Variant::FromInteger(7),
       Variant::FromDateTime(EncodeDate(9999, 12, 31)),
       Variant::FromDateTime(At(2020, 2, 29, 0, 0, 0, 1)), null, Variant::FromString("Ž"),
       Variant::FromBytes(Bytes{})},
  };

  TMariaDbInsertSink sink(dbc, table, FixedDialect(TDialectKind::MariaDb));
  TOdbcBatchInsert inserts(dbc, table + "_par", FixedDialect(TDialectKind::MariaDb), 100);
  Listen(sink);
  for (const auto& row : rows) {
    sink.Write(TRecordValues{row});
    inserts.Write(TRecordValues{row});
  }
  sink.Flush();
  inserts.Flush();
  EXPECT_EQ(arrived, 4);
  EXPECT_TRUE(refused.empty()) << refused.front();

  // Value by value, in the server's own text.
  const std::string shown =
      "SELECT concat_ws('|', id, name, HEX(note), amount, big, f, d, ts, t, c, CASE WHEN "
      "length(bin) < 100 THEN HEX(bin) ELSE length(bin) END) FROM ";
  const std::vector<std::string> copied = Column(shown + table + " ORDER BY id");
  ASSERT_EQ(copied.size(), 4u);
  EXPECT_EQ(copied[0],
            "1|čšž ČŠŽ đ 'quoted' it''s|"
            "6261636B5C736C6173685C27203F203A6E616D65207B666E206E6F7728297D202D2D2023202F2A2078"
            "202A2F202264712220606274600A090D|"
            "12345.68|-9223372036854775807|0.30000000000000004|2026-02-28|"
            "1999-12-31 23:59:58.987|07:08:09.010|T|0001275C090AFF");
  EXPECT_EQ(copied[1], "2");
  EXPECT_EQ(copied[2], "3||610062|-0.50|42|-1e-300|2001-03-04|1000-01-01 00:00:00.000|F|" +
                           std::to_string(3 << 20));
  // The empty binary value arrives empty, not null.
  EXPECT_EQ(copied[3], "4|\\|27|12.35|1000000000000000|7|9999-12-31|2020-02-29 00:00:00.001|Ž|");

  // And every column exactly as the parameters store it, the large object and the empty
  // binary value too.
  const std::vector<std::string> byParameters = Column(shown + table + "_par ORDER BY id");
  EXPECT_EQ(byParameters, copied);
  const std::string all = "id, name, note, amount, big, f, d, ts, t, c, bin";
  EXPECT_EQ(Column("SELECT count(*) FROM (SELECT " + all + " FROM " + table +
                   " EXCEPT ALL SELECT " + all + " FROM " + table + "_par) AS missing")[0],
            "0");
}

// Three refused records in three statements: one whose key was there before, one whose key
// arrived in an earlier statement, one whose key came earlier in the same statement.
TEST_F(MariaDbInsertSinkTest, RefusedRecordsInsideAStatementAreLoggedAndTheOthersArrive) {
  Exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
  Exec("INSERT INTO " + table + " VALUES (5, 'there before')");
  constexpr int kRecords = 45000;
  dbc.StartTransaction();
  {
    TMariaDbInsertSink sink(dbc, table, FixedDialect(TDialectKind::MariaDb));
    Listen(sink);
    for (int i = 1; i <= kRecords; ++i) {
      const int id = i == 32345 ? 3 : i == 43000 ? 42000 : i;
      sink.Write(
          TRecordValues{{Variant::FromInteger(id), Variant::FromString("r" + std::to_string(i))}});
    }
    sink.Flush();
  }
  dbc.Commit();
  dbc.EndTransaction();

  EXPECT_EQ(refused, (std::vector<std::string>{"5;r5", "3;r32345", "42000;r43000"}));
  EXPECT_EQ(arrived, kRecords - 3);
  EXPECT_EQ(Column("SELECT count(*) FROM " + table)[0], std::to_string(kRecords - 3 + 1));
  EXPECT_EQ(Column("SELECT name FROM " + table + " WHERE id IN (3, 5, 42000) ORDER BY id"),
            (std::vector<std::string>{"r3", "there before", "r42000"}));
}

// Servers run with sql_modes of their own: without strict mode a value too long for its column
// is cut and a letter its column cannot hold becomes '?', with a warning only; with
// NO_BACKSLASH_ESCAPES or ANSI_QUOTES text is quoted otherwise. Under each, by the literals of
// the many-row INSERTs and by parameters, a value either arrives exactly or is refused with its
// record, and what the server still changes with a warning (a decimal rounded to its scale) is
// told with its record and field.
TEST_F(MariaDbInsertSinkTest, UnderEverySqlModeAValueArrivesExactlyOrItsRecordIsToldOf) {
  const std::string text = "it's \\ back\\'slash \"dq\" `bt` \\n %_ \\0";
  const std::string nul("a\0b", 3);
  const std::vector<std::vector<Variant>> rows = {
      {Variant::FromInteger(1), Variant::FromString("abc"), Variant::FromString("plain"),
       Variant::FromCurrency(Currency{15000}), Variant::FromString(text)},
      {Variant::FromInteger(2), Variant::FromString("abcdefgh"), Variant::FromString("x"),
       Variant::Null(), Variant::Null()},
      {Variant::FromInteger(3), Variant::FromString("c"), Variant::FromString("čšž"),
       Variant::Null(), Variant::Null()},
      {Variant::FromInteger(4), Variant::FromString("d"), Variant::FromString("y"),
       Variant::FromFloat(12.345), Variant::FromString(nul)},
  };
  struct Way {
    const char* name;
    bool literals;
  };
  for (const char* mode : {"", "NO_BACKSLASH_ESCAPES", "ANSI_QUOTES",
                           "ANSI_QUOTES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION"}) {
    for (const Way way : {Way{"literals", true}, Way{"parameters", false}}) {
      SCOPED_TRACE(std::string("sql_mode '") + mode + "' by " + way.name);
      // The server's own mode, as a server started with it gives every session.
      Exec(std::string("SET SESSION sql_mode = '") + mode + "'");
      Exec("DROP TABLE IF EXISTS " + table);
      Exec("CREATE TABLE " + table +
           " (id INTEGER, short VARCHAR(5), narrow VARCHAR(20) CHARACTER SET latin1, amount "
           "DECIMAL(8,2), note TEXT) CHARACTER SET utf8mb4");
      refused.clear();
      altered.clear();
      arrived = 0;
      dbc.StartTransaction();
      {
        TOdbcBulkLoad bulk(dbc, 100);
        std::unique_ptr<TRecordSink> sink;
        std::unique_ptr<TMariaDbSession> session;
        if (way.literals) {
          sink = bulk.OpenSink(table, FixedDialect(TDialectKind::MariaDb));
          auto* wrapped = dynamic_cast<TSameCauseRefusals*>(sink.get());
          ASSERT_NE(wrapped, nullptr);
          ASSERT_NE(dynamic_cast<TMariaDbInsertSink*>(&wrapped->Inner()), nullptr);
        } else {
          session = std::make_unique<TMariaDbSession>(dbc);
          sink = std::make_unique<TOdbcBatchInsert>(dbc, table, FixedDialect(TDialectKind::MariaDb),
                                                    100);
        }
        Listen(*sink);
        for (const auto& row : rows) sink->Write(TRecordValues{row});
        sink->Flush();
        bulk.Commit();
      }
      dbc.Commit();
      dbc.EndTransaction();

      EXPECT_EQ(refused, (std::vector<std::string>{"2;abcdefgh;x", "3;c;čšž"}));
      EXPECT_EQ(arrived, 2);
      ASSERT_EQ(altered.size(), 1u) << (altered.empty() ? "none" : altered.front());
      EXPECT_NE(altered[0].find("Polje amount: "), std::string::npos) << altered[0];
      EXPECT_NE(altered[0].find(" | 4;d;y;"), std::string::npos) << altered[0];
      EXPECT_EQ(Column("SELECT concat_ws('|', id, short, narrow, amount, HEX(note)) FROM " + table +
                       " ORDER BY id"),
                (std::vector<std::string>{"1|abc|plain|1.50|" + Hex(text), "4|d|y|12.35|610062"}));
    }
  }
  Exec("SET SESSION sql_mode = DEFAULT");
}

}  // namespace
}  // namespace selvane
