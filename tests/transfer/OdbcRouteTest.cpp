// Desktop tables into an ODBC destination, through the real SQLite and PostgreSQL drivers:
// every value arrives, refused records are logged one by one while the rest of their batch
// arrives, and a refused CREATE writes one line.

#include <gtest/gtest.h>

#include <functional>
#include "TransferFixture.h"

#include "support/RealDrivers.h"

namespace selvane::transfertest {
namespace {

using test::RealDriver;

class OdbcDestination : public TransferFixture, public ::testing::WithParamInterface<RealDriver> {
 protected:
  std::string source = ParadoxDirectory("src");

  OdbcDestination() { GetParam().UseDataSource(destConnection); }
  ~OdbcDestination() override {
    try {
      destConnection.Disconnect();
    } catch (...) {
    }
  }

  TTransferRun Run(TTransferOptions options = {}) {
    objects_ = std::make_unique<TTransferObjects>(Objects());
    TTransferEnds ends = DesktopEnds(source, dkParadox, GetParam().dataSource, dkSqlServer);
    TTransferRun run(*objects_, ends, options);
    Hook(run);
    // The fixture's connection settings stay: the run connects by them.
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
      connection.Connect();
      return true;
    };
    return run;
  }

  // Runs one statement at the destination.
  void Exec(const std::string& sql) {
    destConnection.Connect();
    THstmt statement;
    statement.SetHdbc(&destConnection);
    statement.SetSQL(sql);
    statement.Execute();
  }

  void Drop(const std::string& table) {
    try {
      Exec("DROP TABLE " + table);
    } catch (const std::exception&) {
    }
  }

  // The value of one cell in upper-case hex digits, by the database's own function.
  std::string HexOf(const std::string& table, const std::string& column, int record) {
    return HexOf(GetParam(), table, column, record);
  }
  std::string HexOf(const RealDriver& driver, const std::string& table, const std::string& column,
                    int record) {
    const std::string quoted = "\"" + column + "\"";
    THstmt hex;
    hex.SetHdbc(&destConnection);
    hex.SetSQL(
        "SELECT " +
        (driver.serverBased ? "UPPER(ENCODE(" + quoted + ", 'hex'))" : "HEX(" + quoted + ")") +
        " FROM " + table);
    hex.Execute();
    for (int i = 0; i <= record; ++i)
      if (!hex.FetchNext()) return "(no record)";
    return hex.ColString(1);
  }

 private:
  std::unique_ptr<TTransferObjects> objects_;
};

// Compares one cell of the destination with what the source value should have become.
std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const auto b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

void ExpectCell(THstmt& row, int col, const Variant& expected, const std::string& where,
                const std::function<std::string()>& hex) {
  if (expected.IsNull() || row.CellNull(col, 1)) {
    EXPECT_EQ(row.CellNull(col, 1), expected.IsNull()) << where << ": " << row.CellString(col, 1);
    return;
  }
  switch (expected.VarType()) {
    case Variant::Type::Integer:
      EXPECT_EQ(row.CellLargeint(col, 1), expected.ToInt64()) << where;
      return;
    case Variant::Type::Float:
      EXPECT_DOUBLE_EQ(row.CellDouble(col, 1), expected.ToDouble()) << where;
      return;
    case Variant::Type::Currency:
      EXPECT_NEAR(row.CellDouble(col, 1), expected.ToDouble(), 1e-9) << where;
      return;
    case Variant::Type::DateTime: {
      const TTimeStamp s = row.CellTimeStamp(col, 1);
      const TDateTime got = CombineDateTime(
          EncodeDate(s.year, s.month, s.day),
          EncodeTime(s.hour, s.minute, s.second, static_cast<int>(s.fraction / 1000000)));
      EXPECT_NEAR(got, expected.ToDateTime(), 1.0 / 86400000.0) << where;
      return;
    }
    case Variant::Type::Bytes:
      // Read through the hex form: not every driver describes a binary column as binary.
      EXPECT_EQ(hex(), Hex(expected.ToBytes())) << where;
      return;
    default:
      EXPECT_EQ(WithoutTrailingBlanks(row.CellString(col, 1)),
                WithoutTrailingBlanks(expected.ToString()))
          << where;
  }
}

const char* const kTables[][2] = {
    {"pxlib-testdata/TypSammlung.DB", "TYPSAMMLUNG"}, {"paradoxdriver/db/fields.db", "FIELDS"},
    {"paradoxdriver/db/CUSTOMER.DB", "CUSTOMER"},     {"paradoxdriver/db/ORDERS.DB", "ORDERS"},
    {"paradoxdriver/fields/date7.db", "DATE7"},
};

TEST_P(OdbcDestination, EveryValueOfRealTablesArrives) {
  if (!std::filesystem::exists(TestData())) GTEST_SKIP() << "no Paradox test data";
  for (const auto& [file, name] : kTables) {
    CopyParadoxTable(TestData() / file, ParadoxPath("src"), name);
    Tick(name);
  }
  TTransferOptions options;
  options.DropExisting = true;
  TTransferRun run = Run(options);
  run.TransferDatabase(TTransferMode::tmSingle);
  for (const auto& line : errorLog.Lines())
    EXPECT_TRUE(RefusedForADayBeforeYearOne(line) || IsKeyWarning(line)) << line;

  ASSERT_TRUE(OpenByAlias(sourceDatabase, source, dkParadox, true));
  destConnection.Connect();
  for (const auto& [file, name] : kTables) {
    SCOPED_TRACE(name);
    sourceTable.Close();
    sourceTable.SetDatabaseName("dbLevo");
    sourceTable.SetTableName(name);
    sourceTable.Open();
    THstmt rows;
    rows.SetHdbc(&destConnection);
    rows.SetSQL(std::string("SELECT * FROM ") + name);
    rows.Execute();
    int records = 0;
    for (sourceTable.First(); !sourceTable.Eof(); sourceTable.Next()) {
      if (HoldsADayBeforeYearOne(sourceTable)) continue;
      ASSERT_TRUE(rows.FetchNext()) << "record " << records << " missing";
      for (int i = 0; i < sourceTable.FieldCount(); ++i) {
        const TField& from = sourceTable.Fields(i);
        const int col = rows.ColByName(from.FieldName());
        ExpectCell(rows, col, Expected(from),
                   from.FieldName() + " record " + std::to_string(records),
                   [&] { return HexOf(name, rows.ColNames().Strings(col - 1), records); });
      }
      ++records;
    }
    EXPECT_FALSE(rows.FetchNext());
    rows.Close();
    EXPECT_EQ(Transfered(name), records);
    Drop(name);
  }
}

TEST_P(OdbcDestination, RefusedRecordsOfABatchAreLoggedOneByOneAndTheOthersArrive) {
  const std::string table = test::UniqueName("PAKET");
  TTable make;
  make.SetDatabaseName(ParadoxPath("src").string());
  make.SetTableName(table);
  make.FieldDefs().Add("ID", ftInteger, 0);
  make.FieldDefs().Add("A", ftString, 10);
  make.FieldDefs().Add("B", ftString, 10);
  make.CreateTable();
  make.Open();
  for (int i = 1; i <= 120; ++i)
    make.AppendRecord({Variant::FromInteger(i), Variant::FromString(i == 77 ? "" : "a"),
                       Variant::FromString(i == 77 ? "x" : "b")});
  make.Close();
  // The destination exists with a key: records 1 and 77 are refused.
  Exec("CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY, A CHAR(10), B CHAR(10))");
  Exec("INSERT INTO " + table + " (ID, A, B) VALUES (1, 'q', 'w')");
  Exec("INSERT INTO " + table + " (ID, A, B) VALUES (77, 'q', 'w')");
  Tick(table);
  TTransferOptions options;
  options.AppendToExisting = true;
  TTransferRun run = Run(options);
  run.TransferDatabase(TTransferMode::tmSingle);

  // One warning for the refused CREATE (appending, the table is expected to be there), then
  // one line per refused record.
  ASSERT_EQ(errorLog.Lines().size(), 3u);
  EXPECT_TRUE(errorLog.Lines()[0].starts_with(" <-Tabela-> " + table + " <-Opozorilo-> '"))
      << errorLog.Lines()[0];
  EXPECT_TRUE(errorLog.Lines()[1].ends_with(" <-Zapis-> 1;a;b")) << errorLog.Lines()[1];
  EXPECT_TRUE(errorLog.Lines()[2].ends_with(" <-Zapis-> 77;x")) << errorLog.Lines()[2];
  EXPECT_EQ(Transfered(table), 118);
  destConnection.Connect();
  THstmt count;
  count.SetHdbc(&destConnection);
  count.SetSQL("SELECT COUNT(*) FROM " + table);
  count.Execute();
  ASSERT_TRUE(count.FetchNext());
  EXPECT_EQ(count.ColInteger(1), 120);
  count.Close();
  Drop(table);
}

// The server ends this run's sessions (its ODBC connection and the COPY connection beside
// it) while a table is copied, as an administrator or a restarted server does.
class SessionsEnded {
 public:
  SessionsEnded(THdbc& runConnection, const std::string& table)
      : runConnection_(runConnection), table_(table) {
    test::FindRealDriver("PostgreSQL").UseDataSource(admin_);
    admin_.Connect();
  }

  void Now() {
    THstmt pid;
    pid.SetHdbc(&runConnection_);
    pid.SetSQL("SELECT pg_backend_pid()");
    pid.Execute();
    ASSERT_TRUE(pid.FetchNext());
    const std::string backend = std::to_string(pid.ColInteger(1));
    pid.Close();
    THstmt end;
    end.SetHdbc(&admin_);
    end.SetSQL(
        "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE pid <> "
        "pg_backend_pid() AND (pid = " +
        backend + " OR query ILIKE 'COPY %" + table_ + "%')");
    end.Execute();
    ASSERT_TRUE(end.FetchNext());
    ended_ = end.ColInteger(1);
    end.Close();
  }
  // Sessions ended: the ODBC one and, when the records go by COPY, the libpq one.
  int Ended() const { return ended_; }

 private:
  THdbc& runConnection_;
  std::string table_;
  THdbc admin_;
  int ended_ = 0;
};

bool NamesALostConnection(const std::string& line) {
  return line.find("terminating connection due to administrator command") != std::string::npos ||
         line.find("server closed the connection unexpectedly") != std::string::npos;
}

// A Paradox table of `records` records, each with a text long enough that the COPY stream
// sends on before the batch ends.
void MakeLongRecords(const std::filesystem::path& dir, const std::string& table, int records) {
  TTable make;
  make.SetDatabaseName(dir.string());
  make.SetTableName(table);
  make.FieldDefs().Add("ID", ftInteger, 0);
  make.FieldDefs().Add("TEXT", ftString, 250);
  make.CreateTable();
  make.Open();
  const std::string text(240, 'x');
  for (int i = 1; i <= records; ++i)
    make.AppendRecord({Variant::FromInteger(i), Variant::FromString(text)});
  make.Close();
}

// A lost connection ends the table with one line naming the cause, not a line per record that
// follows, and every ticked table after it with one line; the count says what the destination
// holds.
TEST_P(OdbcDestination, ALostConnectionEndsTheTableAndTheRunWithOneLine) {
  if (GetParam().name != "PostgreSQL") GTEST_SKIP() << "needs a server that can end a session";
  const std::string first = test::UniqueName("IZGUBA");
  const std::string second = test::UniqueName("ZATEM");
  // More than a batch: the failure shows where a full batch is sent, amid the records.
  MakeLongRecords(ParadoxPath("src"), first, 15000);
  MakeLongRecords(ParadoxPath("src"), second, 1);
  Tick(first);
  Tick(second);
  SessionsEnded sessions(destConnection, first);
  int pumps = 0;
  UiSeams seams;
  seams.processMessages = [&] {
    if (++pumps == 4) sessions.Now();
  };
  ScopedUiSeams scoped(seams);
  TTransferRun run = Run();
  run.TransferDatabase(TTransferMode::tmSingle);

  EXPECT_EQ(sessions.Ended(), 2) << "the ODBC session and the COPY session";
  ASSERT_EQ(errorLog.Lines().size(), 2u) << testing::PrintToString(errorLog.Lines());
  EXPECT_TRUE(errorLog.Lines()[0].starts_with(" <-Tabela-> " + first + " <-Napaka-> '"))
      << errorLog.Lines()[0];
  // The server's farewell, or libpq's word for the closed connection when it came first.
  EXPECT_TRUE(NamesALostConnection(errorLog.Lines()[0])) << errorLog.Lines()[0];
  EXPECT_TRUE(errorLog.Lines()[1].starts_with(" <-Tabela-> " + second + " <-Napaka-> "))
      << errorLog.Lines()[1];
  destConnection.Disconnect();
  destConnection.Connect();
  THstmt count;
  count.SetHdbc(&destConnection);
  count.SetSQL("SELECT COUNT(*) FROM " + first);
  count.Execute();
  ASSERT_TRUE(count.FetchNext());
  EXPECT_EQ(count.ColInteger(1), Transfered(first));
  EXPECT_EQ(Transfered(first), 0);
  count.Close();
  Drop(first);
  Drop(second);
}

// A batch the server refuses goes by INSERTs, which are committed at once; when the connection
// is lost in a later batch, the count still says what those INSERTs brought.
TEST_P(OdbcDestination, ACountAfterALostConnectionKeepsWhatABatchOfInsertsCommitted) {
  if (GetParam().name != "PostgreSQL") GTEST_SKIP() << "needs a server that can end a session";
  const std::string table = test::UniqueName("DELNO");
  MakeLongRecords(ParadoxPath("src"), table, 12000);
  // Record 1 is refused by the key: the first batch of 10,000 goes by INSERTs.
  Exec("CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY, TEXT VARCHAR(250))");
  Exec("INSERT INTO " + table + " (ID, TEXT) VALUES (1, 'prej')");
  Tick(table);
  SessionsEnded sessions(destConnection, table);
  int pumps = 0;
  UiSeams seams;
  // Record 11,000: the second batch streams by COPY.
  seams.processMessages = [&] {
    if (++pumps == 220) sessions.Now();
  };
  ScopedUiSeams scoped(seams);
  TTransferOptions options;
  options.AppendToExisting = true;
  TTransferRun run = Run(options);
  run.TransferDatabase(TTransferMode::tmSingle);

  EXPECT_EQ(sessions.Ended(), 2);
  ASSERT_EQ(errorLog.Lines().size(), 3u) << testing::PrintToString(errorLog.Lines());
  EXPECT_TRUE(errorLog.Lines()[0].starts_with(" <-Tabela-> " + table + " <-Opozorilo-> '"))
      << errorLog.Lines()[0];
  EXPECT_NE(errorLog.Lines()[1].find(" <-Zapis-> 1;"), std::string::npos) << errorLog.Lines()[1];
  EXPECT_TRUE(errorLog.Lines()[2].starts_with(" <-Tabela-> " + table + " <-Napaka-> '"))
      << errorLog.Lines()[2];
  EXPECT_TRUE(NamesALostConnection(errorLog.Lines()[2])) << errorLog.Lines()[2];
  destConnection.Disconnect();
  destConnection.Connect();
  THstmt count;
  count.SetHdbc(&destConnection);
  count.SetSQL("SELECT COUNT(*) FROM " + table + " WHERE TEXT <> 'prej'");
  count.Execute();
  ASSERT_TRUE(count.FetchNext());
  EXPECT_EQ(count.ColInteger(1), 9999);
  count.Close();
  EXPECT_EQ(Transfered(table), 9999);
  Drop(table);
}

TEST_P(OdbcDestination, AStoppedCopySendsTheRecordsItTookUpBeforeItEnds) {
  const std::string table = test::UniqueName("USTAVI");
  TTable make;
  make.SetDatabaseName(ParadoxPath("src").string());
  make.SetTableName(table);
  make.FieldDefs().Add("ID", ftInteger, 0);
  make.CreateTable();
  make.Open();
  for (int i = 1; i <= 400; ++i) make.AppendRecord({Variant::FromInteger(i)});
  make.Close();
  Tick(table);
  // The operator stops the copy at the second pump: 100 records were taken up, fewer than a
  // batch holds, so none of them had been sent yet.
  bool clicked = false;
  int pumps = 0;
  UiSeams seams;
  seams.processMessages = [&] {
    if (++pumps == 2) clicked = true;
  };
  ScopedUiSeams scoped(seams);
  TTransferRun run = Run();
  run.Hooks.AbortRequested = [&] { return clicked; };
  run.TransferDatabase(TTransferMode::tmSingle);

  EXPECT_EQ(Transfered(table), 100);
  destConnection.Connect();
  THstmt count;
  count.SetHdbc(&destConnection);
  count.SetSQL("SELECT COUNT(*), MAX(ID) FROM " + table);
  count.Execute();
  ASSERT_TRUE(count.FetchNext());
  EXPECT_EQ(count.ColInteger(1), 100);
  EXPECT_EQ(count.ColInteger(2), 100);
  count.Close();
  Drop(table);
}

TEST_P(OdbcDestination, ARefusedCreateWritesOneLineAndADropNone) {
  const std::string table = test::UniqueName("OBSTAJA");
  TTable make;
  make.SetDatabaseName(ParadoxPath("src").string());
  make.SetTableName(table);
  make.FieldDefs().Add("ID", ftInteger, 0);
  make.CreateTable();
  make.Open();
  make.AppendRecord({Variant::FromInteger(5)});
  make.Close();
  Exec("CREATE TABLE " + table + " (ID INTEGER)");
  Tick(table);
  TTransferRun run = Run();
  EXPECT_FALSE(run.DropTable("NI_TAKE_TABELE_" + table));
  run.TransferDatabase(TTransferMode::tmSingle);
  ASSERT_EQ(errorLog.Lines().size(), 1u);
  EXPECT_TRUE(errorLog.Lines()[0].starts_with(" <-Tabela-> " + table + " <-Napaka-> '"));
  EXPECT_TRUE(errorLog.Lines()[0].ends_with("'"));
  // Without append the table is skipped: its row keeps what it had.
  EXPECT_EQ(Transfered(table), 0);
  Drop(table);
}

// The other driver of the fixture: an ODBC source copies into it.
const RealDriver& OtherDriver(const RealDriver& driver) {
  return test::FindRealDriver(driver.name == "SQLite" ? "PostgreSQL" : "SQLite");
}

TEST_P(OdbcDestination, TablesOfAnOdbcSourceArriveInParadoxAndInAnotherOdbcDatabase) {
  if (!std::filesystem::exists(TestData())) GTEST_SKIP() << "no Paradox test data";
  // Names of this process only: the other driver's test writes into this driver's database.
  std::vector<std::string> names;
  for (const auto& [file, name] : kTables) {
    // SQLite's driver describes an IMAGE column as VARCHAR(255), so binary values read from
    // it are text of that size; the server kinds describe them as binary.
    if (!GetParam().serverBased && std::string(name) == "FIELDS") continue;
    names.push_back(test::UniqueName(name));
    CopyParadoxTable(TestData() / file, ParadoxPath("src"), names.back());
    Tick(names.back());
  }
  TTransferOptions options;
  options.DropExisting = true;
  {
    TTransferRun load = Run(options);
    load.TransferDatabase(TTransferMode::tmSingle);
  }
  for (const auto& line : errorLog.Lines())
    ASSERT_TRUE(RefusedForADayBeforeYearOne(line) || IsKeyWarning(line)) << line;
  errorLog = {};

  // This driver's database is now the source: into Paradox ...
  GetParam().UseDataSource(sourceConnection);
  const std::string paradox = ParadoxDirectory("dest");
  auto connect = [](THdbc& connection, const std::string&, bool) {
    connection.Connect();
    return true;
  };
  TTransferObjects objects = Objects();
  TTransferEnds toParadox = DesktopEnds("", dkSqlServer, paradox, dkParadox);
  TTransferRun intoParadox(objects, toParadox, options);
  Hook(intoParadox);
  intoParadox.Hooks.ConnectDataSource = connect;
  intoParadox.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_TRUE(errorLog.Lines().empty()) << errorLog.Lines().front();

  // ... and into the other driver's database.
  OtherDriver(GetParam()).UseDataSource(destConnection);
  TTransferEnds toOther = DesktopEnds("", dkSqlServer, "", dkSqlServer);
  TTransferRun intoOther(objects, toOther, options);
  Hook(intoOther);
  intoOther.Hooks.ConnectDataSource = connect;
  intoOther.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_TRUE(errorLog.Lines().empty()) << errorLog.Lines().front();

  ASSERT_TRUE(OpenByAlias(sourceDatabase, source, dkParadox, true));
  ASSERT_TRUE(OpenByAlias(destDatabase, paradox, dkParadox, true));
  destConnection.Connect();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    sourceTable.Close();
    sourceTable.SetDatabaseName("dbLevo");
    sourceTable.SetTableName(name);
    sourceTable.Open();
    destTable.Close();
    destTable.SetDatabaseName("dbDesno");
    destTable.SetTableName(name);
    destTable.Open();
    THstmt rows;
    rows.SetHdbc(&destConnection);
    rows.SetSQL("SELECT * FROM " + name);
    rows.Execute();
    int records = 0;
    for (sourceTable.First(), destTable.First(); !sourceTable.Eof(); sourceTable.Next()) {
      if (HoldsADayBeforeYearOne(sourceTable)) continue;
      ASSERT_FALSE(destTable.Eof()) << "record " << records << " missing in Paradox";
      ASSERT_TRUE(rows.FetchNext()) << "record " << records << " missing";
      for (int i = 0; i < sourceTable.FieldCount(); ++i) {
        const TField& from = sourceTable.Fields(i);
        const std::string where = from.FieldName() + " record " + std::to_string(records);
        ExpectSameValue(destTable.FieldByName(from.FieldName()).AsVariant(), Expected(from),
                        "Paradox " + where);
        const int col = rows.ColByName(from.FieldName());
        ExpectCell(rows, col, Expected(from), where, [&] {
          return HexOf(OtherDriver(GetParam()), name, rows.ColNames().Strings(col - 1), records);
        });
      }
      destTable.Next();
      ++records;
    }
    rows.Close();
    Drop(name);
  }
  destConnection.Disconnect();
  GetParam().UseDataSource(destConnection);
  for (const std::string& name : names) Drop(name);
}

INSTANTIATE_TEST_SUITE_P(EachDriver, OdbcDestination, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane::transfertest
