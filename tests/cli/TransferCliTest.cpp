// selvane-transfer run as a user runs it: real databases at both ends, the exit status, the
// printed status table and the error-log file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "cli/CliTestSupport.h"
#include "cli/ItemTables.h"
#include "core/DateTime.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "desktop/firebird/Connection.h"
#include "desktop/firebird/Statement.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "support/Aliases.h"
#include "support/RealDrivers.h"
#include "support/Scratch.h"

using namespace selvane;
using clitest::Outcome;

namespace {

const std::string kProgram = SELVANE_BUILD_DIR "/tools/selvane-transfer/selvane-transfer";

// A line of the printed status table.
bool HasStatusLine(const std::string& out, const std::string& table, const std::string& rest) {
  return std::regex_search(out, std::regex("(^|\n)" + table + " +" + rest + "\n"));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The first column of the first row of `sql` on a connection.
std::string OdbcValue(THdbc& dbc, const std::string& sql) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  stmt.SetSQL(sql);
  stmt.Execute();
  EXPECT_TRUE(stmt.FetchNext()) << sql;
  std::string value = stmt.ColString(1);
  stmt.Close();
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

std::string DesktopValue(const std::string& database, const std::string& sql) {
  TQuery query;
  query.SetDatabaseName(database);
  query.SQL().Add(sql);
  query.Open();
  std::string value = query.Fields(0).AsString();
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

// The source every route starts from: a Paradox directory (alias PX) with two tables, one
// whose records all fit anywhere and one holding a record with a negative quantity, which a
// destination table with a CHECK refuses.
class TransferCli : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::KeepFirebirdLocksInBuildFolder();
    const auto paradox = scratch.Path() / "paradox";
    std::filesystem::create_directories(paradox);
    MakeTable(paradox, good, {{1, "Čebula", 10}, {2, "Šipek", 0}, {3, "Žafran", 7}});
    MakeTable(paradox, refused, {{1, "Ena", 1}, {2, "Minus", -1}, {3, "Tri", 3}});
    aliasText = "[PX]\nDRIVER=STANDARD\nPATH=" + paradox.string() + "\nDEFAULT DRIVER=PARADOX\n";
    aliases = std::make_unique<testsupport::ScopedAliases>(scratch.Path(), aliasText);
  }

  using Row = clitest::ItemRow;
  static void MakeTable(const std::filesystem::path& dir, const std::string& name,
                        const std::vector<Row>& rows) {
    clitest::MakeItemTable(dir, name, rows);
  }

  // An InterBase database with alias IB, holding the refusing table already.
  void MakeInterBaseDestination() {
    const std::string path = scratch / "dest.fdb";
    auto attachment = firebird::Attachment::Create({path, "SYSDBA", ""}, {"UTF8", false});
    firebird::Transaction tx(attachment, firebird::TxMode::ReadWrite);
    firebird::Statement(attachment, tx,
                        "CREATE TABLE \"" + refused +
                            "\" (\"Sifra\" INTEGER, \"Naziv\" CHAR(30), \"Kolicina\" INTEGER "
                            "CHECK (\"Kolicina\" >= 0))")
        .Execute(tx);
    tx.Commit();
    attachment.Detach();
    aliasText += "[IB]\nDRIVER=INTRBASE\nSERVER NAME=" + path + "\n";
    aliases.reset();
    aliases = std::make_unique<testsupport::ScopedAliases>(scratch.Path(), aliasText);
  }

  void ConnectPostgres(THdbc& dbc) {
    test::FindRealDriver("PostgreSQL").UseDataSource(dbc), dbc.Connect();
  }

  // PostgreSQL through the data source registered under the "SQL Server" driver, holding the
  // refusing table already; its names are plain, so they arrive folded to lower case.
  void MakePostgresDestination() {
    THdbc dbc;
    ConnectPostgres(dbc);
    THstmt stmt;
    stmt.SetHdbc(&dbc);
    for (const std::string& table : {good, refused}) {
      stmt.SetSQL("DROP TABLE IF EXISTS " + Lower(table));
      stmt.Execute();
      stmt.Close();
    }
    stmt.SetSQL("CREATE TABLE " + Lower(refused) +
                " (sifra INTEGER, naziv CHAR(30), kolicina INTEGER CHECK (kolicina >= 0))");
    stmt.Execute();
    stmt.Close();
  }

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  Outcome Transfer(std::vector<std::string> args) {
    args.insert(args.begin(), kProgram);
    args.push_back("--error-log");
    args.push_back(errorLog.string());
    return clitest::Run(args, scratch.Path() / "run",
                        {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()},
                         {"SELVANE_TEST_PG_PASSWORD", test::FixtureValue("SELVANE_PG_PASSWORD")}});
  }

  std::vector<std::string> PostgresLogin() {
    return {"--to-user", test::FixtureValue("SELVANE_PG_USER"), "--to-password-env",
            "SELVANE_TEST_PG_PASSWORD"};
  }

  testsupport::ScratchDir scratch{"cli-transfer"};
  const std::string tag = std::to_string(getpid());
  const std::string good = "Izdelki_" + tag;
  const std::string refused = "Zavrnjeni_" + tag;
  std::string aliasText;
  std::unique_ptr<testsupport::ScopedAliases> aliases;
  std::filesystem::path errorLog = scratch.Path() / "napake.log";
};

}  // namespace

// Route 0: Paradox to InterBase.
TEST_F(TransferCli, DesktopToDesktopCopiesAndReportsARefusedRecord) {
  MakeInterBaseDestination();
  const Outcome copied = Transfer({"--from", "paradox:PX", "--to", "interbase:IB", "--table", good,
                                   "--drop", "--progress", "lines"});
  ASSERT_EQ(copied.status, 0) << clitest::Describe(copied);
  EXPECT_TRUE(HasStatusLine(copied.out, good, "3 +3")) << copied.out;
  EXPECT_TRUE(HasStatusLine(copied.out, refused, "3 +-")) << copied.out;
  EXPECT_NE(copied.out.find("[1/1] " + good + ": 3 of 3 records copied"), std::string::npos)
      << copied.out;
  EXPECT_EQ(copied.out.rfind("Copying paradox:PX -> interbase:IB\n[1/1] ", 0), 0u) << copied.out;
  EXPECT_FALSE(std::filesystem::exists(errorLog));
  EXPECT_EQ(DesktopValue("IB", "SELECT COUNT(*) FROM \"" + good + "\""), "3");
  EXPECT_EQ(DesktopValue("IB", "SELECT \"Naziv\" FROM \"" + good + "\" WHERE \"Sifra\" = 3"),
            "Žafran");

  // The table exists, so its CREATE fails; with --append the records still go, and the
  // destination's CHECK refuses one of them.
  const Outcome appended =
      Transfer({"--from", "paradox:PX", "--to", "interbase:IB", "--table", refused, "--append"});
  EXPECT_EQ(appended.status, 1) << clitest::Describe(appended);
  EXPECT_TRUE(HasStatusLine(appended.out, refused, "3 +2  short")) << appended.out;
  // Each entry is one line of the file, though the engine's message has line breaks. The
  // refused CREATE is a warning when appending.
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 2u) << clitest::ReadFile(errorLog);
  EXPECT_EQ(lines[0].rfind(" <-Tabela-> " + refused + " <-Opozorilo-> '", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(" <-Tabela-> " + refused + " <-Napaka-> ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" <-Zapis-> 2;Minus;-1"), std::string::npos) << lines[1];
  EXPECT_NE(appended.out.find("Error log: 2 lines (1 warning) appended to " + errorLog.string()),
            std::string::npos)
      << appended.out;
  EXPECT_EQ(DesktopValue("IB", "SELECT COUNT(*) FROM \"" + refused + "\""), "2");
}

// Route 2: Paradox to SQL Server (PostgreSQL under the driver name "SQL Server").
TEST_F(TransferCli, DesktopToOdbcCopiesAndReportsARefusedRecord) {
  MakePostgresDestination();
  std::vector<std::string> args = {"--from",  "paradox:PX", "--to", "sqlserver:selvane_mssql",
                                   "--table", good};
  for (const std::string& a : PostgresLogin()) args.push_back(a);
  const Outcome copied = Transfer(args);
  ASSERT_EQ(copied.status, 0) << clitest::Describe(copied);
  EXPECT_TRUE(HasStatusLine(copied.out, good, "3 +3")) << copied.out;
  // The data source is registered under "SQL Server" but reaches PostgreSQL, and the run says
  // which dialect it writes before the first table.
  EXPECT_EQ(copied.out.rfind("Copying paradox:PX -> sqlserver:selvane_mssql (dialect PostgreSQL)\n"
                             "[1/1] ",
                             0),
            0u)
      << copied.out;
  EXPECT_FALSE(std::filesystem::exists(errorLog));

  args[5] = refused;
  args.push_back("--append");
  const Outcome appended = Transfer(args);
  EXPECT_EQ(appended.status, 1) << clitest::Describe(appended);
  EXPECT_TRUE(HasStatusLine(appended.out, refused, "3 +2  short")) << appended.out;
  // The refused CREATE of the existing table is logged on an ODBC destination, then the
  // refused record.
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 2u) << clitest::ReadFile(errorLog);
  EXPECT_EQ(lines[0].rfind(" <-Tabela-> " + refused + " <-Opozorilo-> '", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(" <-Tabela-> " + refused + " <-Napaka-> ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" <-Zapis-> 2;Minus;-1"), std::string::npos) << lines[1];

  THdbc dbc;
  ConnectPostgres(dbc);
  EXPECT_EQ(OdbcValue(dbc, "SELECT COUNT(*) FROM " + Lower(good)), "3");
  EXPECT_EQ(OdbcValue(dbc, "SELECT naziv FROM " + Lower(good) + " WHERE sifra = 1"), "Čebula");
  EXPECT_EQ(OdbcValue(dbc, "SELECT COUNT(*) FROM " + Lower(refused)), "2");
}

TEST_F(TransferCli, AnEndThatCannotBeOpenedFailsWithoutShowingItsPassword) {
  const std::string secret = "Napacno-Geslo-" + tag;
  const Outcome outcome = clitest::Run(
      {kProgram, "--from", "paradox:PX", "--to", "sqlserver:selvane_mssql", "--to-user", "selvane",
       "--to-password-env", "WRONG", "--error-log", errorLog.string()},
      scratch.Path() / "run",
      {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()}, {"WRONG", secret}});
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_NE(outcome.err.find("Prijava v banko podatkov ni bila uspešna!"), std::string::npos)
      << outcome.err;
  EXPECT_TRUE(HasStatusLine(outcome.out, good, "3 +0  short")) << outcome.out;
  // No connection, no dialect: the run's line is still there.
  EXPECT_EQ(outcome.out.rfind("Copying paradox:PX -> sqlserver:selvane_mssql\n", 0), 0u)
      << outcome.out;
  EXPECT_EQ(outcome.out.find(secret), std::string::npos);
  EXPECT_EQ(outcome.err.find(secret), std::string::npos);
}

TEST_F(TransferCli, BadArgumentsExitWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--from", "paradox:PX"}, "--to is missing"},
      {{"--from", "paradox:PX", "--to", "nowhere"}, "--to nowhere: expected KIND:NAME"},
      {{"--from", "paradox:PX", "--to", "interbase:IB", "--to-password-env",
        "SELVANE_TEST_UNSET_VARIABLE"},
       "--to-password-env: the variable SELVANE_TEST_UNSET_VARIABLE is not set"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Outcome outcome = clitest::Run(argv, scratch.Path() / "run");
    EXPECT_EQ(outcome.status, 2) << clitest::Describe(outcome);
    EXPECT_NE(outcome.err.find("selvane-transfer: " + c.message), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
  const Outcome help = clitest::Run({kProgram, "--help"}, scratch.Path() / "run");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Example"), std::string::npos) << help.out;
}

TEST_F(TransferCli, ANamedTableTheSourceLacksStopsBeforeAnythingIsCopied) {
  MakeInterBaseDestination();
  const Outcome outcome = Transfer(
      {"--from", "paradox:PX", "--to", "interbase:IB", "--table", good, "--table", "Ni_je"});
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_NE(outcome.err.find("the source has no table Ni_je"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out.find("Copying"), std::string::npos) << outcome.out;
}

// Company mode against a server that takes no new database: every company gets its row in the
// destination company table and one error-log line, and is skipped.
TEST_F(TransferCli, CompaniesWhoseDatabasesCannotBeCreatedAreListedLoggedAndSkipped) {
  const auto companies = scratch.Path() / "companies";
  std::filesystem::create_directories(companies / "FIRMA1");
  std::filesystem::create_directories(companies / "sub" / "FIRMA1");
  TTable table;
  table.SetTableName((companies / "Podjetje.db").string());
  table.FieldDefs().Add("Podjetje", ftString, 30);
  table.FieldDefs().Add("Database", ftString, 255);
  table.CreateTable();
  table.Open();
  for (const auto& [name, path] :
       {std::pair<std::string, std::filesystem::path>{"Prvo podjetje", companies / "FIRMA1"},
        {"Drugo podjetje", companies / "sub" / "FIRMA1"}}) {
    table.Append();
    table.FieldByName("Podjetje").SetAsString(name);
    table.FieldByName("Database").SetAsString("PATH=" + path.string());
    table.Post();
  }
  table.Close();
  table.FieldDefs().Clear();
  table.SetTableName((companies / "sqlPodjetje.db").string());
  table.FieldDefs().Add("Podjetje", ftString, 30);
  table.FieldDefs().Add("ServerName", ftString, 30);
  table.FieldDefs().Add("DatabaseName", ftString, 30);
  table.CreateTable();
  table.Open();
  table.Append();
  table.FieldByName("Podjetje").SetAsString("Staro");
  table.Post();
  table.Close();

  // Nothing listens on the port the driver takes when the server names none.
  const Outcome outcome =
      Transfer({"--from", "paradox:PX", "--to", "sqlserver:selvane_mssql", "--companies",
                (companies / "Podjetje.db").string(), (companies / "sqlPodjetje.db").string(),
                "--server", "127.0.0.1:1"});
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_NE(outcome.out.find("  Prvo podjetje: database FIRMA1, not created, skipped\n"),
            std::string::npos)
      << outcome.out;
  // The second FIRMA1 takes its parent's name in front.
  EXPECT_NE(outcome.out.find("  Drugo podjetje: database subFIRMA1, not created, skipped\n"),
            std::string::npos)
      << outcome.out;
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 2u) << clitest::ReadFile(errorLog);
  EXPECT_EQ(lines[0].rfind(" <-Kreiranje SQL DB->  <-Server-> 127.0.0.1:1 <-Database-> FIRMA1", 0),
            0u)
      << lines[0];

  table.Open();
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next())
    rows.push_back(table.FieldByName("Podjetje").AsString() + "|" +
                   table.FieldByName("ServerName").AsString() + "|" +
                   table.FieldByName("DatabaseName").AsString());
  table.Close();
  // The old row is gone; the tables here have no key, so rows stay in the order written.
  EXPECT_EQ(rows, (std::vector<std::string>{"Prvo podjetje|127.0.0.1:1|FIRMA1",
                                            "Drugo podjetje|127.0.0.1:1|subFIRMA1"}));
}

namespace {

// Statements on a connection, one after the other.
void Execute(THdbc& dbc, const std::vector<std::string>& statements) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  for (const std::string& sql : statements) {
    stmt.SetSQL(sql);
    stmt.Execute();
    stmt.Close();
  }
}

const char* const kSourceRows =
    "(1, 'Čebula', 10), (2, 'Šipek', 0), (3, 'Žafran', 7), (4, 'Minus', -1)";

}  // namespace

// A company whose folder holds a table that cannot be read (its blob file is missing): the
// table has its error line, the status shows what the source holds and that none of it
// arrived, the other table arrives, and the run exits 1.
TEST_F(TransferCli, ACompanyTableThatCannotBeReadIsLoggedShownShortAndFailsTheRun) {
  const auto companies = scratch.Path() / "companies";
  const std::string folder = "firma" + tag;
  const auto company = companies / folder;
  std::filesystem::create_directories(company);
  const std::string notes = "Opombe_" + tag;
  {
    TTable table;
    table.SetDatabaseName(company.string());
    table.SetTableName(notes);
    table.FieldDefs().Add("Sifra", ftInteger);
    table.FieldDefs().Add("Opomba", ftMemo, 10);
    table.CreateTable();
    table.Open();
    for (int i = 1; i <= 28; ++i) {
      table.Append();
      table.FieldByName("Sifra").SetAsInteger(i);
      table.FieldByName("Opomba").SetAsString("Opomba, daljša od tistega, kar hrani zapis: " +
                                              std::to_string(i));
      table.Post();
    }
    table.Close();
  }
  ASSERT_TRUE(std::filesystem::remove(company / (notes + ".MB")));
  MakeTable(company, good, {{1, "Čebula", 10}, {2, "Šipek", 0}});
  TTable table;
  table.SetTableName((companies / "Podjetje.db").string());
  table.FieldDefs().Add("Podjetje", ftString, 30);
  table.FieldDefs().Add("Database", ftString, 255);
  table.CreateTable();
  table.Open();
  table.Append();
  table.FieldByName("Podjetje").SetAsString("Prvo podjetje");
  table.FieldByName("Database").SetAsString("PATH=" + company.string());
  table.Post();
  table.Close();
  table.FieldDefs().Clear();
  table.SetTableName((companies / "sqlPodjetje.db").string());
  table.FieldDefs().Add("Podjetje", ftString, 30);
  table.FieldDefs().Add("ServerName", ftString, 30);
  table.FieldDefs().Add("DatabaseName", ftString, 30);
  table.CreateTable();

  THdbc admin;
  ConnectPostgres(admin);
  Execute(admin, {"DROP DATABASE IF EXISTS " + folder});
  std::vector<std::string> args = {"--from",
                                   "paradox:PX",
                                   "--to",
                                   "sqlserver:selvane_mssql",
                                   "--companies",
                                   (companies / "Podjetje.db").string(),
                                   (companies / "sqlPodjetje.db").string(),
                                   "--server",
                                   test::FixtureValue("SELVANE_PG_HOST")};
  for (const std::string& a : PostgresLogin()) args.push_back(a);
  args.insert(args.begin(), kProgram);
  args.push_back("--error-log");
  args.push_back(errorLog.string());
  // The company rows name the server only; the driver finds the fixture's port here.
  const Outcome outcome =
      clitest::Run(args, scratch.Path() / "run",
                   {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()},
                    {"SELVANE_TEST_PG_PASSWORD", test::FixtureValue("SELVANE_PG_PASSWORD")},
                    {"PGPORT", test::FixtureValue("SELVANE_PG_PORT")}});

  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_TRUE(HasStatusLine(outcome.out, notes, "28 +0  short")) << outcome.out;
  EXPECT_TRUE(HasStatusLine(outcome.out, good, "2 +2")) << outcome.out;
  EXPECT_EQ(outcome.out.find("Every ticked table and record arrived"), std::string::npos)
      << outcome.out;
  // The company's lines stand between its name and the separator.
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 3u) << clitest::ReadFile(errorLog);
  EXPECT_EQ(lines[0], "Podjetje: Prvo podjetje");
  EXPECT_EQ(lines[1].rfind(" <-Tabela-> " + notes + " <-Napaka-> ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(notes + ".MB, which is missing"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "------");
  {
    THdbc dbc;
    dbc.SetDriver("PostgreSQL ANSI");
    for (const std::string& line :
         {std::string("SERVER=127.0.0.1"), "PORT=" + test::FixtureValue("SELVANE_PG_PORT"),
          "DATABASE=" + folder})
      dbc.Attributes().Add(line);
    dbc.SetUserName(test::FixtureValue("SELVANE_PG_USER"));
    dbc.SetPassword(test::FixtureValue("SELVANE_PG_PASSWORD"));
    dbc.Connect();
    EXPECT_EQ(OdbcValue(dbc, "SELECT COUNT(*) FROM " + Lower(good)), "2");
  }
  Execute(admin, {"DROP DATABASE IF EXISTS " + folder});
}

// Route 1: an ODBC source (a PostgreSQL database of this test, by connection string) into
// InterBase, whose table refuses the negative quantity.
TEST_F(TransferCli, OdbcToDesktopCopiesAndReportsARefusedRecord) {
  const std::string database = Lower("cli_" + tag);
  THdbc admin;
  ConnectPostgres(admin);
  Execute(admin, {"DROP DATABASE IF EXISTS " + database, "CREATE DATABASE " + database});
  const std::string table = Lower(refused);
  {
    THdbc dbc;
    dbc.SetDriver("PostgreSQL ANSI");
    for (const std::string& line :
         {std::string("SERVER=127.0.0.1"), "PORT=" + test::FixtureValue("SELVANE_PG_PORT"),
          "DATABASE=" + database})
      dbc.Attributes().Add(line);
    dbc.SetUserName(test::FixtureValue("SELVANE_PG_USER"));
    dbc.SetPassword(test::FixtureValue("SELVANE_PG_PASSWORD"));
    dbc.Connect();
    Execute(dbc, {"CREATE TABLE " + table + " (sifra INTEGER, naziv VARCHAR(30), kolicina INTEGER)",
                  "INSERT INTO " + table + " VALUES " + kSourceRows});
  }
  const std::string path = scratch / "dest.fdb";
  {
    auto attachment = firebird::Attachment::Create({path, "SYSDBA", ""}, {"UTF8", false});
    firebird::Transaction tx(attachment, firebird::TxMode::ReadWrite);
    firebird::Statement(attachment, tx,
                        "CREATE TABLE \"" + table +
                            "\" (\"sifra\" INTEGER, \"naziv\" VARCHAR(30), \"kolicina\" INTEGER "
                            "CHECK (\"kolicina\" >= 0))")
        .Execute(tx);
    tx.Commit();
    attachment.Detach();
  }
  aliasText += "[IB]\nDRIVER=INTRBASE\nSERVER NAME=" + path + "\n";
  aliases.reset();
  aliases = std::make_unique<testsupport::ScopedAliases>(scratch.Path(), aliasText);

  const Outcome outcome = Transfer(
      {"--from",
       "sqlserver:DRIVER=PostgreSQL ANSI;SERVER=127.0.0.1;PORT=" +
           test::FixtureValue("SELVANE_PG_PORT") + ";DATABASE=" + database +
           ";UID=" + test::FixtureValue("SELVANE_PG_USER"),
       "--from-password-env", "SELVANE_TEST_PG_PASSWORD", "--to", "interbase:IB", "--append"});
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_TRUE(HasStatusLine(outcome.out, table, "4 +3  short")) << outcome.out;
  // The existing table's refused CREATE is a warning when appending; then the refused record.
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 2u) << clitest::ReadFile(errorLog);
  EXPECT_NE(lines[0].find(" <-Opozorilo-> '"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" <-Zapis-> 4;Minus;-1"), std::string::npos) << lines[1];
  EXPECT_EQ(DesktopValue("IB", "SELECT COUNT(*) FROM \"" + table + "\""), "3");
  EXPECT_EQ(DesktopValue("IB", "SELECT \"naziv\" FROM \"" + table + "\" WHERE \"sifra\" = 2"),
            "Šipek");
  Execute(admin, {"DROP DATABASE " + database});
}

// Route 3: SQLite (a file of this test, by connection string) into PostgreSQL under the
// "SQL Server" driver, whose table refuses the negative quantity.
TEST_F(TransferCli, OdbcToOdbcCopiesAndReportsARefusedRecord) {
  const std::string file = scratch / "source.sqlite";
  {
    THdbc dbc;
    test::FixtureSettings();
    dbc.SetDriver("SQLite3");
    dbc.Attributes().Add("Database=" + file);
    dbc.Connect();
    Execute(dbc,
            {"CREATE TABLE " + good + " (Sifra INTEGER, Naziv VARCHAR(30), Kolicina INTEGER)",
             "INSERT INTO " + good + " VALUES (1, 'Čebula', 10), (2, 'Šipek', 0)",
             "CREATE TABLE " + refused + " (Sifra INTEGER, Naziv VARCHAR(30), Kolicina INTEGER)",
             "INSERT INTO " + refused + " VALUES " + kSourceRows});
  }
  MakePostgresDestination();
  std::vector<std::string> args = {"--from", "sqlserver:DRIVER=SQLite3;Database=" + file, "--to",
                                   "sqlserver:selvane_mssql", "--append"};
  for (const std::string& a : PostgresLogin()) args.push_back(a);
  const Outcome outcome = Transfer(args);
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_TRUE(HasStatusLine(outcome.out, good, "2 +2")) << outcome.out;
  EXPECT_TRUE(HasStatusLine(outcome.out, refused, "4 +3  short")) << outcome.out;
  // The existing table's CREATE, then the refused record.
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 2u) << clitest::ReadFile(errorLog);
  EXPECT_NE(lines[1].find(" <-Zapis-> 4;Minus;-1"), std::string::npos) << lines[1];

  THdbc dbc;
  ConnectPostgres(dbc);
  EXPECT_EQ(OdbcValue(dbc, "SELECT COUNT(*) FROM " + Lower(good)), "2");
  EXPECT_EQ(OdbcValue(dbc, "SELECT naziv FROM " + Lower(good) + " WHERE sifra = 1"), "Čebula");
  EXPECT_EQ(OdbcValue(dbc, "SELECT COUNT(*) FROM " + Lower(refused)), "3");
}

namespace {

// A Paradox destination (alias PXD) in its own folder.
std::filesystem::path AddParadoxDestination(const testsupport::ScratchDir& scratch,
                                            std::string& aliasText,
                                            std::unique_ptr<testsupport::ScopedAliases>& aliases) {
  const auto dest = scratch.Path() / "dest";
  std::filesystem::create_directories(dest);
  aliasText += "[PXD]\nDRIVER=STANDARD\nPATH=" + dest.string() + "\nDEFAULT DRIVER=PARADOX\n";
  aliases.reset();
  aliases = std::make_unique<testsupport::ScopedAliases>(scratch.Path(), aliasText);
  return dest;
}

}  // namespace

// A full disk under a Paradox destination (here: a file size limit, as a full disk refuses
// writes the same way): one line naming the table and the cause, exit 1, no crash, the table
// as last committed, and a count that says what it holds.
TEST_F(TransferCli, AFullDiskUnderAParadoxDestinationEndsTheTableWithOneLine) {
  const std::string big = "Veliki_" + tag;
  {
    TTable table;
    table.SetDatabaseName((scratch.Path() / "paradox").string());
    table.SetTableName(big);
    table.FieldDefs().Add("Sifra", ftInteger);
    table.FieldDefs().Add("Naziv", ftString, 60);
    table.CreateTable();
    table.Open();
    for (int i = 1; i <= 20000; ++i) {
      table.Append();
      table.FieldByName("Sifra").SetAsInteger(i);
      table.FieldByName("Naziv").SetAsString("Zapis številka " + std::to_string(i));
      table.Post();
    }
    table.Close();
  }
  AddParadoxDestination(scratch, aliasText, aliases);
  // 512 KB per file: the small tables fit, the large one does not.
  std::vector<std::string> args = {"/bin/bash",
                                   "-c",
                                   "trap '' XFSZ; ulimit -f 512; exec \"$@\"",
                                   "bash",
                                   kProgram,
                                   "--from",
                                   "paradox:PX",
                                   "--to",
                                   "paradox:PXD",
                                   "--error-log",
                                   errorLog.string()};
  const Outcome outcome =
      clitest::Run(args, scratch.Path() / "run",
                   {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()}});
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 1u) << clitest::ReadFile(errorLog);
  EXPECT_EQ(lines[0].rfind(" <-Tabela-> " + big + " <-Napaka-> '", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("write failed (File too large)"), std::string::npos) << lines[0];
  // The small tables arrived.
  EXPECT_TRUE(HasStatusLine(outcome.out, good, "3 +3")) << outcome.out;
  EXPECT_TRUE(HasStatusLine(outcome.out, big, "20,000 +0  short")) << outcome.out;
  EXPECT_EQ(DesktopValue("PXD", "SELECT COUNT(*) FROM \"" + big + "\""), "0");
}

// Warnings say that everything arrived, not exactly as the source holds it: the run exits 0
// and says so.
TEST_F(TransferCli, WarningsAreMarkedAndDoNotFailTheRun) {
  const std::string dates = "Datumi_" + tag;
  {
    TTable table;
    table.SetDatabaseName((scratch.Path() / "paradox").string());
    table.SetTableName(dates);
    table.FieldDefs().Add("Sifra", ftInteger);
    table.FieldDefs().Add("Datum", ftDate);
    table.CreateTable();
    table.Open();
    const int years[] = {1819, 99, 1999};
    for (int i = 0; i < 3; ++i) {
      table.Append();
      table.FieldByName("Sifra").SetAsInteger(i + 1);
      table.FieldByName("Datum").SetAsDateTime(EncodeDate(years[i], 12, 14));
      table.Post();
    }
    table.Close();
  }
  AddParadoxDestination(scratch, aliasText, aliases);
  const Outcome outcome =
      Transfer({"--from", "paradox:PX", "--to", "paradox:PXD", "--table", dates});
  EXPECT_EQ(outcome.status, 0) << clitest::Describe(outcome);
  const auto lines = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(lines.size(), 1u) << clitest::ReadFile(errorLog);
  EXPECT_EQ(lines[0], " <-Tabela-> " + dates +
                          " <-Opozorilo-> 1 datumov z dvomestno letnico postavljenih v leta "
                          "1900-1999 (prvi v zapisu 2, polje Datum: 0099-12-14 postane "
                          "1999-12-14)");
  EXPECT_NE(outcome.out.find("Error log: 1 line (1 warning) appended to"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("Every ticked table and record arrived; see the warnings"),
            std::string::npos)
      << outcome.out;
  TTable copy;
  copy.SetDatabaseName((scratch.Path() / "dest").string());
  copy.SetTableName(dates);
  copy.Open();
  std::vector<int> years;
  for (; !copy.Eof(); copy.Next())
    years.push_back(DecodeDate(copy.FieldByName("Datum").AsDateTime()).year);
  copy.Close();
  EXPECT_EQ(years, (std::vector<int>{1819, 1999, 1999}));
}

namespace {

// What of a run's output --jobs may change, taken out: the order in which tables (companies)
// are told, each progress line's number in the run, and the run's records and rate so far.
struct TComparableRun {
  int status = -1;
  // Progress lines without their number and run totals, and whole company blocks, sorted.
  std::vector<std::string> told;
  // Everything else, in order: the header, the status table, the lists and the summary.
  std::string rest;
  std::vector<std::string> log;
  std::vector<std::string> messages;
};

std::string WithoutRunTotals(const std::string& line) {
  static const std::regex progress(R"(^\[\d+/\d+\] (.*records copied); run: .*$)");
  std::smatch m;
  return std::regex_match(line, m, progress) ? m[1].str() : line;
}

TComparableRun Comparable(const Outcome& outcome, const std::filesystem::path& errorLog) {
  TComparableRun run;
  run.status = outcome.status;
  std::string block;
  bool inCompany = false;
  for (const std::string& line : Lines(outcome.out)) {
    // A company's block runs from its "Company" line to the blank line before the next one.
    if (line.starts_with("Company ")) inCompany = true;
    if (inCompany && (line.empty() || line.starts_with("Companies ("))) {
      run.told.push_back(block);
      block.clear();
      inCompany = line.starts_with("Company ");
    }
    if (inCompany) {
      block += WithoutRunTotals(line) + "\n";
    } else if (WithoutRunTotals(line) != line) {
      run.told.push_back(WithoutRunTotals(line));
    } else {
      run.rest += line + "\n";
    }
  }
  if (!block.empty()) run.told.push_back(block);
  std::sort(run.told.begin(), run.told.end());
  run.log = Lines(clitest::ReadFile(errorLog));
  std::sort(run.log.begin(), run.log.end());
  for (const std::string& line : Lines(outcome.err))
    if (line.find("one after another") == std::string::npos) run.messages.push_back(line);
  std::sort(run.messages.begin(), run.messages.end());
  return run;
}

void ExpectSameRun(const TComparableRun& jobs, const TComparableRun& one, const std::string& what) {
  EXPECT_EQ(jobs.status, one.status) << what;
  EXPECT_EQ(jobs.told, one.told) << what;
  EXPECT_EQ(jobs.rest, one.rest) << what;
  EXPECT_EQ(jobs.log, one.log) << what;
  EXPECT_EQ(jobs.messages, one.messages) << what;
}

// Whether the lines holding `mark` follow one another in `lines`.
bool Together(const std::vector<std::string>& lines, const std::string& mark) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(mark) != std::string::npos) at.push_back(i);
  return !at.empty() && at.back() - at.front() + 1 == at.size();
}

}  // namespace

// --jobs 3 copies what one table at a time copies and says the same, but for the order in
// which the tables are told: into PostgreSQL (tables side by side), into SQLite (one writer
// at a time, so one table after another) and into Paradox. The source holds tables that
// arrive whole, one with a record the destination refuses, one whose year needs a warning and
// one that cannot be read at all; each copied table is read back.
TEST_F(TransferCli, JobsCopyWhatOneTableAtATimeCopiesAndSayTheSame) {
  const auto paradox = scratch.Path() / "paradox";
  const std::string third = "Tretja_" + tag;
  const std::string fourth = "Cetrta_" + tag;
  const std::string broken = "Pokvarjena_" + tag;
  std::vector<Row> many;
  for (int i = 1; i <= 500; ++i) many.push_back({i, "Zapis", i});
  MakeTable(paradox, third, many);
  MakeTable(paradox, fourth, {{1, "Ena", 1}});
  MakeTable(paradox, broken, {{1, "Ena", 1}});
  std::filesystem::resize_file(paradox / (broken + ".DB"), 16);
  const std::string sqlite = scratch / "dest.sqlite";
  AddParadoxDestination(scratch, aliasText, aliases);

  struct Route {
    std::string name;
    std::vector<std::string> args;
    // Makes the destination as it was before either run.
    std::function<void()> reset;
    bool refuses;
  };
  const std::vector<Route> routes = {
      {"PostgreSQL",
       {"--to", "sqlserver:selvane_mssql", "--to-user", test::FixtureValue("SELVANE_PG_USER"),
        "--to-password-env", "SELVANE_TEST_PG_PASSWORD"},
       [&] {
         MakePostgresDestination();
         THdbc dbc;
         ConnectPostgres(dbc);
         for (const std::string& table : {third, fourth})
           Execute(dbc, {"DROP TABLE IF EXISTS " + Lower(table)});
       },
       true},
      {"SQLite",
       {"--to", "sqlserver:DRIVER=SQLite3;Database=" + sqlite},
       [&] {
         std::filesystem::remove(sqlite);
         THdbc dbc;
         test::FixtureSettings();
         dbc.SetDriver("SQLite3");
         dbc.Attributes().Add("Database=" + sqlite);
         dbc.Connect();
         Execute(dbc,
                 {"CREATE TABLE " + refused +
                  " (Sifra INTEGER, Naziv VARCHAR(30), Kolicina INTEGER CHECK (Kolicina >= 0))"});
       },
       true},
      {"Paradox",
       {"--to", "paradox:PXD"},
       [&] {
         std::filesystem::remove_all(scratch / "dest");
         std::filesystem::create_directories(scratch / "dest");
       },
       false},
  };
  for (const Route& route : routes) {
    std::vector<std::string> args = {"--from",     "paradox:PX", "--append",
                                     "--progress", "lines",      "--verify"};
    args.insert(args.end(), route.args.begin(), route.args.end());
    auto run = [&](const std::string& jobs) {
      route.reset();
      std::filesystem::remove(errorLog);
      std::vector<std::string> withJobs = args;
      withJobs.insert(withJobs.end(), {"--jobs", jobs});
      const Outcome outcome = Transfer(withJobs);
      const auto log = Lines(clitest::ReadFile(errorLog));
      // Each table's lines come together, whichever order the tables finished in.
      for (const std::string& table : {good, refused, third, fourth, broken}) {
        const std::string mark = "<-Tabela-> " + table + " ";
        const bool logged = std::any_of(log.begin(), log.end(), [&](const std::string& line) {
          return line.find(mark) != std::string::npos;
        });
        EXPECT_TRUE(!logged || Together(log, mark))
            << route.name << " --jobs " << jobs << ", " << table << ":\n"
            << clitest::ReadFile(errorLog);
      }
      return std::make_pair(outcome, Comparable(outcome, errorLog));
    };
    const auto [oneOutcome, one] = run("1");
    const auto [jobsOutcome, jobs] = run("3");
    const std::string what = route.name + "\n--jobs 1: " + clitest::Describe(oneOutcome) +
                             "\n--jobs 3: " + clitest::Describe(jobsOutcome);
    ExpectSameRun(jobs, one, what);

    // What both runs say: the table that cannot be read, and the refused record, each named.
    EXPECT_EQ(jobs.status, 1) << what;
    EXPECT_TRUE(HasStatusLine(jobsOutcome.out, third, "500 +500")) << what;
    EXPECT_TRUE(HasStatusLine(jobsOutcome.out, good, "3 +3")) << what;
    EXPECT_TRUE(HasStatusLine(jobsOutcome.out, refused, route.refuses ? "3 +2  short" : "3 +3"))
        << what;
    const auto mentions = [&](const std::string& table, const std::string& text) {
      return std::any_of(jobs.log.begin(), jobs.log.end(), [&](const std::string& line) {
        return line.starts_with(" <-Tabela-> " + table + " <-Napaka-> ") &&
               line.find(text) != std::string::npos;
      });
    };
    EXPECT_TRUE(mentions(broken, "ni na seznamu tabel")) << what;
    EXPECT_EQ(mentions(refused, " <-Zapis-> 2;Minus;-1"), route.refuses) << what;
    // Every table copied was read back, by whichever process copied it.
    EXPECT_NE(jobsOutcome.out.find("Verified: 4 of 4 tables read back match their source"),
              std::string::npos)
        << what;
    // SQLite takes one writer at a time, and says so once.
    const bool oneAfterAnother = jobsOutcome.err.find("one after another") != std::string::npos;
    EXPECT_EQ(oneAfterAnother, route.name == "SQLite") << what;
  }
}

// A company run with --jobs 2 copies every company as a run without it does, tells each
// company's block and error-log lines whole, and leaves the same destination company table.
// Company B holds a table that cannot be read.
TEST_F(TransferCli, CompanyJobsCopyWhatOneCompanyAtATimeCopiesAndSayTheSame) {
  const auto root = scratch.Path() / "companies";
  const std::vector<std::pair<std::string, std::string>> companies = {
      {"A prvo", "ja" + tag}, {"B drugo", "jb" + tag}, {"C tretje", "jc" + tag}};
  for (const auto& [company, folder] : companies) {
    std::filesystem::create_directories(root / folder);
    MakeTable(root / folder, "ARTIKLI", {{1, "Čebula", 10}, {2, "Šipek", 0}});
    MakeTable(root / folder, "KUPCI", {{1, "Ena", 1}});
  }
  std::filesystem::resize_file(root / companies[1].second / "KUPCI.DB", 16);
  const auto sourceTable = root / "Podjetje.db";
  const auto destTable = root / "sqlPodjetje.db";
  {
    TTable table;
    table.SetTableName(sourceTable.string());
    table.FieldDefs().Add("Podjetje", ftString, 30);
    table.FieldDefs().Add("Database", ftString, 255);
    table.CreateTable();
    table.Open();
    for (const auto& [company, folder] : companies) {
      table.Append();
      table.FieldByName("Podjetje").SetAsString(company);
      table.FieldByName("Database").SetAsString("PATH=" + (root / folder).string());
      table.Post();
    }
    table.Close();
  }
  auto companyRows = [&] {
    TTable table;
    table.SetTableName(destTable.string());
    table.Open();
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next())
      rows.push_back(table.FieldByName("Podjetje").AsString() + "|" +
                     table.FieldByName("ServerName").AsString() + "|" +
                     table.FieldByName("DatabaseName").AsString());
    table.Close();
    return rows;
  };
  THdbc admin;
  ConnectPostgres(admin);
  const std::string server = test::FixtureValue("SELVANE_PG_HOST");
  const auto report = scratch.Path() / "report.json";
  // Each company's section of the report: company, database, and each table's state and count.
  auto sections = [&] {
    const auto json = nlohmann::json::parse(clitest::ReadFile(report));
    std::vector<std::string> told;
    for (const auto& section : json.at("sections"))
      for (const auto& table : section.at("tables"))
        told.push_back(section.at("company").get<std::string>() + "|" +
                       section.at("database").get<std::string>() + "|" +
                       table.at("name").get<std::string>() + "|" +
                       table.at("state").get<std::string>() + "|" +
                       std::to_string(table.at("copied").get<int>()));
    std::sort(told.begin(), told.end());
    return told;
  };
  auto run = [&](const std::string& jobs) {
    for (const auto& [company, folder] : companies)
      Execute(admin, {"DROP DATABASE IF EXISTS " + folder});
    std::filesystem::remove(errorLog);
    {
      TTable table;
      table.SetTableName(destTable.string());
      table.FieldDefs().Clear();
      table.FieldDefs().Add("Podjetje", ftString, 30);
      table.FieldDefs().Add("ServerName", ftString, 30);
      table.FieldDefs().Add("DatabaseName", ftString, 30);
      table.CreateTable();
      table.Open();
      table.Append();
      table.FieldByName("Podjetje").SetAsString("Staro");
      table.Post();
      table.Close();
    }
    std::vector<std::string> args = {kProgram,
                                     "--from",
                                     "paradox:PX",
                                     "--to",
                                     "sqlserver:selvane_mssql",
                                     "--companies",
                                     sourceTable.string(),
                                     destTable.string(),
                                     "--server",
                                     server,
                                     "--to-user",
                                     test::FixtureValue("SELVANE_PG_USER"),
                                     "--to-password-env",
                                     "SELVANE_TEST_PG_PASSWORD",
                                     "--progress",
                                     "lines",
                                     "--error-log",
                                     errorLog.string(),
                                     "--jobs",
                                     jobs,
                                     "--report",
                                     report.string()};
    const Outcome outcome =
        clitest::Run(args, scratch.Path() / "run",
                     {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()},
                      {"SELVANE_TEST_PG_PASSWORD", test::FixtureValue("SELVANE_PG_PASSWORD")},
                      {"PGPORT", test::FixtureValue("SELVANE_PG_PORT")}});
    // B's lines together: its header, its table's line, the closing line.
    const auto log = Lines(clitest::ReadFile(errorLog));
    const auto header = std::find(log.begin(), log.end(), "Podjetje: B drugo");
    EXPECT_TRUE(log.end() - header >= 3 &&
                header[1].starts_with(" <-Tabela-> KUPCI <-Napaka-> ni na seznamu tabel") &&
                header[2] == "------")
        << clitest::ReadFile(errorLog);
    return std::make_pair(outcome, Comparable(outcome, errorLog));
  };
  const auto [oneOutcome, one] = run("1");
  const std::vector<std::string> rowsOfOne = companyRows();
  const std::vector<std::string> sectionsOfOne = sections();
  const auto [jobsOutcome, jobs] = run("2");
  // One report section per company, the same with --jobs.
  EXPECT_EQ(sections(), sectionsOfOne);
  EXPECT_EQ(sectionsOfOne, (std::vector<std::string>{
                               "A prvo|" + companies[0].second + "|ARTIKLI|copied|2",
                               "A prvo|" + companies[0].second + "|KUPCI|copied|1",
                               "B drugo|" + companies[1].second + "|ARTIKLI|copied|2",
                               "C tretje|" + companies[2].second + "|ARTIKLI|copied|2",
                               "C tretje|" + companies[2].second + "|KUPCI|copied|1",
                           }));
  const std::string what = "--jobs 1: " + clitest::Describe(oneOutcome) +
                           "\n--jobs 2: " + clitest::Describe(jobsOutcome);
  ExpectSameRun(jobs, one, what);
  EXPECT_EQ(companyRows(), rowsOfOne);
  ASSERT_EQ(rowsOfOne.size(), 3u) << testing::PrintToString(rowsOfOne);
  EXPECT_EQ(rowsOfOne[0], "A prvo|" + server + "|" + companies[0].second);
  EXPECT_EQ(jobs.status, 1) << what;
  EXPECT_EQ(jobs.told.size(), 3u) << what;
  EXPECT_NE(jobsOutcome.out.find("  C tretje: database " + companies[2].second + "\n"),
            std::string::npos)
      << what;
  THdbc dbc;
  dbc.SetDriver("SQL Server");
  dbc.Attributes().Add("SERVER=" + server);
  dbc.Attributes().Add("PORT=" + test::FixtureValue("SELVANE_PG_PORT"));
  dbc.Attributes().Add("DATABASE=" + companies[2].second);
  dbc.SetUserName(test::FixtureValue("SELVANE_PG_USER"));
  dbc.SetPassword(test::FixtureValue("SELVANE_PG_PASSWORD"));
  dbc.Connect();
  EXPECT_EQ(OdbcValue(dbc, "SELECT naziv FROM artikli WHERE sifra = 1"), "Čebula");
  dbc.Disconnect();
  for (const auto& [company, folder] : companies)
    Execute(admin, {"DROP DATABASE IF EXISTS " + folder});
}

// SIGTERM to a run with --jobs reaches the tables being copied: each stops as the abort button
// stops it, what arrived committed and counted; no other table starts; the run waits for its
// processes and logs one abort line, as a run without --jobs does.
TEST_F(TransferCli, ATerminatedJobsRunStopsItsTablesAndLogsOneAbortLine) {
  const auto paradox = scratch.Path() / "paradox";
  const std::vector<std::string> big = {"Velika1_" + tag, "Velika2_" + tag};
  std::vector<Row> rows;
  for (int i = 1; i <= 100000; ++i) rows.push_back({i, "Zapis številka", i});
  for (const std::string& table : big) MakeTable(paradox, table, rows);
  AddParadoxDestination(scratch, aliasText, aliases);
  const auto tmp = scratch.Path() / "tmp";
  std::filesystem::create_directories(tmp);

  const clitest::Started started = clitest::Start(
      {kProgram, "--from", "paradox:PX", "--to", "paradox:PXD", "--jobs", "2", "--progress",
       "lines", "--error-log", errorLog.string()},
      scratch.Path() / "run",
      {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()}, {"TMPDIR", tmp.string()}});
  // Once a large table is being copied, the run is asked to stop.
  auto begun = [&] {
    for (const std::string& table : big)
      if (std::filesystem::exists(scratch.Path() / "dest" / (table + ".DB"))) return true;
    return false;
  };
  for (int i = 0; i < 6000 && !begun(); ++i) usleep(10000);
  kill(started.pid, SIGTERM);
  const Outcome outcome = clitest::Finish(started);

  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_NE(outcome.out.find("Stopped by Ctrl-C.\n"), std::string::npos) << outcome.out;
  const auto log = Lines(clitest::ReadFile(errorLog));
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.find(" <-Napaka-> Prenos prekinjen: ") != std::string::npos;
                          }),
            1)
      << clitest::ReadFile(errorLog);
  // Every table is listed; what the status table says copied is what the destination holds.
  int shortTables = 0;
  for (const std::string& table : {good, refused, big[0], big[1]}) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(outcome.out, m,
                                  std::regex("\n" + table + " +([0-9,]+) +([0-9,]+)( +short)?\n")))
        << table << "\n"
        << outcome.out;
    std::string copied = m[2].str();
    copied.erase(std::remove(copied.begin(), copied.end(), ','), copied.end());
    shortTables += m[3].matched ? 1 : 0;
    if (std::filesystem::exists(scratch.Path() / "dest" / (table + ".DB")))
      EXPECT_EQ(DesktopValue("PXD", "SELECT COUNT(*) FROM \"" + table + "\""), copied) << table;
    else
      EXPECT_EQ(copied, "0") << table;
  }
  EXPECT_GE(shortTables, 1) << outcome.out;
  // The run's folder went with it: every process it started had ended.
  std::string left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp))
    left += entry.path().string() + "\n";
  EXPECT_TRUE(left.empty()) << left << clitest::Describe(outcome);
}

// A table's process that dies (here: killed) leaves no table silently short: one error-log
// line names the table and how its copy ended, and the others still arrive.
TEST_F(TransferCli, AJobsProcessThatDiesLeavesOneLineNamingItsTable) {
  const auto paradox = scratch.Path() / "paradox";
  const std::string big = "Velika_" + tag;
  std::vector<Row> rows;
  for (int i = 1; i <= 100000; ++i) rows.push_back({i, "Zapis številka", i});
  MakeTable(paradox, big, rows);
  AddParadoxDestination(scratch, aliasText, aliases);

  const clitest::Started started = clitest::Start(
      {kProgram, "--from", "paradox:PX", "--to", "paradox:PXD", "--table", big, "--table", good,
       "--jobs", "2", "--progress", "lines", "--error-log", errorLog.string()},
      scratch.Path() / "run",
      // The killed process cannot remove its folder; it goes with the test's.
      {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()},
       {"TMPDIR", scratch.Path().string()}});
  // Once the large table is being copied, the process copying it is killed.
  const auto bigFile = scratch.Path() / "dest" / (big + ".DB");
  for (int i = 0; i < 6000 && !std::filesystem::exists(bigFile); ++i) usleep(10000);
  const std::string children = clitest::ReadFile("/proc/" + std::to_string(started.pid) + "/task/" +
                                                 std::to_string(started.pid) + "/children");
  bool killed = false;
  std::istringstream ids(children);
  for (pid_t child; ids >> child;) {
    const std::string command = clitest::ReadFile("/proc/" + std::to_string(child) + "/cmdline");
    if (command.find(big) != std::string::npos) killed = kill(child, SIGKILL) == 0;
  }
  const Outcome outcome = clitest::Finish(started);
  ASSERT_TRUE(killed) << "no process of " << big << " among " << children << "\n"
                      << clitest::Describe(outcome);

  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  EXPECT_TRUE(HasStatusLine(outcome.out, good, "3 +3")) << outcome.out;
  EXPECT_TRUE(HasStatusLine(outcome.out, big, "100,000 +0  short")) << outcome.out;
  const auto log = Lines(clitest::ReadFile(errorLog));
  ASSERT_EQ(log.size(), 1u) << clitest::ReadFile(errorLog);
  EXPECT_EQ(log[0], " <-Tabela-> " + big +
                        " <-Napaka-> prenos tabele se je nepričakovano končal (signal 9)");
}

namespace {

int ParadoxRecords(const std::filesystem::path& folder, const std::string& table) {
  TTable counted;
  counted.SetDatabaseName(folder.string());
  counted.SetTableName(table);
  counted.Open();
  const int records = counted.RecordCount();
  counted.Close();
  return records;
}

}  // namespace

// A destination that is the source's own database, by another alias, a symbolic link or
// another data source to one PostgreSQL database: refused with exit status 2 before anything
// is dropped, whether the tables go one by one or by several processes.
TEST_F(TransferCli, ADestinationThatIsTheSourceIsRefusedWithStatusTwoAndLeftAsItWas) {
  const auto paradox = scratch.Path() / "paradox";
  const auto link = scratch.Path() / "link";
  std::filesystem::create_directory_symlink(paradox, link);
  aliasText += "[PX2]\nDRIVER=STANDARD\nPATH=" + paradox.string() + "\nDEFAULT DRIVER=PARADOX\n";
  aliasText += "[PXL]\nDRIVER=STANDARD\nPATH=" + link.string() + "\nDEFAULT DRIVER=PARADOX\n";
  aliases.reset();
  aliases = std::make_unique<testsupport::ScopedAliases>(scratch.Path(), aliasText);
  const std::string pgTable = "istabaza_" + tag;
  {
    THdbc dbc;
    ConnectPostgres(dbc);
    Execute(dbc, {"DROP TABLE IF EXISTS " + pgTable, "CREATE TABLE " + pgTable + " (id INTEGER)",
                  "INSERT INTO " + pgTable + " VALUES (1), (2), (3)"});
  }
  const std::vector<std::string> pgEnds = {"--from",
                                           "sqlserver:selvane_pg",
                                           "--from-user",
                                           test::FixtureValue("SELVANE_PG_USER"),
                                           "--from-password-env",
                                           "SELVANE_TEST_PG_PASSWORD",
                                           "--to",
                                           "sqlserver:selvane_mssql",
                                           "--to-user",
                                           test::FixtureValue("SELVANE_PG_USER"),
                                           "--to-password-env",
                                           "SELVANE_TEST_PG_PASSWORD",
                                           "--table",
                                           pgTable};
  struct Case {
    std::string name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"another alias", {"--from", "paradox:PX", "--to", "paradox:PX2"}},
      {"a symbolic link", {"--from", "paradox:PX", "--to", "paradox:PXL"}},
      {"another alias, by processes",
       {"--from", "paradox:PX", "--to", "paradox:PX2", "--jobs", "2"}},
      {"two data sources to one PostgreSQL database", pgEnds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(errorLog);
    std::vector<std::string> args = c.args;
    args.push_back("--drop");
    const Outcome outcome = Transfer(args);
    EXPECT_EQ(outcome.status, 2) << clitest::Describe(outcome);
    EXPECT_NE(outcome.err.find("the destination is the source's own database"), std::string::npos)
        << outcome.err;
    const auto lines = Lines(clitest::ReadFile(errorLog));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("Izvor in cilj sta ista baza podatkov"), std::string::npos)
        << lines.front();
    EXPECT_EQ(ParadoxRecords(paradox, good), 3);
    EXPECT_EQ(ParadoxRecords(paradox, refused), 3);
  }
  THdbc dbc;
  ConnectPostgres(dbc);
  EXPECT_EQ(OdbcValue(dbc, "SELECT COUNT(*) FROM " + pgTable), "3");
  Execute(dbc, {"DROP TABLE " + pgTable});
}
