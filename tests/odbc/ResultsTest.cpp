/*
 * Tests, run once for each real ODBC driver, how THstmt describes result columns, picks a C type
 * per SQL type, converts cells on read and write, refuses integers their cell cannot hold, and
 * ignores indexes outside the rowset. They also cover reading long columns in pieces, scrolling,
 * multi-row rowsets and finding rows again by bookmark. Each test builds a table with the
 * fixture's Table helper, binds a SELECT with Use, executes, fetches, then addresses cells by
 * 1-based column and 1-based row within the rowset. Behaviour that differs between the PostgreSQL
 * and SQLite drivers is branched on IsPostgres().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "odbc/OCL.h"
#include "odbc/StmtFixture.h"
#include "support/RealDrivers.h"

// The ODBC timestamp record is a C struct of the global namespace; its comparison for the
// checks below lives there too.
inline bool operator==(const SQL_TIMESTAMP_STRUCT& a, const SQL_TIMESTAMP_STRUCT& b) {
  // Every field counts, fraction included, so two timestamps a nanosecond apart compare unequal.
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.fraction == b.fraction;
}
// gtest finds PrintTo by argument-dependent lookup, like the operator above, and uses it in
// failure messages so a mismatched timestamp prints as readable text.
inline void PrintTo(const SQL_TIMESTAMP_STRUCT& t, std::ostream* os) {
  *os << selvane::TimestampText(t);
}

namespace selvane {
namespace {

using test::kSlovenian;
using test::StmtDriverTest;

// Parameterized by driver through INSTANTIATE_TEST_SUITE_P at the end; the StmtDriverTest base
// supplies Table, Exec, Use and IsPostgres.
class ResultsTest : public StmtDriverTest {
 protected:
  // Columns 1..10 of the conversion table.
  enum Col { I = 1, D, C, V, DT, TS, N, BIG, S, TM };

  // Row 1 carries the padding cases: c is stored with trailing blanks and v with blanks on both
  // sides. big holds 5000000000, which exceeds 32 bits. n is NULL in rows 1 and 2 and 8 in row 3.
  // Column i numbers the rows 1..3 for the ORDER BY and WHERE clauses the tests use.
  std::string ConversionTable() {
    const std::string t = Table(
        "i integer, d double precision, c char(10), v varchar(20), dt date, ts timestamp, "
        "n integer, big bigint, s smallint, tm time");
    Exec("INSERT INTO " + t +
         " VALUES (1, 2.5, 'ab        ', ' 12.5 ', '2024-01-05', '2024-01-05 10:20:30.5', NULL, "
         "5000000000, -7, '10:20:30')");
    Exec("INSERT INTO " + t +
         " VALUES (2, 3.5, 'čšžČŠŽčšž', 'x', '1999-12-31', '1999-12-31 23:59:59', NULL, -1, 1, "
         "'00:00:01')");
    Exec("INSERT INTO " + t +
         " VALUES (3, -2.5, 'c', ' 42 ', '2000-02-29', '2000-02-29 00:00:00', 8, 0, 0, "
         "'23:59:59')");
    return t;
  }
};

TEST_P(ResultsTest, ColumnsAreDescribedAndFoundByName) {
  const std::string t = Table("id integer, \"NAZIV\" varchar(10), cena double precision");
  THstmt stmt;
  Use(stmt, "SELECT id, \"NAZIV\", cena FROM " + t);
  stmt.Execute();
  EXPECT_EQ(stmt.NumCols(), 3);
  EXPECT_EQ(stmt.ColNames().Items(), (std::vector<std::string>{"id", "NAZIV", "cena"}));
  // Name lookup ignores case: "naziv" finds the quoted upper-case NAZIV and "CENA" finds cena.
  EXPECT_EQ(stmt.ColByName("naziv"), 2);
  EXPECT_EQ(stmt.ColByName("CENA"), 3);
  try {
    stmt.ColByName("manjka");
    FAIL() << "no error";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Identifier manjka not found in result set.");
  }
  // Outside the columns: the empty values.
  EXPECT_EQ(stmt.ColCType(0), 0);
  EXPECT_EQ(stmt.ColSqlType(4), 0);
  EXPECT_EQ(stmt.ColNullable(4), SQL_NULLABLE_UNKNOWN);
  // Column 2 reports its declared varchar length of 10.
  EXPECT_EQ(stmt.ColSize(2), 10u);
}

TEST_P(ResultsTest, EachSqlTypeGetsItsCType) {
  const std::string t = ConversionTable();
  THstmt stmt;
  Use(stmt, "SELECT * FROM " + t);
  stmt.Execute();
  ASSERT_EQ(stmt.NumCols(), 10);
  // SQLite keeps up to 64 bits in any integer column, whatever type the column declares.
  const SQLSMALLINT smallerInteger = IsPostgres() ? SQL_C_SLONG : SQL_C_SBIGINT;
  const std::vector<std::pair<int, SQLSMALLINT>> expected = {
      {I, smallerInteger},
      {D, SQL_C_DOUBLE},
      {C, SQL_C_CHAR},
      {V, SQL_C_CHAR},
      {DT, SQL_C_TYPE_DATE},
      {TS, SQL_C_TYPE_TIMESTAMP},
      {BIG, SQL_C_SBIGINT},
      {S, IsPostgres() ? SQL_C_SSHORT : SQL_C_SBIGINT},
      // A time is read as its text, the one form that keeps its fraction on every driver.
      {TM, SQL_C_CHAR},
  };
  for (const auto& [col, cType] : expected) {
    // ColNames is indexed from 0 while columns are numbered from 1, hence col - 1.
    SCOPED_TRACE(stmt.ColNames().Strings(col - 1));
    EXPECT_EQ(stmt.ColCType(col), cType);
    EXPECT_FALSE(stmt.ColIsBlob(col));
  }
}

TEST_P(ResultsTest, CellsReadThroughTheirConversions) {
  const std::string t = ConversionTable();
  THstmt stmt;
  Use(stmt, "SELECT * FROM " + t + " ORDER BY i");
  stmt.Execute();

  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.ColString(I), "1");
  // The default trimming removes only trailing blanks: the leading blank of the double's text
  // stays here, while stTrimBoth removes it at the end of this test.
  EXPECT_EQ(stmt.ColString(D), " 2.50000000000000E+0000");
  EXPECT_EQ(stmt.ColInteger(D), 2);  // halves to even
  EXPECT_EQ(stmt.ColString(C), "ab");
  // The blanks around " 12.5 " do not stop the text from reading as a double.
  EXPECT_EQ(stmt.CellDouble(V, 1), 12.5);
  EXPECT_EQ(stmt.ColInteger(V), 0);  // not an integer
  EXPECT_EQ(stmt.ColString(DT), "2024-01-05");
  EXPECT_EQ(stmt.CellTimeStamp(DT, 1), (TTimeStamp{2024, 1, 5, 0, 0, 0, 0}));
  EXPECT_EQ(stmt.ColString(TS), "2024-01-05 10:20:30.500000000");
  EXPECT_EQ(stmt.CellTimeStamp(TS, 1), (TTimeStamp{2024, 1, 5, 10, 20, 30, 500000000}));
  EXPECT_EQ(stmt.ColString(TM), "10:20:30");
  // A time read as a timestamp takes the fixed date 1899-12-30.
  EXPECT_EQ(stmt.CellTimeStamp(TM, 1), (TTimeStamp{1899, 12, 30, 10, 20, 30, 0}));
  // Every reader of a NULL cell gives its type's empty value: 0, "" or the zero timestamp.
  EXPECT_TRUE(stmt.ColNull(N));
  EXPECT_EQ(stmt.ColInteger(N), 0);
  EXPECT_EQ(stmt.CellDouble(N, 1), 0);
  EXPECT_EQ(stmt.ColString(N), "");
  EXPECT_EQ(stmt.CellTimeStamp(N, 1), ZeroTimeStamp());
  EXPECT_EQ(stmt.CellLargeint(BIG, 1), 5000000000LL);
  // 5000000000 − 4294967296 = 705032704.
  EXPECT_EQ(stmt.ColInteger(BIG), 705032704);  // the low 32 bits
  EXPECT_EQ(stmt.ColString(BIG), "5000000000");
  EXPECT_EQ(stmt.ColSmallint(S), -7);
  // -7 read as an unsigned 16-bit value is 65536 − 7 = 65529.
  EXPECT_EQ(stmt.CellWord(S, 1), 65529);
  EXPECT_EQ(stmt.CellTimeStamp(I, 1), ZeroTimeStamp());  // not a date
  EXPECT_EQ(stmt.CellDouble(DT, 1), 0);

  ASSERT_TRUE(stmt.FetchNext());
  // 3.5 also rounds half to even, to 4; row 3's -2.5 below gives -2.
  EXPECT_EQ(stmt.ColInteger(D), 4);
  // Nine Slovenian letters are 18 bytes: the buffer of a CHAR(10) holds them whole.
  EXPECT_EQ(stmt.ColString(C), "čšžČŠŽčšž");
  EXPECT_EQ(stmt.CellDouble(V, 1), 0);  // "x"
  EXPECT_EQ(stmt.CellLargeint(BIG, 1), -1);

  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.ColInteger(D), -2);
  // " 42 " with blanks around it reads as the integer 42, unlike " 12.5 " in row 1.
  EXPECT_EQ(stmt.ColInteger(V), 42);
  EXPECT_EQ(stmt.CellDouble(V, 1), 42);
  EXPECT_EQ(stmt.ColInteger(N), 8);
  EXPECT_FALSE(stmt.FetchNext());

  // The same cells with other trimming.
  stmt.SetStringTrimming(TStringTrimming::stTrimNone);
  stmt.SetSQL("SELECT c, v, d FROM " + t + " WHERE i = 1");
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.ColString(1), "ab        ");
  EXPECT_EQ(stmt.ColString(2), " 12.5 ");
  stmt.SetStringTrimming(TStringTrimming::stTrimBoth);
  EXPECT_EQ(stmt.ColString(2), "12.5");
  EXPECT_EQ(stmt.ColString(3), "2.50000000000000E+0000");
}

TEST_P(ResultsTest, CellsWrittenThroughText) {
  const std::string t = ConversionTable();
  THstmt stmt;
  Use(stmt, "SELECT * FROM " + t + " WHERE i = 1");
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());

  stmt.SetColString(V, "xy   ");
  // The trailing blanks are trimmed before storing, so the cell's byte length is 2.
  EXPECT_EQ(stmt.ColLength(V), 2);
  EXPECT_STREQ(static_cast<const char*>(stmt.ColValue(V)), "xy");
  EXPECT_EQ(stmt.ColString(V), "xy");
  stmt.SetColString(C, "ČŠŽ");
  // Three letters of two UTF-8 bytes each give 6 bytes.
  EXPECT_EQ(stmt.ColLength(C), 6);
  EXPECT_EQ(stmt.ColString(C), "ČŠŽ");
  // Longer than the cell: cut at a character boundary.
  std::string long_text;
  for (int k = 0; k < 100; ++k) long_text += "č";
  stmt.SetColString(V, long_text);
  const SQLLEN stored = stmt.ColLength(V);
  // The varchar(20) cell holds at least 20 of the two-byte letters, hence 40 bytes or more. An
  // even length shows no letter was split.
  EXPECT_GE(stored, 40);
  EXPECT_LT(stored, static_cast<SQLLEN>(long_text.size()));
  EXPECT_EQ(stored % 2, 0);
  EXPECT_EQ(stmt.ColString(V), long_text.substr(0, static_cast<std::size_t>(stored)));

  stmt.SetColDouble(I, 12.5);  // an integer cell takes the text's value rounded half to even
  EXPECT_EQ(stmt.ColInteger(I), 12);
  // Text that is not a number does not raise an error; the integer cell reads 0.
  stmt.SetColString(I, "abc");
  EXPECT_EQ(stmt.ColInteger(I), 0);
  stmt.SetColInteger(D, 7);
  EXPECT_EQ(stmt.CellDouble(D, 1), 7.0);
  // A double cell is 8 bytes long whatever value it holds.
  EXPECT_EQ(stmt.ColLength(D), 8);
  stmt.SetColDouble(D, 2.0 / 3.0);
  // The expected value is the 15-digit text form of 2/3, as the value passes through text.
  EXPECT_DOUBLE_EQ(stmt.CellDouble(D, 1), 0.666666666666667);
  stmt.SetColLargeint(BIG, 1LL << 40);
  EXPECT_EQ(stmt.CellLargeint(BIG, 1), 1LL << 40);
  stmt.SetColSmallint(S, -300);
  EXPECT_EQ(stmt.ColSmallint(S), -300);
  stmt.SetColWord(S, 65535);
  // 65535 stored in a signed 16-bit cell reads back as -1.
  EXPECT_EQ(stmt.ColSmallint(S), -1);

  const TTimeStamp moment{2023, 12, 31, 23, 59, 59, 123456789};
  stmt.SetColTimeStamp(TS, moment);
  EXPECT_EQ(stmt.CellTimeStamp(TS, 1), moment);
  // The timestamp cell holds the 16-byte SQL_TIMESTAMP_STRUCT.
  EXPECT_EQ(stmt.ColLength(TS), 16);
  stmt.SetColTimeStamp(DT, moment);
  // A date cell drops the time of day.
  EXPECT_EQ(stmt.CellTimeStamp(DT, 1), (TTimeStamp{2023, 12, 31, 0, 0, 0, 0}));
  // A time keeps its fraction of a second.
  stmt.SetColTimeStamp(TM, moment);
  EXPECT_EQ(stmt.ColString(TM), "23:59:59.123456789");
  EXPECT_EQ(stmt.CellTimeStamp(TM, 1), (TTimeStamp{1899, 12, 30, 23, 59, 59, 123456789}));
  // A timestamp text without its fraction stores nothing; what CellString gives is taken.
  stmt.SetColString(TS, "2001-02-03 04:05:06");
  EXPECT_EQ(stmt.CellTimeStamp(TS, 1), moment);
  stmt.SetColString(TS, "2001-02-03 04:05:06.000000007");
  EXPECT_EQ(stmt.CellTimeStamp(TS, 1), (TTimeStamp{2001, 2, 3, 4, 5, 6, 7}));
  // The text ColString gives keeps the 7 ns fraction, so writing it back changes nothing.
  stmt.SetColString(TS, stmt.ColString(TS));
  EXPECT_EQ(stmt.CellTimeStamp(TS, 1), (TTimeStamp{2001, 2, 3, 4, 5, 6, 7}));
  stmt.SetColString(DT, "2024-02");
  EXPECT_EQ(stmt.ColString(DT), "2023-12-31");

  // NULL and ignore marks.
  stmt.SetColNull(N, false);
  EXPECT_TRUE(stmt.ColNull(N));
  stmt.SetColInteger(N, 5);
  EXPECT_FALSE(stmt.ColNull(N));
  stmt.SetColNull(N, true);
  EXPECT_TRUE(stmt.ColNull(N));
  stmt.SetColIgnore(N, true);
  EXPECT_TRUE(stmt.CellIgnore(N, 1));
  // An ignored cell's length is the SQL_COLUMN_IGNORE mark.
  EXPECT_EQ(stmt.ColLength(N), SQL_COLUMN_IGNORE);
}

// A number an integer cell cannot hold is refused and the cell keeps its value; cut to the
// cell's bits it would arrive as another number. Both signed and unsigned 16- and 32-bit
// values fit, as the setters of both forms share the cell.
TEST_P(ResultsTest, IntegersBeyondTheirCellAreRefused) {
  const std::string t = ConversionTable();
  THstmt stmt;
  Use(stmt, "SELECT * FROM " + t + " WHERE i = 1");
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  // The error messages name the column as the driver reports it, so the names are read from the
  // result.
  const std::string s = stmt.ColNames().Strings(S - 1);
  const std::string i = stmt.ColNames().Strings(I - 1);
  const std::string big = stmt.ColNames().Strings(BIG - 1);
  struct Case {
    int col;
    std::string text;
    std::int64_t stored;  // what the cell reads afterwards
    std::string error;    // empty when the value is taken
  };
  // 65535 and -32768 fit a smallint through its unsigned and signed forms. 4294967296 is 2^32, one
  // past the unsigned 32-bit range. "1e10" is refused for its value, not for its form. The last
  // BIG pair probes one past INT64_MAX and INT64_MIN itself.
  const std::vector<Case> cases = {
      {S, "70000", -7, "Value 70000 out of range for column " + s + "."},
      {S, "-32769", -7, "Value -32769 out of range for column " + s + "."},
      {S, "65535", -1, ""},
      {S, "-32768", -32768, ""},
      {I, "4294967296", 1, "Value 4294967296 out of range for column " + i + "."},
      {I, "1e10", 1, "Value 1e10 out of range for column " + i + "."},
      {I, "-2147483648", INT32_MIN, ""},
      {BIG, "9223372036854775808", 5000000000,
       "Value 9223372036854775808 out of range for column " + big + "."},
      {BIG, "-9223372036854775808", INT64_MIN, ""},
  };
  for (const Case& c : cases) {
    // SQLite's integer cells are all 64 bits wide: only the 64-bit cases concern it.
    if (!IsPostgres() && c.col != BIG) continue;
    SCOPED_TRACE(c.text);
    // The cells are reset before each case, so the stored value shows whether a refused value left
    // the cell as it was.
    stmt.SetColString(S, "-7");
    stmt.SetColString(I, "1");
    stmt.SetColLargeint(BIG, 5000000000);
    try {
      stmt.SetColString(c.col, c.text);
      EXPECT_EQ(c.error, "");
    } catch (const EQuarnelix& e) {
      EXPECT_EQ(e.what(), c.error);
    }
    EXPECT_EQ(stmt.CellLargeint(c.col, 1), c.stored);
  }
  // The numeric setters go the same way.
  if (IsPostgres()) {
    EXPECT_THROW(stmt.SetColDouble(I, 1e10), EQuarnelix);
    EXPECT_EQ(stmt.ColInteger(I), 1);
  }
}

TEST_P(ResultsTest, ValuesLongerThanTheirBufferAreReportedAndReadWhole) {
  // PostgreSQL's driver describes a varchar without length as 255 characters; SQLite keeps
  // whatever is stored in a column declared shorter.
  const std::string t = Table("k integer, v varchar(5)");
  const std::string value(3000, 'x');
  THstmt ins;
  Use(ins, "INSERT INTO " + t + " VALUES (1, :v)");
  ins.Prepare();
  // Three two-byte letters, within varchar(5)'s five characters.
  char fits[] = "čšž";
  ins.BindParam(1, SQL_C_CHAR, SQL_VARCHAR, fits);
  ins.Execute();
  THstmt stmt;
  Use(stmt, IsPostgres() ? "SELECT v, CAST(repeat('x', 3000) AS varchar) FROM " + t
                         : "SELECT v, '" + value + "' || substr(v, 1, 0) FROM " + t);
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_FALSE(stmt.CellTruncated(1, 1));
  EXPECT_EQ(stmt.ColString(1), "čšž");
  // Once the driver calls the column long data, it goes through the long-column path instead,
  // which LongColumnsReadInPieces covers.
  if (stmt.ColIsBlob(2)) GTEST_SKIP() << "the driver reads this value as long data";
  // The buffer holds a part; the text of the cell is the whole value, read again in pieces.
  EXPECT_TRUE(stmt.CellTruncated(2, 1));
  EXPECT_LT(stmt.ColLength(2), 3000);
  EXPECT_EQ(stmt.ColString(2), value);
  // A second read must also give the whole value.
  EXPECT_EQ(stmt.ColString(2), value) << "read a second time";
}

TEST_P(ResultsTest, EmptyTextBecomesNullAsAsked) {
  const std::string t = Table("k integer NOT NULL, v varchar(10)");
  Exec("INSERT INTO " + t + " VALUES (1, 'a')");
  THstmt stmt;
  Use(stmt, "SELECT v, k FROM " + t);
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  if (IsPostgres()) {
    EXPECT_EQ(stmt.ColNullable(2), SQL_NO_NULLS);
  }
  EXPECT_EQ(stmt.ColNullable(1), SQL_NULLABLE);

  stmt.SetColString(1, "   ");
  EXPECT_FALSE(stmt.ColNull(1));
  // The blanks are trimmed to empty text, but by default empty text is kept as an empty value, not
  // NULL.
  EXPECT_EQ(stmt.ColLength(1), 0);
  stmt.SetEmptyStringToNull(TEmptyToNull::enAlways);
  stmt.SetColString(1, "");
  // With enAlways even the NOT NULL column k becomes NULL.
  EXPECT_TRUE(stmt.ColNull(1));
  stmt.SetColString(2, "");
  EXPECT_TRUE(stmt.ColNull(2));
  stmt.SetEmptyStringToNull(TEmptyToNull::enIfNullable);
  stmt.SetColString(1, "a");
  stmt.SetColString(1, " ");
  // Under enIfNullable the single blank is trimmed to empty, and column 1 is nullable, so it
  // becomes NULL.
  EXPECT_TRUE(stmt.ColNull(1));
  stmt.SetColString(2, "");
  EXPECT_EQ(stmt.ColNull(2), stmt.ColNullable(2) == SQL_NULLABLE);
}

TEST_P(ResultsTest, OutsideTheRowsetNothingIsReadOrWritten) {
  const std::string t = ConversionTable();
  THstmt stmt;
  Use(stmt, "SELECT * FROM " + t + " WHERE i = 1");
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  // Row 0, row 2 (past the one-row rowset), column 0, column 11 (past the ten columns), and both
  // indexes negative.
  const std::vector<std::pair<int, int>> outside = {{I, 0}, {I, 2}, {0, 1}, {11, 1}, {-1, -1}};
  for (const auto& [col, row] : outside) {
    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
    EXPECT_EQ(stmt.CellString(col, row), "");
    EXPECT_EQ(stmt.CellInteger(col, row), 0);
    EXPECT_EQ(stmt.CellLargeint(col, row), 0);
    EXPECT_EQ(stmt.CellDouble(col, row), 0);
    EXPECT_EQ(stmt.CellTimeStamp(col, row), ZeroTimeStamp());
    EXPECT_EQ(stmt.CellValue(col, row), nullptr);
    EXPECT_EQ(stmt.CellMemory(col, row), nullptr);
    EXPECT_EQ(stmt.CellLength(col, row), 0);
    stmt.SetCellString(col, row, "99");
    stmt.SetCellInteger(col, row, 99);
    stmt.SetCellLength(col, row, SQL_NULL_DATA);
  }
  // None of the writes in the loop reached row 1's cells.
  EXPECT_EQ(stmt.ColInteger(I), 1);
  EXPECT_FALSE(stmt.ColNull(I));
  EXPECT_EQ(stmt.RowStatus(0), SQL_ROW_NOROW);
  EXPECT_EQ(stmt.RowStatus(2), SQL_ROW_NOROW);
  EXPECT_FALSE(stmt.RowValid(2));
}

// deferral sets SetBlobDeferral; blobSize sets SetBlobSize, the size of the pieces long values are
// read in.
struct LongCase {
  bool deferral;
  std::int32_t blobSize;
};

TEST_P(ResultsTest, LongColumnsReadInPieces) {
  const std::string t = Table(std::string("id integer, memo text, bin ") +
                              (IsPostgres() ? "bytea" : "longvarbinary"));
  std::string memo;
  while (memo.size() < 10000) memo += kSlovenian + "\r\n";
  memo += "  ";  // long text is not trimmed
  Bytes bin(5000);
  // The bytes run 0..250 repeatedly, so the value contains zero bytes inside it.
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>(i % 251);
  {
    THstmt ins;
    Use(ins, "INSERT INTO " + t + " VALUES (1, :memo, :bin)");
    ins.Prepare();
    ins.BindBlobParam(1, memo.data(), memo.size(), false);
    ins.BindBlobParam(2, bin.data(), bin.size(), true);
    ins.Execute();
    Exec("INSERT INTO " + t + " VALUES (2, NULL, NULL)");
  }

  const std::vector<LongCase> cases = {{false, 32768}, {false, 1025}, {true, 32768}, {true, 1025}};
  for (const LongCase& c : cases) {
    SCOPED_TRACE(std::string(c.deferral ? "deferred" : "at fetch") + ", pieces of " +
                 std::to_string(c.blobSize));
    THstmt stmt;
    Use(stmt, "SELECT memo, bin, id FROM " + t + " ORDER BY id");
    stmt.SetBlobDeferral(c.deferral);
    stmt.SetBlobSize(c.blobSize);
    stmt.Execute();
    ASSERT_TRUE(stmt.FetchNext());
    EXPECT_TRUE(stmt.ColIsBlob(1));
    EXPECT_TRUE(stmt.ColIsBlob(2));
    EXPECT_TRUE(stmt.HasBlobs());
    // A deferred long value is not read at the fetch; its length stays SQL_NULL_DATA until
    // ColMemory below reads it.
    if (c.deferral) {
      EXPECT_EQ(stmt.ColLength(1), SQL_NULL_DATA);
      EXPECT_EQ(stmt.ColLength(2), SQL_NULL_DATA);
    } else {
      EXPECT_EQ(stmt.ColLength(1), static_cast<SQLLEN>(memo.size()));
    }
    const TBlobMemory* text = stmt.ColMemory(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TextUpToZero(), memo);
    EXPECT_EQ(stmt.ColLength(1), static_cast<SQLLEN>(memo.size()));
    EXPECT_EQ(stmt.ColString(1), memo);
    EXPECT_EQ(std::memcmp(stmt.ColValue(1), memo.data(), memo.size()), 0);
    const TBlobMemory* bytes = stmt.ColMemory(2);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->ToBytes(), bin);
    EXPECT_EQ(stmt.ColLength(2), static_cast<SQLLEN>(bin.size()));
    EXPECT_EQ(stmt.ColInteger(3), 1);

    ASSERT_TRUE(stmt.FetchNext());
    EXPECT_EQ(stmt.ColString(1), "");
    // A NULL long column still has a memory object; its cell reports NULL.
    ASSERT_NE(stmt.ColMemory(2), nullptr);
    EXPECT_TRUE(stmt.ColNull(1));
    EXPECT_TRUE(stmt.ColNull(2));
    EXPECT_FALSE(stmt.FetchNext());
  }

  // Written into the column's memory, for the row operations to send.
  THstmt stmt;
  Use(stmt, "SELECT memo, bin FROM " + t + " WHERE id = 1");
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  stmt.SetColString(1, "Žiri  ");
  // The trailing blanks are trimmed and "Žiri" is 5 bytes, with Ž taking two.
  EXPECT_EQ(stmt.ColLength(1), 5);
  EXPECT_EQ(stmt.ColMemory(1)->TextUpToZero(), "Žiri");
  EXPECT_EQ(stmt.ColMemory(1)->Size(), 5u);
  const Bytes fresh = {0, 1, 0, 2};
  stmt.SetColMemory(2, fresh);
  EXPECT_EQ(stmt.ColLength(2), 4);
  EXPECT_EQ(stmt.ColMemory(2)->ToBytes(), fresh);
  stmt.SetColLength(2, 2);
  // Shortening the length keeps the first two bytes of the memory.
  EXPECT_EQ(stmt.ColMemory(2)->ToBytes(), (Bytes{0, 1}));
  stmt.SetColInteger(1, 5);  // only text reaches a long column
  EXPECT_EQ(stmt.ColMemory(1)->TextUpToZero(), "Žiri");
  stmt.SetColMemory(3, fresh);  // no such column: nothing happens
}

TEST_P(ResultsTest, FetchInEveryOrientation) {
  const std::string t = Table("a integer");
  for (int a = 1; a <= 5; ++a) Exec("INSERT INTO " + t + " VALUES (" + std::to_string(a) + ")");
  THstmt stmt;
  Use(stmt, "SELECT a FROM " + t + " ORDER BY a");
  // A static cursor allows the backward and absolute fetches below.
  stmt.SetCursorType(SQL_CURSOR_STATIC);
  int before = 0, after = 0;
  stmt.SetBeforeFetch([&](THstmt&) { ++before; });
  stmt.SetAfterFetch([&](THstmt&) { ++after; });
  stmt.Execute();
  struct Step {
    const char* name;
    std::function<bool()> fetch;
    int expected;  // 0: no row
  };
  // Absolute 9 is past the 5 rows and finds nothing. A FetchPrior after that lands on the last
  // row, 5.
  const std::vector<Step> steps = {
      {"last", [&] { return stmt.FetchLast(); }, 5},
      {"prior", [&] { return stmt.FetchPrior(); }, 4},
      {"first", [&] { return stmt.FetchFirst(); }, 1},
      {"absolute 3", [&] { return stmt.FetchAbsolute(3); }, 3},
      {"next", [&] { return stmt.FetchNext(); }, 4},
      {"absolute 9", [&] { return stmt.FetchAbsolute(9); }, 0},
      {"prior after the end", [&] { return stmt.FetchPrior(); }, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const bool found = step.fetch();
    EXPECT_EQ(found, step.expected != 0);
    if (found) {
      EXPECT_EQ(stmt.ColInteger(1), step.expected);
    }
  }
  // The before-fetch handler runs for all 7 fetches.
  EXPECT_EQ(before, 7);
  EXPECT_EQ(after, 6);  // not after the fetch that found nothing

  // A forward-only cursor goes forward only.
  THstmt forward;
  Use(forward, "SELECT a FROM " + t);
  forward.Execute();
  EXPECT_TRUE(forward.FetchNext());
  // Without SetCursorType the cursor is forward-only: moving back throws EODBC, and no bookmark is
  // given.
  EXPECT_THROW(forward.FetchPrior(), EODBC);
  EXPECT_TRUE(forward.Bookmark().empty());
}

TEST_P(ResultsTest, RowsetsHoldSeveralRows) {
  const std::string t = Table("a integer, memo text");
  for (int a = 1; a <= 5; ++a)
    Exec("INSERT INTO " + t + " VALUES (" + std::to_string(a) + ", 'vrstica " + std::to_string(a) +
         " čšž')");
  THstmt stmt;
  Use(stmt, "SELECT a, memo FROM " + t + " ORDER BY a");
  // Each fetch takes two rows: the 5 rows come as 2, 2 and 1, then 0.
  stmt.SetRowSetSize(2);
  stmt.SetCursorType(SQL_CURSOR_STATIC);
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_FALSE(stmt.HasBlobs());  // long values are read on demand
  EXPECT_EQ(stmt.NumRowsFetched(), 2u);
  EXPECT_EQ(stmt.CellInteger(1, 1), 1);
  EXPECT_EQ(stmt.CellInteger(1, 2), 2);
  // Long values of other rows are read by positioning on the row; SQLite's driver then
  // reads the row after it and moves its cursor on, so only PostgreSQL is asked.
  if (IsPostgres()) {
    EXPECT_EQ(stmt.CellString(2, 2), "vrstica 2 čšž");
    EXPECT_EQ(stmt.CellMemory(2, 1)->TextUpToZero(), "vrstica 1 čšž");
  }
  EXPECT_TRUE(stmt.RowValid(1));
  EXPECT_TRUE(stmt.RowValid(2));

  stmt.SetRowFlags(1, 0x1F);
  // Only the low four bits of the flags are kept: 0x1F becomes 0x0F.
  EXPECT_EQ(stmt.RowFlags(1), 0x0F);
  stmt.SetRowFlags(1, 8);
  EXPECT_EQ(stmt.RowFlags(1), 8);
  // Row 3 lies outside the two-row rowset and reads flags 0.
  EXPECT_EQ(stmt.RowFlags(3), 0);

  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.RowFlags(1), 0);  // every fetch starts without marks
  EXPECT_EQ(stmt.CellInteger(1, 1), 3);
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.NumRowsFetched(), 1u);
  EXPECT_EQ(stmt.CellInteger(1, 1), 5);
  EXPECT_TRUE(stmt.RowValid(1));
  EXPECT_EQ(stmt.RowStatus(2), SQL_ROW_NOROW);
  EXPECT_FALSE(stmt.RowValid(2));
  // Only one row came in this last rowset, so row 2 holds nothing.
  EXPECT_EQ(stmt.CellString(2, 2), "");  // no row there: nothing to read, no error
  if (IsPostgres()) {
    EXPECT_EQ(stmt.CellString(2, 1), "vrstica 5 čšž");
  }
  EXPECT_FALSE(stmt.FetchNext());
  EXPECT_EQ(stmt.NumRowsFetched(), 0u);
}

TEST_P(ResultsTest, BookmarksFindTheirRowAgain) {
  const std::string t = Table("a integer");
  for (int a = 1; a <= 5; ++a) Exec("INSERT INTO " + t + " VALUES (" + std::to_string(a) + ")");
  for (const bool bind : {false, true}) {
    SCOPED_TRACE(bind ? "bound bookmarks" : "bookmarks read");
    THstmt stmt;
    Use(stmt, "SELECT a FROM " + t + " ORDER BY a");
    stmt.SetCursorType(SQL_CURSOR_STATIC);
    stmt.SetBindBookmarks(bind);
    stmt.Execute();
    // The bookmark steps below need the cursor to support bookmarks.
    ASSERT_NE(stmt.CursorAttributes() & SQL_CA1_BOOKMARK, 0u);
    EXPECT_TRUE(stmt.FetchNext());
    // SQLite's driver takes bookmarks but refuses to bind them: they are read instead.
    EXPECT_EQ(stmt.BindBookmarks(), bind && IsPostgres());
    ASSERT_TRUE(stmt.FetchAbsolute(3));
    const Bytes mark = stmt.Bookmark();
    // The bookmark's byte count matches the length the statement reports.
    ASSERT_EQ(mark.size(), static_cast<std::size_t>(stmt.BookmarkLength()));
    ASSERT_TRUE(stmt.FetchFirst());
    EXPECT_NE(stmt.Bookmark(), mark);
    ASSERT_TRUE(stmt.FetchBookmark(mark));
    EXPECT_EQ(stmt.ColInteger(1), 3);
  }
}

// Creates one instance of each test per driver RealDrivers returns, named through DriverTestName.
INSTANTIATE_TEST_SUITE_P(EachDriver, ResultsTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
