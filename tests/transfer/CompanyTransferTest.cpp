// Company transfers end to end: Paradox company directories listed in a company table, each
// copied into a PostgreSQL database created through the "SQL Server" driver of the private
// ODBC configuration.

#include "transfer/company/CompanyTransfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "support/RealDrivers.h"
#include "transfer/TransferFixture.h"
#include "transfer/TransferTestSupport.h"
#include "transfer/company/CompanyTable.h"
#include "transfer/ends/OpenDatabase.h"
#include "transfer/ends/SqlDatabase.h"

namespace selvane {
namespace {

using test::FixtureValue;
using transfertest::RecordedUi;

Variant Int(std::int64_t v) { return Variant::FromInteger(v); }
Variant Str(const std::string& v) { return Variant::FromString(v); }
Variant Money(double v) { return Variant::FromFloat(v); }

std::vector<std::vector<Variant>> Articles(int count) {
  std::vector<std::vector<Variant>> rows;
  for (int i = 1; i <= count; ++i)
    rows.push_back({Int(i), Str("artikel " + std::to_string(i)), Money(i * 1.25)});
  return rows;
}

class CompanyTransferTest : public transfertest::TransferFixture {
 protected:
  CompanyTransferTest() {
    creationDbc.SetDriver("SQL Server");
    creationStmt.SetHdbc(&creationDbc);
    creation.UserName = FixtureValue("SELVANE_PG_USER");
    creation.Password = FixtureValue("SELVANE_PG_PASSWORD");
    // The company rows name the server only; the driver finds the fixture's port here.
    port_ = std::make_unique<testsupport::ScopedEnv>("PGPORT", FixtureValue("SELVANE_PG_PORT"));
  }

  ~CompanyTransferTest() override {
    sourceCompanies.Close();
    destCompanies.Close();
    destConnection.Disconnect();
    creationDbc.Disconnect();
    for (const std::string& name : databases_) {
      try {
        Admin("DROP DATABASE IF EXISTS " + name);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "cleanup of " << name << ": " << e.what();
      }
    }
  }

  // A database name no other test process uses; PostgreSQL keeps unquoted names in lower case.
  std::string DatabaseName(const std::string& suffix) {
    static int counter = 0;
    const std::string name =
        "c" + std::to_string(getpid()) + "_" + std::to_string(++counter) + suffix;
    databases_.push_back(name);
    return name;
  }

  // A company directory with two tables: ARTIKLI (with `articles`) and KUPCI.
  std::string CompanyDirectory(const std::string& name,
                               const std::vector<std::vector<Variant>>& articles, int customers) {
    const auto path = dir.Path() / "podjetja" / name;
    std::filesystem::create_directories(path);
    MakeTable(path, "ARTIKLI",
              {{"ID", ftInteger, 0}, {"NAZIV", ftString, 20}, {"CENA", ftCurrency, 0}}, articles);
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= customers; ++i)
      rows.push_back({Int(i), Str("kupec " + std::to_string(i))});
    MakeTable(path, "KUPCI", {{"ID", ftInteger, 0}, {"IME", ftString, 30}}, rows);
    return "PATH=" + path.string();
  }

  struct Column {
    const char* name;
    TFieldType type;
    std::uint16_t size;
  };
  static void MakeTable(const std::filesystem::path& directory, const std::string& name,
                        const std::vector<Column>& columns,
                        const std::vector<std::vector<Variant>>& rows) {
    TTable table;
    table.SetDatabaseName(directory.string());
    table.SetTableName(name);
    for (const auto& c : columns) table.FieldDefs().Add(c.name, c.type, c.size);
    table.CreateTable();
    table.Open();
    for (const auto& row : rows) table.AppendRecord(row);
    table.Close();
  }

  // The source company table (desktop layout) with these companies, and an empty destination
  // company table; returns the settings of a run to the fixture's server.
  TCompanyTransferSettings CompanyTables(
      const std::vector<std::pair<std::string, std::string>>& companies) {
    TCompanyTransferSettings settings;
    settings.SourceCompanyFile = dir / "Podjetje.db";
    settings.DestCompanyFile = dir / "sqlPodjetje.db";
    settings.ServerName = FixtureValue("SELVANE_PG_HOST");
    TTable source;
    EXPECT_TRUE(CreateCompanyTable(source, settings.SourceCompanyFile, dkParadox));
    for (const auto& [company, setting] : companies)
      source.AppendRecord({Str(company), Str(setting)});
    source.Close();
    TTable dest;
    EXPECT_TRUE(CreateCompanyTable(dest, settings.DestCompanyFile, dkSqlServer));
    // Rows of an earlier run go.
    dest.AppendRecord({Str("Stara"), Str("stari"), Str("STARA")});
    dest.Close();
    return settings;
  }

  TTransferEnds CompanyEnds() {
    TTransferEnds ends;
    ends.SourceKind = dkParadox;
    ends.DestKind = dkSqlServer;
    ends.SourceDatabase = &sourceDatabase;
    ends.DestConnection = &destConnection;
    return ends;
  }

  // The operator's side of a run: the real opening operations, a login that gives the
  // fixture's user whenever the built-in one is refused.
  void Hook(TCompanyTransfer& run) {
    run.Hooks.OpenDesktopDatabase = [](TDatabase& database, const std::string& alias,
                                       TDatabaseKind kind, bool setAlias) {
      return OpenDesktopDatabase(database, alias, kind, setAlias,
                                 InterBasePasswordSetting(nullptr));
    };
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string& name, bool useName) {
      return ConnectDataSource(connection, name, useName, [](THdbc& c) {
        c.SetUserName(FixtureValue("SELVANE_PG_USER"));
        c.SetPassword(FixtureValue("SELVANE_PG_PASSWORD"));
        c.Connect();
        return true;
      });
    };
  }

  // The first column of every row a statement returns, on a database of the fixture's server.
  std::vector<std::string> Select(const std::string& database, const std::string& sql) {
    THdbc dbc;
    dbc.SetDriver("SQL Server");
    dbc.Attributes().Add("SERVER=" + FixtureValue("SELVANE_PG_HOST"));
    dbc.Attributes().Add("DATABASE=" + database);
    dbc.SetUserName(FixtureValue("SELVANE_PG_USER"));
    dbc.SetPassword(FixtureValue("SELVANE_PG_PASSWORD"));
    dbc.Connect();
    std::vector<std::string> values;
    {
      THstmt stmt;
      stmt.SetHdbc(&dbc);
      stmt.SetSQL(sql);
      stmt.Execute();
      while (stmt.FetchNext()) values.push_back(stmt.ColString(1));
    }
    dbc.Disconnect();
    return values;
  }
  std::vector<std::string> Databases() {
    return Select(FixtureValue("SELVANE_PG_DATABASE"),
                  "SELECT datname FROM pg_database ORDER BY datname");
  }
  bool Exists(const std::string& database) {
    const auto all = Databases();
    return std::find(all.begin(), all.end(), database) != all.end();
  }
  void Admin(const std::string& sql) {
    THdbc dbc;
    dbc.SetDriver("SQL Server");
    dbc.Attributes().Add("SERVER=" + FixtureValue("SELVANE_PG_HOST"));
    dbc.Attributes().Add("DATABASE=" + FixtureValue("SELVANE_PG_DATABASE"));
    dbc.SetUserName(FixtureValue("SELVANE_PG_USER"));
    dbc.SetPassword(FixtureValue("SELVANE_PG_PASSWORD"));
    dbc.Connect();
    {
      THstmt stmt;
      stmt.SetHdbc(&dbc);
      stmt.SetSQL(sql);
      stmt.Execute();
    }
    dbc.Disconnect();
  }
  // A database a run makes under a name derived here, dropped at the end like the others.
  void DroppedAtTheEnd(const std::string& name) { databases_.push_back(name); }

  std::vector<std::vector<std::string>> CompanyRows() {
    TTable table;
    table.SetTableName(dir / "sqlPodjetje.db");
    table.Open();
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : transfertest::Records(table)) {
      rows.emplace_back();
      for (const Variant& v : row) rows.back().push_back(v.IsNull() ? "" : v.ToString());
    }
    return rows;
  }

  TTransferObjects objects{Objects()};
  TTable sourceCompanies;
  TTable destCompanies;
  THdbc creationDbc;
  THstmt creationStmt;
  TSqlDatabaseCreation creation{creationDbc, creationStmt, errorLog, "", "", {}};
  RecordedUi ui;
  ScopedUiSeams seams{ui.Seams()};

 private:
  std::unique_ptr<testsupport::ScopedEnv> port_;
  std::vector<std::string> databases_;
};

TEST_F(CompanyTransferTest, EveryCompanyGetsItsDatabaseAndOneThatCannotIsSkipped) {
  const std::string a = DatabaseName("a");
  const std::string b = DatabaseName("b");
  const std::string c = DatabaseName("c");
  // A directory name that would drop the first company's database if it reached the server
  // as it is.
  const std::string evil = "x; DROP DATABASE " + a;
  const auto settings = CompanyTables({
      {"A Prva", CompanyDirectory(a, Articles(3), 2)},
      // The last article would not fit SQL Server's DECIMAL(18,4); PostgreSQL keeps an amount
      // as the double it is, so it arrives whole.
      {"B Druga",
       CompanyDirectory(b, {{Int(1), Str("b1"), Money(2.5)}, {Int(2), Str("b2"), Money(1e15)}}, 0)},
      {"C Tretja", CompanyDirectory(c, Articles(120), 1)},
      {"D Zlobna", CompanyDirectory(evil, Articles(1), 1)},
  });
  const std::string server = settings.ServerName;

  TCompanyTransfer run(objects, CompanyEnds(), {}, sourceCompanies, destCompanies, creation);
  Hook(run);
  // The built-in login is refused by this server once per company, and answered.
  ui.answers = {TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrYes};
  ASSERT_TRUE(run.Run(settings));

  EXPECT_EQ(CompanyRows(), (std::vector<std::vector<std::string>>{
                               {"A Prva", server, a},
                               {"B Druga", server, b},
                               {"C Tretja", server, c},
                               {"D Zlobna", server, evil},
                           }));
  EXPECT_EQ(Select(a, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"3"});
  EXPECT_EQ(Select(a, "SELECT COUNT(*) FROM KUPCI"), std::vector<std::string>{"2"});
  EXPECT_EQ(Select(b, "SELECT NAZIV FROM ARTIKLI ORDER BY ID"),
            (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(Select(b, "SELECT COUNT(*) FROM KUPCI"), std::vector<std::string>{"0"});
  EXPECT_EQ(Select(c, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"120"});
  EXPECT_EQ(Select(c, "SELECT CAST(SUM(CENA) * 100 AS INTEGER) FROM ARTIKLI"),
            std::vector<std::string>{"907500"});
  EXPECT_EQ(Select(c, "SELECT IME FROM KUPCI"), std::vector<std::string>{"kupec 1"});
  // The evil name reached no server, and the database it names is still there.
  EXPECT_TRUE(Exists(a));

  // The status table holds the last company's tables, all ticked, with what the source holds
  // beside what arrived, so that a table that did not arrive shows short.
  std::vector<std::vector<Variant>> statusRows;
  for (const auto& row : transfertest::Records(status))
    statusRows.push_back({row[0], row[1], row[3], row[4]});
  EXPECT_EQ(statusRows,
            (std::vector<std::vector<Variant>>{{Str("ARTIKLI"), Str("T"), Int(120), Int(120)},
                                               {Str("KUPCI"), Str("T"), Int(1), Int(1)}}));

  const auto& log = errorLog.Lines();
  ASSERT_EQ(log.size(), 1u) << testing::PrintToString(log);
  EXPECT_EQ(log[0], " <-Kreiranje SQL DB->  <-Server-> " + server + " <-Database-> " + evil +
                        " <-Napaka-> Invalid database name '" + evil + "'");
  EXPECT_TRUE(ui.unanswered.empty());
  EXPECT_TRUE(ui.answers.empty());
}

TEST_F(CompanyTransferTest, AnAbortStillCreatesEveryDatabaseAndStopsEachCompanyAtItsFirstCheck) {
  const std::string a = DatabaseName("a");
  const std::string b = DatabaseName("b");
  const std::string c = DatabaseName("c");
  const auto settings = CompanyTables({
      {"A", CompanyDirectory(a, Articles(120), 3)},
      {"B", CompanyDirectory(b, Articles(120), 3)},
      {"C", CompanyDirectory(c, Articles(20), 3)},
  });
  TCompanyTransfer run(objects, CompanyEnds(), {}, sourceCompanies, destCompanies, creation);
  Hook(run);
  // The operator presses the abort button while the first company's records are copied.
  bool abortRequested = false;
  Ui().processMessages = [&] { abortRequested = true; };
  run.Hooks.AbortRequested = [&] { return abortRequested; };
  ui.answers = {TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrYes};
  ASSERT_TRUE(run.Run(settings));

  for (const std::string& database : {a, b, c}) EXPECT_TRUE(Exists(database)) << database;
  // At most the first table, up to its 50th record; a shorter one whole.
  EXPECT_EQ(Select(a, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"50"});
  EXPECT_EQ(Select(b, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"50"});
  EXPECT_EQ(Select(c, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"20"});
  for (const std::string& database : {a, b, c})
    EXPECT_TRUE(
        Select(database, "SELECT tablename FROM pg_tables WHERE tablename = 'kupci'").empty())
        << database;
  EXPECT_EQ(CompanyRows().size(), 3u);
  // Each company's run says where the abort stopped it and what it had copied by then.
  const std::vector<std::string>& log = errorLog.Lines();
  ASSERT_EQ(log.size(), 3u) << testing::PrintToString(log);
  const char* copied[] = {"0 od 2, zapisov 50", "0 od 2, zapisov 50", "1 od 2, zapisov 20"};
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(log[i], std::string(" <-Tabela-> ARTIKLI <-Napaka-> Prenos prekinjen: prepisanih "
                                  "tabel ") +
                          copied[i])
        << i;
}

TEST_F(CompanyTransferTest, RefusedBeforeAnythingWhenTheKindsOrTheCompanyTablesDoNotServe) {
  const std::string a = DatabaseName("a");
  auto settings = CompanyTables({{"A", CompanyDirectory(a, Articles(1), 1)}});

  // An ODBC source, or a desktop destination: no company table says where the data goes.
  struct KindCase {
    TDatabaseKind source;
    TDatabaseKind dest;
  };
  for (const KindCase k : {KindCase{dkSqlServer, dkSqlServer}, KindCase{dkParadox, dkParadox},
                           KindCase{dkInterBase, dkParadox}, KindCase{dkSqlServer, dkInterBase}}) {
    ui.messages.clear();
    TTransferEnds ends = CompanyEnds();
    ends.SourceKind = k.source;
    ends.DestKind = k.dest;
    TCompanyTransfer run(objects, ends, {}, sourceCompanies, destCompanies, creation);
    Hook(run);
    EXPECT_FALSE(run.Run(settings));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kCompanyKindsRefused});
    EXPECT_FALSE(sourceCompanies.Active());
  }

  // Company tables that are missing, or of the other layout.
  const TCompanyTransferSettings broken[] = {
      {dir / "none.db", settings.DestCompanyFile, settings.ServerName, "", ""},
      {settings.SourceCompanyFile, settings.SourceCompanyFile, settings.ServerName, "", ""},
      {settings.DestCompanyFile, settings.DestCompanyFile, settings.ServerName, "", ""},
  };
  for (const auto& s : broken) {
    ui.messages.clear();
    TCompanyTransfer run(objects, CompanyEnds(), {}, sourceCompanies, destCompanies, creation);
    Hook(run);
    EXPECT_FALSE(run.Run(s));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kCompanyTablesNotOpen});
  }
  EXPECT_EQ(CompanyRows(), (std::vector<std::vector<std::string>>{{"Stara", "stari", "STARA"}}));
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(errorLog.Lines().empty());
}

TEST_F(CompanyTransferTest, AnInterBaseCompanyOpensWithTheConfiguredPassword) {
  const std::string a = DatabaseName("a");
  InterBaseDatabase(
      a, {"CREATE TABLE ARTIKLI (ID INTEGER, NAZIV VARCHAR(20))",
          "INSERT INTO ARTIKLI VALUES (1, 'prvi')", "INSERT INTO ARTIKLI VALUES (2, 'drugi')"});
  // An InterBase line names the database file; its extension is not part of the name.
  auto settings = CompanyTables({{"IB", "SERVER NAME=" + (dir / (a + ".fdb"))}});
  settings.InterBasePassword = "nastavljeno-geslo";
  TTransferEnds ends = CompanyEnds();
  ends.SourceKind = dkInterBase;
  // Whatever alias the list had chosen before plays no part.
  sourceDatabase.SetAliasName("IB_" + a);
  TCompanyTransfer run(objects, ends, {}, sourceCompanies, destCompanies, creation);
  Hook(run);
  std::vector<std::string> params;
  std::string driver;
  run.Hooks.OpenDesktopDatabase = [&](TDatabase& database, const std::string& name,
                                      TDatabaseKind kind, bool setAlias) {
    params = database.Params().Items();
    driver = database.DriverName();
    EXPECT_TRUE(database.AliasName().empty());
    EXPECT_FALSE(setAlias);
    return OpenDesktopDatabase(database, name, kind, setAlias, settings.InterBasePassword);
  };
  ui.answers = {TModalResult::mrYes};
  ASSERT_TRUE(run.Run(settings));

  EXPECT_EQ(params, (std::vector<std::string>{"SERVER NAME=" + (dir / (a + ".fdb")),
                                              "USER NAME=SYSDBA", "PASSWORD=nastavljeno-geslo"}));
  EXPECT_EQ(driver, kInterBaseDriver);
  EXPECT_EQ(Select(a, "SELECT NAZIV FROM ARTIKLI ORDER BY ID"),
            (std::vector<std::string>{"prvi", "drugi"}));
  EXPECT_TRUE(errorLog.Lines().empty()) << testing::PrintToString(errorLog.Lines());
}

TEST_F(CompanyTransferTest, AShareTakesEveryNthCompanyUnderTheNameARunOfAllGivesIt) {
  const std::string a = DatabaseName("a");
  const std::string c = DatabaseName("c");
  // B's directory has A's name: a run of all names B's database after its parent folder too,
  // and so must the share that takes B alone, or the two shares would meet in one database.
  const auto other = dir.Path() / "drugje";
  std::filesystem::create_directories(other / a);
  MakeTable(other / a, "ARTIKLI", {{"ID", ftInteger, 0}}, {{Int(7)}});
  const std::string b = "drugje" + a;
  DroppedAtTheEnd(b);
  const auto settings = CompanyTables({
      {"A", CompanyDirectory(a, Articles(2), 1)},
      {"B", "PATH=" + (other / a).string()},
      {"C", CompanyDirectory(c, Articles(3), 1)},
  });
  const std::string server = settings.ServerName;

  {
    TCompanyTransfer run(objects, CompanyEnds(), {}, sourceCompanies, destCompanies, creation);
    Hook(run);
    run.Shard = {2, 2};
    ui.answers = {TModalResult::mrYes};
    ASSERT_TRUE(run.Run(settings));
  }
  EXPECT_EQ(CompanyRows(), (std::vector<std::vector<std::string>>{{"B", server, b}}));
  EXPECT_EQ(Select(b, "SELECT ID FROM ARTIKLI"), std::vector<std::string>{"7"});
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(c));

  // The other share, with its own destination company table, takes the rest.
  TCompanyTransferSettings first = settings;
  first.DestCompanyFile = dir / "sqlPodjetje1.db";
  {
    TTable table;
    ASSERT_TRUE(CreateCompanyTable(table, first.DestCompanyFile, dkSqlServer));
  }
  {
    TCompanyTransfer run(objects, CompanyEnds(), {}, sourceCompanies, destCompanies, creation);
    Hook(run);
    run.Shard = {1, 2};
    run.RecordArrival = true;
    ui.answers = {TModalResult::mrYes, TModalResult::mrYes};
    ASSERT_TRUE(run.Run(first));
  }
  EXPECT_EQ(Select(a, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"2"});
  EXPECT_EQ(Select(c, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"3"});
  sourceCompanies.Close();
  destCompanies.Close();
  TTable rows;
  rows.SetTableName(first.DestCompanyFile);
  rows.Open();
  std::vector<std::string> names;
  for (const auto& row : transfertest::Records(rows)) names.push_back(row[2].ToString());
  EXPECT_EQ(names, (std::vector<std::string>{a, c}));
  EXPECT_TRUE(errorLog.Lines().empty()) << testing::PrintToString(errorLog.Lines());
}

TEST_F(CompanyTransferTest, AResumedRunSkipsTheCompaniesThatArrivedAndRedoesTheOthers) {
  const std::string a = DatabaseName("a");
  const std::string b = DatabaseName("b");
  // B's articles cannot be read the first time (a damaged table file), so B does not arrive
  // whole; every destination refuses that alike, whatever types it gives the columns.
  const std::string bSetting =
      CompanyDirectory(b, {{Int(1), Str("b1"), Money(2.5)}, {Int(2), Str("b2"), Money(3.5)}}, 1);
  const auto bArticles = dir.Path() / "podjetja" / b / "ARTIKLI.DB";
  const auto bArticlesKept = dir.Path() / "ARTIKLI.kept";
  std::filesystem::copy_file(bArticles, bArticlesKept);
  std::filesystem::resize_file(bArticles, 16);
  const auto settings =
      CompanyTables({{"A", CompanyDirectory(a, Articles(3), 2)}, {"B", bSetting}});
  const std::string server = settings.ServerName;

  {
    TCompanyTransfer run(objects, CompanyEnds(), {}, sourceCompanies, destCompanies, creation);
    Hook(run);
    run.RecordArrival = true;
    ui.answers = {TModalResult::mrYes, TModalResult::mrYes};
    ASSERT_TRUE(run.Run(settings));
  }
  // The table of an earlier version lacked the mark; the run made it anew with it.
  EXPECT_EQ(CompanyRows(),
            (std::vector<std::vector<std::string>>{{"A", server, a, "T"}, {"B", server, b, "N"}}));
  const std::size_t linesOfTheFirstRun = errorLog.Lines().size();
  ASSERT_EQ(linesOfTheFirstRun, 3u) << testing::PrintToString(errorLog.Lines());

  // A's database gets a record of its own: a company that is redone would lose it. B's
  // source is mended.
  {
    THdbc dbc;
    dbc.SetDriver("SQL Server");
    dbc.Attributes().Add("SERVER=" + server);
    dbc.Attributes().Add("DATABASE=" + a);
    dbc.SetUserName(FixtureValue("SELVANE_PG_USER"));
    dbc.SetPassword(FixtureValue("SELVANE_PG_PASSWORD"));
    dbc.Connect();
    {
      THstmt stmt;
      stmt.SetHdbc(&dbc);
      stmt.SetSQL("INSERT INTO ARTIKLI (ID, NAZIV) VALUES (99, 'pozneje')");
      stmt.Execute();
    }
    dbc.Disconnect();
  }
  std::filesystem::copy_file(bArticlesKept, bArticles,
                             std::filesystem::copy_options::overwrite_existing);

  std::vector<std::string> skipped;
  {
    TTransferOptions options;
    options.DropExisting = true;
    TCompanyTransfer run(objects, CompanyEnds(), options, sourceCompanies, destCompanies, creation);
    Hook(run);
    run.Resume = true;
    run.OnCompanySkipped = [&](const std::string& company) { skipped.push_back(company); };
    ui.answers = {TModalResult::mrYes};
    ASSERT_TRUE(run.Run(settings));
  }
  EXPECT_EQ(skipped, std::vector<std::string>{"A"});
  EXPECT_EQ(Select(a, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"4"});
  EXPECT_EQ(Select(b, "SELECT NAZIV FROM ARTIKLI ORDER BY ID"),
            (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(Select(b, "SELECT COUNT(*) FROM KUPCI"), std::vector<std::string>{"1"});
  EXPECT_EQ(CompanyRows(),
            (std::vector<std::vector<std::string>>{{"A", server, a, "T"}, {"B", server, b, "T"}}));
  // B's database was there already: no refused CREATE DATABASE, nothing logged at all.
  EXPECT_EQ(errorLog.Lines().size(), linesOfTheFirstRun)
      << testing::PrintToString(errorLog.Lines());
}

TEST(ConnectAttribute, ValuesThatCouldAddAttributesAreBraced) {
  EXPECT_EQ(ConnectAttribute("SERVER", "srv01"), "SERVER=srv01");
  EXPECT_EQ(ConnectAttribute("DATABASE", "FIRMA 1"), "DATABASE=FIRMA 1");
  EXPECT_EQ(ConnectAttribute("DATABASE", "x;UID=sa"), "DATABASE={x;UID=sa}");
  EXPECT_EQ(ConnectAttribute("DATABASE", "a}b;"), "DATABASE={a}}b;}");
  EXPECT_EQ(ConnectAttribute("SERVER", "{x"), "SERVER={{x}");
}

}  // namespace
}  // namespace selvane
