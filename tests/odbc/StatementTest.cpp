/*
 * Exercises THstmt in two ways. Plain tests need no driver: they cover errors with no connection,
 * refused settings, and how a statement finds its connection among the components of an owner. The
 * parameterised suite runs against each real driver through StmtDriverTest, using its dbc and its
 * Table, Exec, Scalar and Use helpers. It covers connecting on demand, closing when the text or a
 * setting changes, cursor types, parameter binding (single, array and long data), row counts by
 * each method, asynchronous execution and a lost server.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Text.h"
#include "odbc/OCL.h"
#include "odbc/StmtFixture.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::kSlovenian;
using test::StmtDriverTest;

// Reads a statement attribute straight from the ODBC handle rather than through THstmt, so a test
// can see whether a setting really reached the driver. A failed call is recorded as a nonfatal
// failure and 0 is returned.
SQLULEN HandleAttr(THstmt& stmt, SQLINTEGER attribute) {
  SQLULEN value = 0;
  EXPECT_TRUE(IsSuccess(SQLGetStmtAttr(stmt.Handle(), attribute, &value, sizeof value, nullptr)));
  return value;
}

// With no connection set, every operation that needs a handle throws EQuarnelix, and the message
// names the statement by the name given with SetName.
TEST(Statement, WithoutConnectionEveryHandleOperationNamesIt) {
  THstmt stmt;
  stmt.SetName("oehstmtLevo");
  stmt.SetSQL("SELECT 1");  // no handle needed: nothing is allocated
  EXPECT_FALSE(stmt.Allocated());
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"Execute", [&] { stmt.Execute(); }},
      {"Prepare", [&] { stmt.Prepare(); }},
      {"Close", [&] { stmt.Close(); }},
      {"FetchNext", [&] { stmt.FetchNext(); }},
      {"NumCols", [&] { stmt.NumCols(); }},
      {"ColString", [&] { stmt.ColString(1); }},
      {"MaxRows", [&] { stmt.MaxRows(); }},
      {"BindParam",
       [&] {
         int v = 1;
         stmt.BindParam(1, SQL_C_SLONG, SQL_INTEGER, &v);
       }},
  };
  // ADD_FAILURE catches an operation that returns without throwing; the loop then goes on with the
  // next operation.
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const EQuarnelix& e) {
      EXPECT_STREQ(e.what(), "Property Hdbc of oehstmtLevo not set.");
    }
  }
}

TEST(Statement, SettingsThatAreRefusedLeaveTheValue) {
  THstmt stmt;
  // A blob size of 1024 is refused and the default 32768 stays, while 1025 is taken.
  stmt.SetBlobSize(1024);
  EXPECT_EQ(stmt.BlobSize(), 32768);
  stmt.SetBlobSize(1025);
  EXPECT_EQ(stmt.BlobSize(), 1025);
  // A row-set size of 0 is refused and 1 stays; likewise parameter type 3 is refused and
  // SQL_PARAM_INPUT stays.
  stmt.SetRowSetSize(0);
  EXPECT_EQ(stmt.RowSetSize(), 1u);
  stmt.SetParamType(3);
  EXPECT_EQ(stmt.ParamType(), SQL_PARAM_INPUT);
  stmt.SetParamType(SQL_PARAM_OUTPUT);
  EXPECT_EQ(stmt.ParamType(), SQL_PARAM_OUTPUT);
  // By default NoRowsAffected includes updates but not inserts.
  EXPECT_TRUE(stmt.NoRowsAffected().Contains(TNoRowsAffectedItem::nrByUpdate));
  EXPECT_FALSE(stmt.NoRowsAffected().Contains(TNoRowsAffectedItem::nrByInsert));
}

TEST(Statement, FollowsItsConnectionComponent) {
  TComponent form;
  // A statement created in a component that already owns a THdbc picks that connection up.
  auto& dbc = form.CreateOwned<THdbc>();
  auto& stmt = form.CreateOwned<THstmt>(&form);
  EXPECT_EQ(stmt.hDbc(), &dbc);

  // A connection added later is taken only while there is none.
  TComponent other;
  auto& lonely = other.CreateOwned<THstmt>();
  EXPECT_EQ(lonely.hDbc(), nullptr);
  // Creating the THdbc after the statement gives it to a statement that has none.
  auto& late = other.CreateOwned<THdbc>();
  EXPECT_EQ(lonely.hDbc(), &late);

  // A connection destroyed first leaves no dangling reference behind.
  auto scratch = std::make_unique<THdbc>();
  THstmt orphan;
  orphan.SetName("orphan");
  orphan.SetHdbc(scratch.get());
  // Destroying the connection clears the statement's reference, so Execute throws EQuarnelix
  // instead of using freed memory.
  scratch.reset();
  EXPECT_EQ(orphan.hDbc(), nullptr);
  EXPECT_THROW(orphan.Execute(), EQuarnelix);
}

// Parameterised over the driver descriptions given to INSTANTIATE_TEST_SUITE_P at the end of this
// file.
class StatementTest : public StmtDriverTest {};

TEST_P(StatementTest, CountOnAnEmptyTableConnectsFirst) {
  const std::string t = Table("a integer");
  // Executing on a disconnected connection connects it first. COUNT over the empty table yields
  // one row holding 0; NumRowsFetched counts the rows of the last fetch, so it is 0 once past the
  // end.
  dbc.Disconnect();
  THstmt stmt;
  Use(stmt, "SELECT COUNT(*) FROM " + t);
  stmt.Execute();
  EXPECT_TRUE(dbc.Connected());
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.ColInteger(1), 0);
  EXPECT_EQ(stmt.NumRowsFetched(), 1u);
  EXPECT_FALSE(stmt.FetchNext());
  EXPECT_EQ(stmt.NumRowsFetched(), 0u);
  stmt.Close();

  // Disconnecting frees the statement's handle; its next use allocates and reconnects.
  dbc.Disconnect();
  EXPECT_FALSE(stmt.Allocated());
  stmt.SetSQL("SELECT COUNT(*) FROM " + t);
  stmt.Execute();
  EXPECT_TRUE(stmt.Allocated());
  EXPECT_TRUE(stmt.FetchNext());
}

TEST_P(StatementTest, NewTextClosesAnAllocatedStatement) {
  const std::string t = Table("a integer");
  Exec("INSERT INTO " + t + " VALUES (7)");
  THstmt stmt;
  Use(stmt, "SELECT a FROM " + t + " WHERE a = :wanted");
  stmt.Prepare();
  int wanted = 7;
  // ParamByName matches without regard to case: WANTED finds :wanted.
  stmt.BindParam(stmt.ParamByName("WANTED"), SQL_C_SLONG, SQL_INTEGER, &wanted);
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.NumCols(), 1);

  // New text keeps the handle but drops preparation, bound columns and parameters, so the old name
  // is no longer found.
  stmt.SetSQL("SELECT a, a FROM " + t);
  EXPECT_TRUE(stmt.Allocated());
  EXPECT_FALSE(stmt.Prepared());
  EXPECT_FALSE(stmt.ColsBound());
  EXPECT_EQ(stmt.FindParam(1), nullptr);
  EXPECT_THROW(stmt.ParamByName("wanted"), EQuarnelix);
  stmt.Execute();
  EXPECT_EQ(stmt.NumCols(), 2);
}

TEST_P(StatementTest, SettingsReachTheHandle) {
  THstmt stmt;
  Use(stmt, "SELECT 1");
  stmt.SetRowSetSize(3);
  stmt.SetCursorType(SQL_CURSOR_STATIC);
  stmt.SetConcurrencyType(SQL_CONCUR_READ_ONLY);
  // Init applies the stored settings to the handle. CursorAttributes then match the driver's info
  // for the chosen cursor type.
  stmt.Init();
  EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE), 3u);
  EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_CURSOR_TYPE), static_cast<SQLULEN>(SQL_CURSOR_STATIC));
  EXPECT_EQ(stmt.CursorAttributes(),
            static_cast<std::uint32_t>(dbc.InfoInteger(SQL_STATIC_CURSOR_ATTRIBUTES1)));

  // Changing a setting of an allocated statement closes it first.
  stmt.Execute();
  EXPECT_EQ(stmt.NumCols(), 1);
  // On an executed statement the change closes the cursor and unbinds the columns before the new
  // size goes to the handle; the refused 0 leaves 5 there.
  stmt.SetRowSetSize(5);
  EXPECT_FALSE(stmt.ColsBound());
  EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE), 5u);
  stmt.SetRowSetSize(0);
  EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE), 5u);
  stmt.SetCursorType(SQL_CURSOR_FORWARD_ONLY);
  EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_CURSOR_TYPE), static_cast<SQLULEN>(SQL_CURSOR_FORWARD_ONLY));
  EXPECT_EQ(stmt.CursorAttributes(),
            static_cast<std::uint32_t>(dbc.InfoInteger(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1)));

  stmt.SetMaxRows(2);
  EXPECT_EQ(stmt.MaxRows(), 2u);
}

TEST_P(StatementTest, KeysetCursorAsTheDriverGrantsIt) {
  const std::string t = Table("a integer");
  Exec("INSERT INTO " + t + " VALUES (1)");
  Exec("INSERT INTO " + t + " VALUES (2)");
  THstmt stmt;
  Use(stmt, "SELECT a FROM " + t + " ORDER BY a");
  stmt.SetCursorType(SQL_CURSOR_KEYSET_DRIVEN);
  stmt.SetBindBookmarks(true);
  stmt.Execute();
  // Whether the driver gives a real keyset cursor comes from the driver description.
  if (GetParam().keysetCursor) {
    EXPECT_NE(stmt.CursorAttributes() & SQL_CA1_BOOKMARK, 0u);
    EXPECT_TRUE(stmt.BindBookmarks());
    EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_CURSOR_TYPE),
              static_cast<SQLULEN>(SQL_CURSOR_KEYSET_DRIVEN));
  } else {
    // The driver quietly gives a static cursor instead; the attributes asked for are those
    // of a keyset cursor, which it has none of, so bookmarks are not used.
    EXPECT_EQ(stmt.CursorAttributes(), 0u);
    EXPECT_FALSE(stmt.BindBookmarks());
    EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_CURSOR_TYPE), static_cast<SQLULEN>(SQL_CURSOR_STATIC));
    EXPECT_TRUE(stmt.Bookmark().empty());
  }
  // Either way the cursor scrolls.
  ASSERT_TRUE(stmt.FetchLast());
  EXPECT_EQ(stmt.ColInteger(1), 2);
  ASSERT_TRUE(stmt.FetchFirst());
  EXPECT_EQ(stmt.ColInteger(1), 1);
}

TEST_P(StatementTest, ParametersRoundTrip) {
  const std::string t =
      Table("n integer, d double precision, v varchar(60), ts timestamp, z integer, b bigint");
  THstmt ins;
  Use(ins, "INSERT INTO " + t + " (n, d, v, ts, z, b) VALUES (:n, :d, :v, :ts, :z, :b)");
  ins.Prepare();
  SQLINTEGER n = -42;
  double d = 12.25;
  std::string v = kSlovenian;
  TTimeStamp ts{2024, 2, 29, 23, 59, 58, 0};
  SQLBIGINT b = 5000000000LL;
  ins.BindParam(ins.ParamByName("n"), SQL_C_SLONG, SQL_INTEGER, &n);
  ins.BindParam(ins.ParamByName("d"), SQL_C_DOUBLE, SQL_DOUBLE, &d);
  ins.BindParam(ins.ParamByName("v"), SQL_C_CHAR, SQL_VARCHAR, v.data());
  ins.BindParam(ins.ParamByName("ts"), SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, &ts);
  // A null buffer binds the parameter as NULL, which ParamSize reports as SQL_NULL_DATA.
  ins.BindParam(ins.ParamByName("z"), SQL_C_SLONG, SQL_INTEGER, nullptr);
  ins.BindParam(ins.ParamByName("b"), SQL_C_SBIGINT, SQL_BIGINT, &b);
  EXPECT_EQ(ins.ParamSize(5), SQL_NULL_DATA);
  ins.Execute();
  EXPECT_EQ(ins.NumRowsAffected(), 1);

  // A text parameter is sent as the caller's short type even where the driver describes it
  // as long data (which would send it as empty long data); the others as described.
  const TParamRec* text = ins.FindParam(3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->sqlType, SQL_VARCHAR);
  EXPECT_EQ(text->indicators.front(), SQL_NTS);
  // PostgreSQL describes the integer; SQLite describes every parameter as long text, which
  // is not taken for a short value: the caller's type with the limits table's size (none).
  EXPECT_EQ(ins.FindParam(1)->sqlType, SQL_INTEGER);
  EXPECT_EQ(ins.FindParam(1)->columnSize, GetParam().describesParameters ? 10u : 0u);

  // Executed again with new values, without preparing.
  n = 7;
  v = "drugič";
  ins.Execute();
  EXPECT_TRUE(ins.Prepared());

  THstmt sel;
  Use(sel, "SELECT n, d, v, ts, z, b FROM " + t + " ORDER BY n");
  sel.Execute();
  ASSERT_TRUE(sel.FetchNext());
  EXPECT_EQ(sel.ColInteger(1), -42);
  EXPECT_EQ(sel.CellDouble(2, 1), 12.25);
  EXPECT_EQ(sel.ColString(3), kSlovenian);
  // The timestamp reads back as text with nine fractional digits.
  EXPECT_EQ(sel.CellString(4, 1), "2024-02-29 23:59:58.000000000");
  EXPECT_TRUE(sel.ColNull(5));
  EXPECT_EQ(sel.CellLargeint(6, 1), 5000000000LL);
  ASSERT_TRUE(sel.FetchNext());
  EXPECT_EQ(sel.ColInteger(1), 7);
  EXPECT_EQ(sel.ColString(3), "drugič");
  EXPECT_FALSE(sel.FetchNext());
}

TEST_P(StatementTest, ParametersByNameUseTheLimitsTable) {
  const std::string t = Table("n integer, v varchar(20)");
  THstmt ins;
  Use(ins, "INSERT INTO " + t + " VALUES (:n, :v)");
  ins.SetBindByName(true);
  ins.Prepare();
  SQLINTEGER n = 3;
  char v[] = "ŽŽ";
  // Even with names bound, BindParam here takes the marker's position: 1 for :n and 2 for :v.
  ins.BindParam(1, SQL_C_SLONG, SQL_NUMERIC, &n);
  ins.BindParam(2, SQL_C_CHAR, SQL_VARCHAR, v);
  // Not described: the caller's type with the "Default" row's sizes.
  EXPECT_EQ(ins.FindParam(1)->sqlType, SQL_NUMERIC);
  EXPECT_EQ(ins.FindParam(1)->columnSize, 15u);
  EXPECT_EQ(ins.FindParam(1)->decimalDigits, 15);
  EXPECT_EQ(ins.FindParam(2)->columnSize, 255u);
  EXPECT_EQ(ins.FindParam(2)->nullable, SQL_NULLABLE_UNKNOWN);
  ins.Execute();
  EXPECT_EQ(Scalar("SELECT v FROM " + t + " WHERE n = 3"), "ŽŽ");
}

TEST_P(StatementTest, ArrayOfParameterRows) {
  const std::string t = Table("n integer");
  THstmt ins;
  Use(ins, "INSERT INTO " + t + " VALUES (:n)");
  ins.Prepare();
  SQLINTEGER values[3] = {10, 20, 30};
  // Three rows bound at once give one indicator per row. One Execute inserts 10, 20 and 30, so the
  // sum is 60.
  ins.BindParamMain(1, SQL_C_SLONG, 3, SQL_NULLABLE_UNKNOWN, 0, 0, SQL_INTEGER, values);
  EXPECT_EQ(ins.FindParam(1)->indicators.size(), 3u);
  ins.Execute();
  EXPECT_EQ(Scalar("SELECT SUM(n) FROM " + t), "60");

  char text[2][256] = {"a", "b"};
  try {
    // A long type with more than one row is refused before anything is bound.
    ins.BindParamMain(2, SQL_C_CHAR, 2, SQL_NULLABLE_UNKNOWN, 0, 0, SQL_LONGVARCHAR, text);
    ADD_FAILURE() << "no error";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Cannot insert bulk blobs.");
  }
}

// A driver that refuses a parameter-set size keeps the old one, so an array must not leave
// its size behind for the single rows that follow on the same statement.
TEST_P(StatementTest, SingleRowsAfterAnArraySendOneRowEach) {
  const std::string t = Table("n integer, m integer");
  THstmt ins;
  Use(ins, "INSERT INTO " + t + " (n) VALUES (:n)");
  ins.Prepare();
  SQLINTEGER values[3] = {1, 2, 3};
  ins.BindParamMain(1, SQL_C_SLONG, 3, SQL_NULLABLE_UNKNOWN, 0, 0, SQL_INTEGER, values);
  // Trace: the array inserts 1, 2 and 3 (3 rows, sum 6). The three single executions add 10, 20
  // and 30 (6 rows, sum 66).
  ins.Execute();

  // Prepared again (which closes), then executed directly after a Close.
  SQLINTEGER single = 10;
  ins.Prepare();
  ins.BindParam(1, SQL_C_SLONG, SQL_INTEGER, &single);
  ins.Execute();
  single = 20;
  ins.Execute();
  ins.Close();
  ins.BindParam(1, SQL_C_SLONG, SQL_INTEGER, &single);
  single = 30;
  ins.Execute();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "6");
  EXPECT_EQ(Scalar("SELECT SUM(n) FROM " + t), "66");

  // An array and a single value side by side would have the driver read past the single one.
  SQLINTEGER more[3] = {100, 200, 300};
  ins.Prepare();
  ins.BindParamMain(1, SQL_C_SLONG, 3, SQL_NULLABLE_UNKNOWN, 0, 0, SQL_INTEGER, more);
  // This array adds 100, 200 and 300 (9 rows, sum 666). The mixed binding below throws before
  // sending anything, so the totals stay at 9 and 666.
  ins.Execute();
  ins.SetSQL("INSERT INTO " + t + " (n, m) VALUES (:n, :m)");
  ins.Prepare();
  ins.BindParamMain(1, SQL_C_SLONG, 3, SQL_NULLABLE_UNKNOWN, 0, 0, SQL_INTEGER, more);
  ins.BindParam(2, SQL_C_SLONG, SQL_INTEGER, &single);
  try {
    ins.Execute();
    ADD_FAILURE() << "no error";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Parameters bound for different numbers of rows.");
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t), "9");
  EXPECT_EQ(Scalar("SELECT SUM(n) FROM " + t), "666");
}

struct BlobCase {
  TBlobPlacement placement;
  const char* name;
};

TEST_P(StatementTest, LongParametersInEveryPlacement) {
  const bool pg = IsPostgres();
  const std::string t = Table(std::string("id integer, memo text, bin ") + (pg ? "bytea" : "blob"));
  std::string memo;
  while (memo.size() < 100000) memo += kSlovenian + "\n";
  // 70001 bytes of i * 7 taken modulo 256, so every byte value occurs and the length fits no power
  // of two.
  Bytes bin(70001);
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>(i * 7);

  const std::vector<BlobCase> cases = {{TBlobPlacement::bpByParts, "by parts"},
                                       {TBlobPlacement::bpByExec, "by execution"},
                                       {TBlobPlacement::bpDetect, "detected"}};
  int id = 0;
  for (const BlobCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    THstmt ins;
    Use(ins, "INSERT INTO " + t + " VALUES (:id, :memo, :bin)");
    ins.SetBlobPlacement(c.placement);
    ins.SetBlobSize(1025);  // many pieces
    ins.Prepare();
    ins.BindParam(1, SQL_C_SLONG, SQL_INTEGER, &id);
    ins.BindBlobParam(2, memo.data(), memo.size(), false);
    ins.BindBlobParam(3, bin.data(), bin.size(), true);
    EXPECT_EQ(ins.ParamSize(2), static_cast<SQLLEN>(memo.size()));
    // In detect mode the placement follows SQL_NEED_LONG_DATA_LEN. A part-wise parameter carries
    // SQL_LEN_DATA_AT_EXEC of its length as indicator; otherwise the indicator is the plain
    // length.
    const bool parts = c.placement == TBlobPlacement::bpByParts ||
                       (c.placement == TBlobPlacement::bpDetect &&
                        dbc.InfoString(SQL_NEED_LONG_DATA_LEN).starts_with("Y"));
    EXPECT_EQ(ins.FindParam(3)->indicators.front(),
              parts ? SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(bin.size()))
                    : static_cast<SQLLEN>(bin.size()));
    ins.Execute();

    THstmt sel;
    Use(sel, "SELECT memo, bin FROM " + t + " WHERE id = " + std::to_string(id));
    sel.Execute();
    ASSERT_TRUE(sel.FetchNext());
    const TBlobMemory* m = sel.ColMemory(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TextUpToZero(), memo);
    if (sel.ColIsBlob(2)) {
      ASSERT_NE(sel.ColMemory(2), nullptr);
      EXPECT_EQ(sel.ColMemory(2)->ToBytes(), bin);
    } else {
      // SQLite describes a blob column as short binary data, bound with its declared size.
      EXPECT_EQ(Scalar("SELECT length(bin) FROM " + t + " WHERE id = " + std::to_string(id)),
                std::to_string(bin.size()));
    }
  }

  // An empty value goes as NULL.
  THstmt ins;
  Use(ins, "INSERT INTO " + t + " VALUES (9, :memo, NULL)");
  ins.Prepare();
  const std::string empty;
  // A zero-length long value is bound as NULL rather than as empty data.
  ins.BindBlobParam(1, empty.data(), 0, false);
  EXPECT_EQ(ins.ParamSize(1), SQL_NULL_DATA);
  ins.Execute();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM " + t + " WHERE id = 9 AND memo IS NULL"), "1");
}

TEST_P(StatementTest, ChangesThatMatchNoRowAreNoError) {
  const std::string t = Table("a integer");
  Exec("INSERT INTO " + t + " VALUES (1)");
  Exec("INSERT INTO " + t + " VALUES (2)");
  THstmt stmt;
  std::vector<std::string> events;
  stmt.SetBeforeExecute([&](THstmt&) { events.push_back("before"); });
  stmt.SetAfterExecute([&](THstmt&) { events.push_back("after"); });
  Use(stmt, "UPDATE " + t + " SET a = a + 10");
  stmt.Execute();
  EXPECT_EQ(stmt.NumRowsAffected(), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));

  events.clear();
  // An update that matches no row does not throw and reports 0 rows. BeforeExecute still fires,
  // but AfterExecute does not.
  stmt.SetSQL("UPDATE " + t + " SET a = 0 WHERE a = 99");
  EXPECT_NO_THROW(stmt.Execute());
  EXPECT_EQ(stmt.NumRowsAffected(), 0);
  EXPECT_EQ(events, std::vector<std::string>{"before"});

  // A failure fires no AfterExecute either.
  events.clear();
  stmt.SetSQL("UPDATE no_such_table_at_all SET a = 1");
  EXPECT_THROW(stmt.Execute(), EODBC);
  EXPECT_EQ(events, std::vector<std::string>{"before"});
}

TEST_P(StatementTest, AsynchronousExecutionIsSwitchedOffAgain) {
  const std::string t = Table("a integer");
  Exec("INSERT INTO " + t + " VALUES (5)");
  THstmt stmt;
  Use(stmt, "SELECT a FROM " + t);
  stmt.SetExecAsync(true);
  // Asynchronous mode is switched back off on the handle once Execute returns, whether it
  // succeeded or failed.
  stmt.Execute();
  EXPECT_FALSE(stmt.AsyncActive());
  EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_ASYNC_ENABLE), static_cast<SQLULEN>(SQL_ASYNC_ENABLE_OFF));
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.ColInteger(1), 5);

  stmt.SetSQL("SELECT a FROM no_such_table_at_all");
  EXPECT_THROW(stmt.Execute(), EODBC);
  EXPECT_FALSE(stmt.AsyncActive());
  EXPECT_EQ(HandleAttr(stmt, SQL_ATTR_ASYNC_ENABLE), static_cast<SQLULEN>(SQL_ASYNC_ENABLE_OFF));
}

TEST_P(StatementTest, PreparedStatementRunsAgainWithItsColumns) {
  const std::string t = Table("a integer");
  Exec("INSERT INTO " + t + " VALUES (1)");
  THstmt stmt;
  int prepares = 0;
  stmt.SetBeforePrepare([&](THstmt&) { ++prepares; });
  Use(stmt, "SELECT a FROM " + t + " ORDER BY a");
  stmt.Prepare();
  // Executing a prepared statement does not prepare it again, so BeforePrepare has run once.
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_TRUE(stmt.ColsBound());
  Exec("INSERT INTO " + t + " VALUES (2)");
  stmt.Execute();  // closes the cursor first, keeps the columns bound
  EXPECT_TRUE(stmt.ColsBound());
  int sum = 0;
  while (stmt.FetchNext()) sum += stmt.ColInteger(1);
  EXPECT_EQ(sum, 3);
  EXPECT_EQ(prepares, 1);

  // A text that cannot be parsed leaves the statement closed and unprepared.
  stmt.SetSQL("SELECT a FROM " + t + " WHERE a = :");
  EXPECT_THROW(stmt.Prepare(), EQuarnelix);
  EXPECT_FALSE(stmt.Prepared());
  EXPECT_FALSE(stmt.ColsBound());
  EXPECT_EQ(prepares, 2);
}

struct RowCountCase {
  const char* name;
  TRowCountMethod method;
  std::string sql;  // $ stands for the table
  SQLULEN maxRows;
  SQLLEN expected;
};

TEST_P(StatementTest, RowCountByEveryMethod) {
  const std::string t = Table("a integer, b integer");
  for (int a = 1; a <= 5; ++a)
    Exec("INSERT INTO " + t + " VALUES (" + std::to_string(a) + ", " + std::to_string(a % 2) + ")");
  // Every method answers what fetching delivers: with MaxRows no more than MaxRows.
  const std::vector<RowCountCase> cases = {
      {"driver", TRowCountMethod::rcFunction, "SELECT a FROM $", 0, 5},
      {"driver, stops at MaxRows", TRowCountMethod::rcFunction, "SELECT a FROM $", 2, 2},
      {"rewritten, parameter bound again", TRowCountMethod::rcSelect,
       "SELECT a, b FROM $ WHERE a > :p ORDER BY a", 0, 4},
      {"rewritten, stops at MaxRows", TRowCountMethod::rcSelect,
       "SELECT a, b FROM $ WHERE a > :p ORDER BY a", 2, 2},
      {"rewritten, fewer rows than MaxRows", TRowCountMethod::rcSelect,
       "SELECT a, b FROM $ WHERE a > :p ORDER BY a", 10, 4},
      {"select-list parameter left out", TRowCountMethod::rcSelect,
       "SELECT :tag AS tag, a FROM $ WHERE a > :p", 3, 3},
      {"union read", TRowCountMethod::rcSelect, "SELECT a FROM $ UNION SELECT a FROM $", 0, 5},
      {"union read, stops at MaxRows", TRowCountMethod::rcSelect,
       "SELECT a FROM $ WHERE a > :p UNION SELECT b FROM $", 3, 3},
      {"groups read", TRowCountMethod::rcSelect, "SELECT b FROM $ GROUP BY b", 0, 2},
      {"traversal", TRowCountMethod::rcTraverse, "SELECT a FROM $", 2, 2},
      {"custom", TRowCountMethod::rcCustom, "SELECT a FROM $", 0, 42},
      {"custom without an answer", TRowCountMethod::rcCustom, "SELECT a FROM $ WHERE a = 1", 2, 1},
  };
  for (const RowCountCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sql = c.sql;
    // Every $ is replaced, so a union names the table twice.
    for (std::size_t at; (at = sql.find('$')) != std::string::npos;) sql.replace(at, 1, t);
    THstmt stmt;
    Use(stmt, sql);
    stmt.SetRowCountMethod(c.method);
    // Only the "custom" case's handler answers 42. The -1 of the others makes RowCount count for
    // itself, which gives 1 in "custom without an answer".
    const bool answers = std::string(c.name) == "custom";
    stmt.SetOnRowCount([&](THstmt&) -> SQLLEN { return answers ? 42 : -1; });
    stmt.Prepare();
    char tag[] = "oznaka";
    int p = 1;
    const TStringList& names = stmt.ParamNames();
    // Markers are bound by position in ParamNames order: :tag as text, all others as the integer p
    // = 1. So a > :p matches four of the five rows, 2 to 5.
    for (int i = 0; i < names.Count(); ++i) {
      if (SameText(names.Strings(i), "tag"))
        stmt.BindParam(i + 1, SQL_C_CHAR, SQL_VARCHAR, tag);
      else
        stmt.BindParam(i + 1, SQL_C_SLONG, SQL_INTEGER, &p);
    }
    // Set before the cursor opens: PostgreSQL's driver keeps the old value on an open one.
    stmt.SetMaxRows(c.maxRows);
    stmt.Execute();
    EXPECT_EQ(stmt.RowCount(), c.expected);
    // The statement's own result is untouched.
    EXPECT_TRUE(stmt.FetchNext());
  }
}

TEST_P(StatementTest, RowCountFallsBackWhenTheDriverCannotCount) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite always knows its cursor's row count";
  const std::string t = Table("a integer");
  for (int a = 1; a <= 5; ++a) Exec("INSERT INTO " + t + " VALUES (" + std::to_string(a) + ")");
  // Fetching through a server cursor, the driver cannot tell the count: it answers -1.
  THdbc cursor_dbc;
  GetParam().UseDriver(cursor_dbc);
  cursor_dbc.Attributes().Add("UseDeclareFetch=1");
  THstmt stmt;
  stmt.SetHdbc(&cursor_dbc);
  stmt.SetSQL("SELECT a FROM " + t + " ORDER BY a");
  stmt.SetMaxRows(2);
  stmt.Execute();
  SQLLEN reported = 0;
  ASSERT_TRUE(IsSuccess(SQLGetDiagField(SQL_HANDLE_STMT, stmt.Handle(), 0,
                                        SQL_DIAG_CURSOR_ROW_COUNT, &reported, 0, nullptr)));
  EXPECT_EQ(reported, -1);
  EXPECT_EQ(stmt.RowCount(), 2);  // counted, and cut at MaxRows as fetching is

  stmt.SetSQL("SELECT a FROM " + t + " UNION SELECT a + 10 FROM " + t);
  stmt.SetMaxRows(0);
  stmt.Execute();
  // The union of 1..5 and 11..15 holds ten distinct rows, with no MaxRows cut.
  EXPECT_EQ(stmt.RowCount(), 10);
}

TEST_P(StatementTest, LostConnectionTearsItDownOnceHandled) {
  if (!IsPostgres()) GTEST_SKIP() << "needs a server to stop";
  test::ScratchServer server;
  THdbc lost;
  lost.SetDriver(GetParam().driver);
  lost.SetUserName(GetParam().UserName());
  lost.SetPassword(GetParam().Password());
  for (const std::string& line : server.DriverAttributes()) lost.Attributes().Add(line);
  THstmt stmt;
  stmt.SetHdbc(&lost);
  stmt.SetSQL("SELECT 1");
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  stmt.Close();
  // An immediate stop drops the link without a normal close of the session.
  server.Stop("immediate");
  // The first failure after the stop may carry the server's own farewell state; the lost
  // link itself is reported with class "08".
  bool lost_link = false;
  // At most three attempts, stopping at the first error whose SQLSTATE class is "08".
  for (int attempt = 0; attempt < 3 && !lost_link; ++attempt) {
    try {
      stmt.SetSQL("SELECT 2");
      stmt.Execute();
      ADD_FAILURE() << "executed on a stopped server";
      break;
    } catch (const EODBC& e) {
      lost_link = e.SqlState().starts_with("08");
      // The error names the statement as its source, not the connection.
      EXPECT_EQ(e.Source(), &stmt);
      EXPECT_TRUE(lost.Connected());  // any teardown waits until the handler is done
    }
  }
  ASSERT_TRUE(lost_link);
  // After the handler has run, the connection is disconnected and freed, and the statement's
  // handle is gone too.
  EXPECT_FALSE(lost.Connected());
  EXPECT_FALSE(lost.Allocated());
  EXPECT_FALSE(stmt.Allocated());
}

// One suite instance per real driver, named by DriverTestName.
INSTANTIATE_TEST_SUITE_P(EachDriver, StatementTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
