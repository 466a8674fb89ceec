// What a run promises about writing into a server, tried on the fixture's stock servers with
// settings users run: text a destination cannot hold is refused with its line and never cut
// (and arrives whole where it can be held); rows a destination discards are told and not
// counted; the COPY connection writes where the ODBC session would; a MariaDB session lost
// mid-table counts nothing it did not commit.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TransferFixture.h"
#include "support/RealDrivers.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/dialects/Identifier.h"

namespace selvane::transfertest {
namespace {

std::string Scalar(THdbc& dbc, const std::string& sql) {
  THstmt statement;
  statement.SetHdbc(&dbc);
  statement.SetSQL(sql);
  statement.Execute();
  return statement.FetchNext() ? (statement.ColNull(1) ? "(null)" : statement.ColString(1))
                               : "(none)";
}

void Exec(THdbc& dbc, const std::string& sql) {
  THstmt statement;
  statement.SetHdbc(&dbc);
  statement.SetSQL(sql);
  statement.Execute();
}

class WritingIntoServers : public TransferFixture {
 protected:
  std::string source = ParadoxDirectory("src");
  THdbc admin;  // the test's own session at the destination

  ~WritingIntoServers() override {
    try {
      destConnection.Disconnect();
      admin.Disconnect();
    } catch (...) {
    }
  }

  // A Paradox table ID, NAZIV and, when `memo` is given, MEMO with memo(i) in record i.
  void MakeParadoxTable(const std::string& table, int records,
                        const std::function<std::string(int)>& memo = {}) {
    TTable make;
    make.SetDatabaseName(ParadoxPath("src").string());
    make.SetTableName(table);
    make.FieldDefs().Add("ID", ftInteger, 0);
    make.FieldDefs().Add("NAZIV", ftString, 20);
    if (memo) make.FieldDefs().Add("MEMO", ftMemo, 10);
    make.CreateTable();
    make.Open();
    for (int i = 1; i <= records; ++i) {
      std::vector<Variant> values{Variant::FromInteger(i),
                                  Variant::FromString("n" + std::to_string(i))};
      if (memo) values.push_back(Variant::FromString(memo(i)));
      make.AppendRecord(values);
    }
    make.Close();
  }

  // A run of the ticked tables into `driver`'s database, its connection made by `connect`.
  void Run(const test::RealDriver& driver, TTransferOptions options,
           std::function<void(THdbc&)> connect = {},
           std::function<void(const TTransferProgress&)> progress = {}) {
    TTransferObjects objects = Objects();
    TTransferRun run(objects, DesktopEnds(source, dkParadox, driver.dataSource, dkSqlServer),
                     options);
    Hook(run);
    run.Hooks.ConnectDataSource = [&](THdbc& connection, const std::string&, bool) {
      driver.UseDataSource(connection);
      if (connect) connect(connection);
      connection.Connect();
      return true;
    };
    if (progress) run.Hooks.OnProgress = progress;
    run.TransferDatabase(TTransferMode::tmSingle);
  }

  std::vector<std::string> LinesWith(const std::string& part) const {
    std::vector<std::string> lines;
    for (const std::string& line : errorLog.Lines())
      if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
  }

  static std::string Quoted(const std::string& name, TDialectKind kind) {
    return QuoteIdentifier(name, FixedDialect(kind).Identifiers);
  }
};

// ---- text holding a NUL, per destination kind ----

class TextHoldingNul : public WritingIntoServers,
                       public ::testing::WithParamInterface<test::RealDriver> {};

TEST_P(TextHoldingNul, IsRefusedWithItsLineWhereTextCannotHoldItAndArrivesWholeElsewhere) {
  const test::RealDriver& driver = GetParam();
  const TDialectKind kind = DialectKindOfDbms(driver.identity.substr(0, driver.identity.find(';')));
  const std::string table = test::UniqueName("NUL");
  const std::string nul("a\0b", 3);
  MakeParadoxTable(table, 3, [&](int i) { return i == 2 ? nul : "memo " + std::to_string(i); });
  Tick(table);
  Run(driver, {});

  driver.UseDataSource(admin);
  admin.Connect();
  const std::string from = " FROM " + Quoted(table, kind) + " WHERE " + Quoted("ID", kind);
  const bool holdsNul = FixedDialect(kind).TextHoldsNul;
  if (holdsNul) {
    EXPECT_TRUE(errorLog.Lines().empty()) << errorLog.Lines().front();
    EXPECT_EQ(Transfered(table), 3);
    EXPECT_EQ(Scalar(admin, "SELECT hex(" + Quoted("MEMO", kind) + ")" + from + " = 2"), "610062");
  } else {
    ASSERT_EQ(errorLog.Lines().size(), 1u);
    const std::string& line = errorLog.Lines()[0];
    EXPECT_TRUE(line.starts_with(" <-Tabela-> " + table + " <-Napaka-> Polje MEMO: ")) << line;
    EXPECT_NE(line.find(" znak NUL"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(" <-Zapis-> 2;n2;a b")) << line;
    EXPECT_EQ(Transfered(table), 2);
    EXPECT_EQ(Scalar(admin, "SELECT count(*)" + from + " = 2"), "0");
  }
  EXPECT_EQ(Scalar(admin, "SELECT count(*) FROM " + Quoted(table, kind)),
            std::to_string(Transfered(table)));
  EXPECT_EQ(Scalar(admin, "SELECT " + Quoted("MEMO", kind) + from + " = 3"), "memo 3");
  Exec(admin, "DROP TABLE " + Quoted(table, kind));
}

INSTANTIATE_TEST_SUITE_P(EachDestination, TextHoldingNul,
                         ::testing::ValuesIn(test::DestinationDrivers()), test::DriverTestName);

// ---- rows the destination discards ----

struct Discarding {
  const char* name;
  const char* driver;
  // The destination table's setup; "T" stands for its name.
  std::vector<std::string> setup;
  std::set<int> discarded;
};

std::set<int> MultiplesOfThree(int last) {
  std::set<int> ids;
  for (int i = 3; i <= last; i += 3) ids.insert(i);
  return ids;
}

class RowsTheDestinationDiscards : public WritingIntoServers,
                                   public ::testing::WithParamInterface<Discarding> {};

TEST_P(RowsTheDestinationDiscards, AreToldAndTheCountIsWhatTheTableHolds) {
  const Discarding& c = GetParam();
  const test::RealDriver& driver = test::FindRealDriver(c.driver);
  const std::string table = test::UniqueName("DISC");
  MakeParadoxTable(table, 120);
  Tick(table);
  driver.UseDataSource(admin);
  admin.Connect();
  for (std::string sql : c.setup) {
    for (std::size_t at; (at = sql.find("T_")) != std::string::npos;)
      sql.replace(at, 2, table + "_");
    for (std::size_t at; (at = sql.find(" T ")) != std::string::npos;)
      sql.replace(at, 3, " " + table + " ");
    Exec(admin, sql);
  }
  TTransferOptions options;
  options.AppendToExisting = true;
  Run(driver, options);

  const int expected = 120 - static_cast<int>(c.discarded.size());
  EXPECT_EQ(Transfered(table), expected);
  EXPECT_EQ(Scalar(admin, "SELECT count(*) FROM " + table), std::to_string(expected));
  // One line per discarded record, naming it.
  std::set<int> named;
  for (const std::string& line : LinesWith("zavrgel")) {
    EXPECT_TRUE(line.starts_with(" <-Tabela-> " + table + " <-Napaka-> ")) << line;
    const std::size_t at = line.find(" <-Zapis-> ");
    ASSERT_NE(at, std::string::npos) << line;
    named.insert(std::stoi(line.substr(at + 11)));
  }
  EXPECT_EQ(named, c.discarded);
  EXPECT_EQ(LinesWith("zavrgel").size(), c.discarded.size());
  Exec(admin, "DROP TABLE " + table);
}

INSTANTIATE_TEST_SUITE_P(
    TriggersAndRules, RowsTheDestinationDiscards,
    ::testing::Values(
        Discarding{"PostgreSqlTrigger",
                   "PostgreSQL",
                   {"CREATE TABLE T (id INTEGER, naziv VARCHAR(20))",
                    "CREATE FUNCTION T_f() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
                    "NEW.id % 3 = 0 THEN RETURN NULL; END IF; RETURN NEW; END $$",
                    "CREATE TRIGGER T_t BEFORE INSERT ON T FOR EACH ROW EXECUTE FUNCTION T_f()"},
                   MultiplesOfThree(120)},
        Discarding{"PostgreSqlRule",
                   "PostgreSQL",
                   {"CREATE TABLE T (id INTEGER, naziv VARCHAR(20))",
                    "CREATE RULE T_r AS ON INSERT TO T WHERE NEW.id IN (7, 77) DO INSTEAD "
                    "NOTHING"},
                   {7, 77}},
        Discarding{"SqliteTrigger",
                   "SQLite",
                   {"CREATE TABLE T (id INTEGER, naziv VARCHAR(20))",
                    "CREATE TRIGGER T_t BEFORE INSERT ON T WHEN NEW.id % 3 = 0 BEGIN SELECT "
                    "RAISE(IGNORE); END"},
                   MultiplesOfThree(120)}),
    [](const ::testing::TestParamInfo<Discarding>& info) { return std::string(info.param.name); });

// A statement of many rows cannot say which of them were discarded: its line gives the count,
// and every record after it goes alone and is named.
TEST_F(WritingIntoServers, AStatementOfManyRowsThatStoredFewerSaysHowManyAndTheRestGoAlone) {
  const auto& sqlite = test::FindRealDriver("SQLite");
  const std::string table = test::UniqueName("MANY");
  MakeParadoxTable(table, 1200);
  Tick(table);
  sqlite.UseDataSource(admin);
  admin.Connect();
  Exec(admin, "CREATE TABLE " + table + " (id INTEGER, naziv VARCHAR(20))");
  Exec(admin, "CREATE TRIGGER " + table + "_t BEFORE INSERT ON " + table +
                  " WHEN NEW.id % 3 = 0 BEGIN SELECT RAISE(IGNORE); END");
  TTransferOptions options;
  options.AppendToExisting = true;
  options.OdbcBatchRows = 500;
  Run(sqlite, options);

  EXPECT_EQ(Transfered(table), 800);
  EXPECT_EQ(Scalar(admin, "SELECT count(*) FROM " + table), "800");
  const std::vector<std::string> lines = LinesWith("zavrgel");
  ASSERT_EQ(lines.size(), 1u + 234u);
  // The first statement held records 1 to 500, of which 166 were discarded.
  EXPECT_NE(lines[0].find("od 500 zapisov enega stavka shranila 334, ostalih 166 "),
            std::string::npos)
      << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" <-Zapis-> 1;n1 ... 500;n500")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(" <-Zapis-> 501;n501")) << lines[1];
  EXPECT_TRUE(lines.back().ends_with(" <-Zapis-> 1200;n1200")) << lines.back();
  Exec(admin, "DROP TABLE " + table);
}

// ---- a destination that refuses every record alike ----

struct ReadOnly {
  const char* driver;
  // What makes the data source's session read-only, as a user's data source may.
  const char* attribute;
};

class EveryRecordRefusedAlike : public WritingIntoServers,
                                public ::testing::WithParamInterface<ReadOnly> {};

TEST_P(EveryRecordRefusedAlike, IsOneLineWithTheCount) {
  const test::RealDriver& driver = test::FindRealDriver(GetParam().driver);
  const std::string table = test::UniqueName("RO");
  MakeParadoxTable(table, 1200);
  Tick(table);
  driver.UseDataSource(admin);
  admin.Connect();
  Exec(admin, "CREATE TABLE " + table + " (id INTEGER, naziv VARCHAR(20))");
  TTransferOptions options;
  options.AppendToExisting = true;
  Run(driver, options,
      [&](THdbc& connection) { connection.Attributes().Add(GetParam().attribute); });

  const std::vector<std::string> lines = LinesWith(" <-Tabela-> " + table + " <-Napaka-> ");
  ASSERT_EQ(lines.size(), 1u) << lines.size()
                              << " lines, the first: " << (lines.empty() ? "" : lines.front());
  EXPECT_NE(lines[0].find("vseh 1200 poslanih zapisov tabele je ciljna baza zavrnila"),
            std::string::npos)
      << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" <-Zapis-> 1;n1")) << lines[0];
  EXPECT_EQ(Transfered(table), 0);
  EXPECT_EQ(Scalar(admin, "SELECT count(*) FROM " + table), "0");
  Exec(admin, "DROP TABLE " + table);
}

INSTANTIATE_TEST_SUITE_P(
    ReadOnlySessions, EveryRecordRefusedAlike,
    ::testing::Values(ReadOnly{"PostgreSQL",
                               "ConnSettings=SET default_transaction_read_only TO on"},
                      ReadOnly{"MariaDB", "INITSTMT={SET SESSION TRANSACTION READ ONLY}"}),
    [](const ::testing::TestParamInfo<ReadOnly>& info) { return std::string(info.param.driver); });

// ---- a PostgreSQL data source with session settings of its own ----

TEST_F(WritingIntoServers, TheCopyConnectionWritesWhereTheDataSourcesSessionDoes) {
  const auto& pg = test::FindRealDriver("PostgreSQL");
  const std::string table = test::UniqueName("PATH");
  const std::string schema = test::UniqueName("other");
  MakeParadoxTable(table, 120);
  Tick(table);
  pg.UseDataSource(admin);
  admin.Connect();
  Exec(admin, "CREATE SCHEMA " + schema);
  // A namesake where a session without the data source's settings would look first.
  Exec(admin, "CREATE TABLE public." + Quoted(table, TDialectKind::PostgreSql) +
                  " (\"ID\" INTEGER, \"NAZIV\" VARCHAR(20))");

  THdbc watcher;
  pg.UseDataSource(watcher);
  watcher.Connect();
  std::string copied;
  Run(
      pg, {},
      [&](THdbc& connection) {
        connection.Attributes().Add("ConnSettings=SET search_path TO " + schema);
      },
      [&](const TTransferProgress&) {
        if (copied.empty())
          copied = Scalar(watcher,
                          "SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                          "'selvane' AND query LIKE 'COPY %" +
                              table + "%'");
      });

  EXPECT_TRUE(errorLog.Lines().empty()) << errorLog.Lines().front();
  // By COPY still, on a session given the data source's settings.
  EXPECT_EQ(copied, "1");
  EXPECT_EQ(Transfered(table), 120);
  const std::string name = Quoted(table, TDialectKind::PostgreSql);
  EXPECT_EQ(Scalar(admin, "SELECT count(*) FROM " + schema + "." + name), "120");
  EXPECT_EQ(Scalar(admin, "SELECT count(*) FROM public." + name), "0");
  Exec(admin, "DROP SCHEMA " + schema + " CASCADE");
  Exec(admin, "DROP TABLE public." + name);
}

// ---- a MariaDB connection lost mid-table ----

// The data source reconnects on its own, as many are set up to: the statement after the KILL
// fails, the next one runs on a new session where the table's transaction never was.
TEST_F(WritingIntoServers, AMariaDbSessionKilledMidTableCountsOnlyWhatIsCommitted) {
  const auto& maria = test::MariaDbDriver();
  const std::string table = test::UniqueName("KILL");
  constexpr int kRecords = 25000;
  MakeParadoxTable(table, kRecords);
  Tick(table);
  THdbc killer;
  maria.UseDataSource(killer);
  killer.Connect();
  bool killed = false;
  Run(
      maria, {}, [](THdbc& connection) { connection.Attributes().Add("AUTO_RECONNECT=1"); },
      [&](const TTransferProgress& progress) {
        // Past the first statement of many rows, which told its records as arrived.
        if (killed || progress.Processed < 20500) return;
        killed = true;
        Exec(killer, "KILL CONNECTION " + Scalar(destConnection, "SELECT CONNECTION_ID()"));
      });
  ASSERT_TRUE(killed);

  maria.UseDataSource(admin);
  admin.Connect();
  const std::string held = Scalar(admin, "SELECT count(*) FROM " + table);
  EXPECT_EQ(std::to_string(Transfered(table)), held);
  EXPECT_FALSE(LinesWith(" <-Tabela-> " + table + " <-Napaka-> ").empty());
  Exec(admin, "DROP TABLE IF EXISTS " + table);
}

}  // namespace
}  // namespace selvane::transfertest
