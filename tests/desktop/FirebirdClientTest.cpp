#include <gtest/gtest.h>

#include <limits>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "desktop/firebird/Statement.h"
#include "support/Scratch.h"

using namespace selvane;
using namespace selvane::firebird;

namespace {

// Scratch databases need not wait for the disk at every commit.
const Attachment::CreateOptions kScratch{"UTF8", false};

std::vector<Row> All(Attachment& att, const std::string& sql, const Row& params = {}) {
  Transaction tr(att, TxMode::ReadOnly);
  Statement st(att, tr, sql);
  Cursor cursor = st.Open(tr, params);
  std::vector<Row> rows;
  while (auto row = cursor.Fetch()) rows.push_back(std::move(*row));
  cursor.Close();
  tr.Commit();
  return rows;
}

void Exec(Attachment& att, const std::string& sql, const Row& params = {}) {
  Transaction tr(att, TxMode::ReadWrite);
  Statement(att, tr, sql).Execute(tr, params);
  tr.Commit();
}

std::string Failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "(no failure)";
}

TDateTime Stamp(int y, int mo, int d, int h, int mi, int s, int ms) {
  return CombineDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s, ms));
}

}  // namespace

class FirebirdClient : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"fbclient"};
};

TEST_F(FirebirdClient, EveryColumnTypeKeepsWhatItHolds) {
  Attachment att = Attachment::Create({dir / "types.fdb", "SYSDBA", ""}, kScratch);
  Exec(att,
       "CREATE TABLE T (S SMALLINT NOT NULL, I INTEGER, B BIGINT, F FLOAT, D DOUBLE PRECISION, "
       "N NUMERIC(18,4), M DECIMAL(9,2), DT DATE, TM TIME, TS TIMESTAMP, C CHAR(5), "
       "V VARCHAR(20), MEMO BLOB SUB_TYPE 1, BIN BLOB SUB_TYPE 0, OK BOOLEAN, "
       "OCT CHAR(4) CHARACTER SET OCTETS)");

  const std::string longText(100000, 'x');
  const Bytes binary = {0, 1, 2, 0xFF, 0, 0x80};
  const Row values = {
      Variant::FromInteger(-32768),
      Variant::FromInteger(2147483647),
      Variant::FromInteger(std::numeric_limits<std::int64_t>::max()),
      Variant::FromFloat(1.5),
      Variant::FromFloat(0.1),
      Variant::FromString("12345678901234.5678"),
      Variant::FromString("-0.05"),
      Variant::FromDateTime(EncodeDate(1850, 6, 1)),
      Variant::FromDateTime(EncodeTime(15, 30, 45, 123)),
      Variant::FromDateTime(Stamp(2001, 3, 4, 15, 30, 0, 250)),
      Variant::FromString("ab"),
      Variant::FromString("Čšž in ć"),
      Variant::FromString(longText + "Ž"),
      Variant::FromBytes(binary),
      Variant::FromBoolean(true),
      Variant::FromBytes({1, 0, 2, 0}),
  };
  Exec(att, "INSERT INTO T VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", values);
  Exec(att, "INSERT INTO T (S) VALUES (?)", {Variant::FromInteger(1)});

  Transaction tr(att, TxMode::ReadOnly);
  Statement st(att, tr, "SELECT * FROM T ORDER BY S");
  struct Expect {
    const char* name;
    TFieldType type;
    int size;
  } columns[] = {
      {"S", ftSmallint, 0}, {"I", ftInteger, 0},   {"B", ftLargeint, 0},  {"F", ftFloat, 0},
      {"D", ftFloat, 0},    {"N", ftBCD, 4},       {"M", ftBCD, 2},       {"DT", ftDate, 0},
      {"TM", ftTime, 0},    {"TS", ftDateTime, 0}, {"C", ftFixedChar, 5}, {"V", ftString, 20},
      {"MEMO", ftMemo, 0},  {"BIN", ftBlob, 0},    {"OK", ftBoolean, 0},  {"OCT", ftBytes, 4},
  };
  ASSERT_EQ(st.Columns().size(), std::size(columns));
  for (std::size_t i = 0; i < std::size(columns); ++i) {
    EXPECT_EQ(st.Columns()[i].name, columns[i].name);
    EXPECT_EQ(st.Columns()[i].fieldType, columns[i].type) << columns[i].name;
    EXPECT_EQ(st.Columns()[i].size, columns[i].size) << columns[i].name;
    EXPECT_EQ(st.Columns()[i].required, i == 0) << columns[i].name;
  }

  Cursor cursor = st.Open(tr);
  auto row = cursor.Fetch();
  ASSERT_TRUE(row);
  Row expected = values;
  expected[10] = Variant::FromString("ab   ");  // CHAR keeps its padding to 5 characters
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ((*row)[i], expected[i]) << columns[i].name;

  auto nulls = cursor.Fetch();
  ASSERT_TRUE(nulls);
  EXPECT_EQ((*nulls)[0], Variant::FromInteger(1));
  for (std::size_t i = 1; i < nulls->size(); ++i)
    EXPECT_TRUE((*nulls)[i].IsNull()) << columns[i].name;
  EXPECT_FALSE(cursor.Fetch());
}

TEST_F(FirebirdClient, TimeRoundingUpToMidnightStartsTheDay) {
  // Closer to midnight than the engine's tenth of a millisecond: the time of day is 00:00,
  // as the timestamp's time is, and never a 24:00 the engine would keep.
  Attachment att = Attachment::Create({dir / "midnight.fdb", "SYSDBA", ""}, kScratch);
  Exec(att, "CREATE TABLE T (TM TIME, TS TIMESTAMP)");
  const TDateTime lastMoment = CombineDateTime(EncodeDate(2001, 3, 4), 0.9999999999);
  Exec(att, "INSERT INTO T VALUES (?, ?)",
       {Variant::FromDateTime(lastMoment), Variant::FromDateTime(lastMoment)});
  const auto rows = All(att, "SELECT TM, TS, CAST(TM AS VARCHAR(20)) FROM T");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], Variant::FromDateTime(0));
  EXPECT_EQ(rows[0][1], Variant::FromDateTime(EncodeDate(2001, 3, 5)));
  EXPECT_EQ(rows[0][2], Variant::FromString("00:00:00.0000"));
}

TEST_F(FirebirdClient, ValuesThatDoNotFitAreRefusedWithTheColumn) {
  Attachment att = Attachment::Create({dir / "fit.fdb", "SYSDBA", ""}, kScratch);
  Exec(att, "CREATE TABLE T (S SMALLINT, N NUMERIC(9,2), C CHAR(3), V VARCHAR(2))");
  Transaction tr(att, TxMode::ReadWrite);
  Statement ins(att, tr, "INSERT INTO T (S, N, C, V) VALUES (?, ?, ?, ?)");
  ins.NameParams({"S", "N"});
  const Variant null = Variant::Null();
  EXPECT_EQ(Failure([&] {
              ins.Execute(tr, {Variant::FromInteger(40000), null, null, null});
            }),
            "Value for S cannot be stored: numeric overflow");
  EXPECT_EQ(Failure([&] {
              ins.Execute(tr, {null, Variant::FromString("1x"), null, null});
            }),
            "Value for N cannot be stored: '1x' is not a number that fits");
  // Too many characters for the column: the engine's own check names the lengths.
  const std::string tooLong = Failure([&] {
    ins.Execute(tr, {null, null, Variant::FromString("abcd"), null});
  });
  EXPECT_NE(tooLong.find("expected length 3, actual 4"), std::string::npos) << tooLong;
  EXPECT_EQ(Failure([&] {
              ins.Execute(tr, {null, null});
            }),
            "The statement takes 4 parameters, 2 given");
  // Beyond the range of single precision a FLOAT would hold infinity.
  Exec(att, "CREATE TABLE R (F FLOAT)");
  Transaction tr2(att, TxMode::ReadWrite);
  Statement real(att, tr2, "INSERT INTO R (F) VALUES (?)");
  real.NameParams({"F"});
  EXPECT_EQ(Failure([&] { real.Execute(tr2, {Variant::FromFloat(1e39)}); }),
            "Value for F cannot be stored: numeric overflow");
  real.Execute(tr2, {Variant::FromFloat(-3.0e38)});
  tr2.Commit();
  EXPECT_NEAR(All(att, "SELECT F FROM R")[0][0].ToDouble(), -3.0e38, 1e32);
}

TEST_F(FirebirdClient, TextArrivesAsUtf8WhateverTheDatabaseStores) {
  Attachment att = Attachment::Create({dir / "win1250.fdb", "SYSDBA", ""}, {"WIN1250", false});
  Exec(att, "CREATE TABLE KRAJ (IME CHAR(12), OPIS BLOB SUB_TYPE 1)");
  const std::string name = "Škofja Loka";  // 11 characters, 13 bytes in UTF-8
  Exec(att, "INSERT INTO KRAJ VALUES (?, ?)",
       {Variant::FromString(name), Variant::FromString("čćžšđ ČĆŽŠĐ")});
  auto rows = All(att, "SELECT IME, OPIS, OCTET_LENGTH(IME), CHARACTER_LENGTH(IME) FROM KRAJ");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], Variant::FromString(name + " "));
  EXPECT_EQ(rows[0][1], Variant::FromString("čćžšđ ČĆŽŠĐ"));
  // Stored in the database's one-byte set, not as UTF-8.
  EXPECT_EQ(rows[0][2], Variant::FromInteger(12));
  EXPECT_EQ(rows[0][3], Variant::FromInteger(12));
}

TEST_F(FirebirdClient, TransactionsSeeOnlyWhatWasCommitted) {
  Attachment att = Attachment::Create({dir / "tx.fdb", "SYSDBA", ""}, kScratch);
  Exec(att, "CREATE TABLE T (A INTEGER)");
  auto count = [&] { return All(att, "SELECT COUNT(*) FROM T")[0][0].ToInt64(); };

  Transaction writer(att, TxMode::ReadWrite);
  Statement(att, writer, "INSERT INTO T VALUES (1)").Execute(writer);
  EXPECT_EQ(count(), 0);
  writer.Commit();
  EXPECT_FALSE(writer.Active());
  EXPECT_EQ(count(), 1);

  {
    Transaction dropped(att, TxMode::ReadWrite);
    Statement(att, dropped, "INSERT INTO T VALUES (2)").Execute(dropped);
  }  // rolled back when dropped
  EXPECT_EQ(count(), 1);

  Transaction reader(att, TxMode::ReadOnly);
  EXPECT_NE(Failure([&] {
              Statement(att, reader, "DELETE FROM T").Execute(reader);
            }).find("read-only transaction"),
            std::string::npos);
}

TEST_F(FirebirdClient, FailuresCarryTheEnginesText) {
  const std::string missing = dir / "missing.fdb";
  const std::string opening = Failure([&] { Attachment::Attach({missing, "SYSDBA", ""}); });
  EXPECT_NE(opening.find(missing), std::string::npos) << opening;
  EXPECT_NE(opening.find("No such file or directory"), std::string::npos) << opening;

  Attachment att = Attachment::Create({dir / "err.fdb", "SYSDBA", ""}, kScratch);
  Transaction tr(att, TxMode::ReadWrite);
  const std::string unknown = Failure([&] { Statement(att, tr, "SELECT * FROM NIKJER"); });
  EXPECT_NE(unknown.find("Table unknown"), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("NIKJER"), std::string::npos) << unknown;
}

TEST(FirebirdEmployee, ReadsTheSampleDatabase) {
  const auto built = testsupport::EmployeeDatabase();
  if (built.empty()) GTEST_SKIP() << "employee.sql.gz or isql-fb not installed";
  testsupport::ScratchDir dir("employee");
  std::filesystem::copy_file(built, dir / "employee.fdb");
  Attachment att = Attachment::Attach({dir / "employee.fdb", "SYSDBA", ""});

  EXPECT_EQ(All(att, "SELECT COUNT(*) FROM EMPLOYEE")[0][0], Variant::FromInteger(42));
  auto rows = All(att,
                  "SELECT FIRST_NAME, LAST_NAME, SALARY, HIRE_DATE, JOB_COUNTRY FROM EMPLOYEE "
                  "WHERE EMP_NO = ?",
                  {Variant::FromInteger(2)});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], Variant::FromString("Robert"));
  EXPECT_EQ(rows[0][1], Variant::FromString("Nelson"));
  EXPECT_EQ(rows[0][2], Variant::FromString("105900.00"));
  EXPECT_EQ(rows[0][3], Variant::FromDateTime(EncodeDate(1988, 12, 28)));
  EXPECT_EQ(rows[0][4], Variant::FromString("USA"));
}
