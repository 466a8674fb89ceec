// selvane-transfer where a table or a company ends early: a destination whose storage refuses
// the writes, one that refuses every record alike, a company run killed part-way and run
// again, company folders in upper case, and a company whose database does not open.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "cli/CliTestSupport.h"
#include "cli/ItemTables.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "support/Aliases.h"
#include "support/RealDrivers.h"
#include "support/Scratch.h"
#include "transfer/company/CompanyArrival.h"
#include "transfer/company/CompanyTable.h"

using namespace selvane;
using clitest::Outcome;

namespace {

const std::string kProgram = SELVANE_BUILD_DIR "/tools/selvane-transfer/selvane-transfer";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

void Execute(THdbc& dbc, const std::vector<std::string>& statements) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  for (const std::string& sql : statements) {
    stmt.SetSQL(sql);
    stmt.Execute();
    stmt.Close();
  }
}

std::string Value(THdbc& dbc, const std::string& sql) {
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  stmt.SetSQL(sql);
  stmt.Execute();
  EXPECT_TRUE(stmt.FetchNext()) << sql;
  std::string value = stmt.ColString(1);
  stmt.Close();
  return value;
}

// The copied count of a table's line in the printed status table; nothing without the line.
std::optional<long> CopiedOf(const std::string& out, const std::string& table) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("(^|\n)" + table + " +[0-9,]+ +([0-9,]+)")))
    return std::nullopt;
  std::string copied = m[2].str();
  copied.erase(std::remove(copied.begin(), copied.end(), ','), copied.end());
  return std::stol(copied);
}

using Row = clitest::ItemRow;

std::vector<Row> Numbered(int count) {
  std::vector<Row> rows;
  for (int i = 1; i <= count; ++i)
    rows.push_back(
        {i, "Zapis številka " + std::to_string(i) + ", dovolj dolg za nekaj prostora", i});
  return rows;
}

void MakeTable(const std::filesystem::path& dir, const std::string& name,
               const std::vector<Row>& rows) {
  clitest::MakeItemTable(dir, name, rows, 60);
}

THdbc& ConnectSqlite(THdbc& dbc, const std::string& file) {
  test::FixtureSettings();
  dbc.SetDriver("SQLite3");
  dbc.Attributes().Add("Database=" + file);
  dbc.Connect();
  return dbc;
}

// A database of the fixture's PostgreSQL server; the fixture's own one when `database` is empty.
THdbc& ConnectPostgres(THdbc& dbc, const std::string& database = "") {
  dbc.SetDriver("PostgreSQL ANSI");
  for (const std::string& line :
       {"SERVER=" + test::FixtureValue("SELVANE_PG_HOST"),
        "PORT=" + test::FixtureValue("SELVANE_PG_PORT"),
        "DATABASE=" + (database.empty() ? test::FixtureValue("SELVANE_PG_DATABASE") : database)})
    dbc.Attributes().Add(line);
  dbc.SetUserName(test::FixtureValue("SELVANE_PG_USER"));
  dbc.SetPassword(test::FixtureValue("SELVANE_PG_PASSWORD"));
  dbc.Connect();
  return dbc;
}

bool PostgresDatabaseExists(const std::string& database) {
  THdbc admin;
  return Value(ConnectPostgres(admin),
               "SELECT COUNT(*) FROM pg_database WHERE datname = '" + database + "'") == "1";
}

void DropPostgresDatabase(const std::string& database) {
  THdbc admin;
  Execute(ConnectPostgres(admin), {"DROP DATABASE IF EXISTS \"" + database + "\""});
}

class EndingCli : public ::testing::Test {
 protected:
  void SetUp() override {
    aliases = std::make_unique<testsupport::ScopedAliases>(
        scratch.Path(),
        "[PX]\nDRIVER=STANDARD\nPATH=" + paradox.string() + "\nDEFAULT DRIVER=PARADOX\n");
  }

  // The program's command line after `prefix` (a shell that limits it, say), with the error log.
  Outcome Run(const std::vector<std::string>& prefix, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}) {
    std::vector<std::string> argv = prefix;
    argv.push_back(kProgram);
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"--error-log", errorLog.string()});
    std::map<std::string, std::string> all = env;
    all["SELVANE_ALIASES"] = (scratch.Path() / "aliases.conf").string();
    all["SELVANE_TEST_PG_PASSWORD"] = test::FixtureValue("SELVANE_PG_PASSWORD");
    all["PGPORT"] = test::FixtureValue("SELVANE_PG_PORT");
    return clitest::Run(argv, scratch.Path() / "run", all);
  }

  std::vector<std::string> LogLines() const { return Lines(clitest::ReadFile(errorLog)); }

  // The lines that name `table`.
  std::vector<std::string> LinesOf(const std::string& table) const {
    std::vector<std::string> lines;
    for (const std::string& line : LogLines())
      if (line.starts_with(" <-Tabela-> " + table + " ")) lines.push_back(line);
    return lines;
  }

  // A storage that refused the large table's writes (its SQLite file at `file`): one line
  // naming the table and `cause`, none per record, the small table whole, and the large
  // table's count what its file holds.
  void ExpectEndedByStorage(const Outcome& outcome, const std::string& file,
                            const std::string& cause) {
    const std::string what = clitest::Describe(outcome) + "--- log\n" + clitest::ReadFile(errorLog);
    EXPECT_EQ(outcome.status, 1) << what;
    const auto lines = LinesOf(big);
    ASSERT_EQ(lines.size(), 1u) << what;
    EXPECT_TRUE(lines[0].starts_with(" <-Tabela-> " + big + " <-Napaka-> '")) << lines[0];
    EXPECT_NE(lines[0].find(cause), std::string::npos) << lines[0];
    for (const std::string& line : LogLines())
      EXPECT_EQ(line.find("<-Zapis->"), std::string::npos) << line;
    EXPECT_EQ(CopiedOf(outcome.out, small), 3) << what;
    // The table after it: whatever became of it, its count is what it holds.
    THdbc dbc;
    ConnectSqlite(dbc, file);
    for (const std::string& table : {big, last}) {
      const auto copied = CopiedOf(outcome.out, table);
      ASSERT_TRUE(copied) << table << "\n" << what;
      const bool created =
          Value(dbc, "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + table + "'") == "1";
      EXPECT_EQ(created ? Value(dbc, "SELECT COUNT(*) FROM " + table) : "0",
                std::to_string(*copied))
          << table << "\n"
          << what;
    }
  }

  void MakeSmallAndBigTables() {
    MakeTable(paradox, small, {{1, "Ena", 1}, {2, "Dva", 2}, {3, "Tri", 3}});
    MakeTable(paradox, last, {{1, "Ena", 1}, {2, "Dva", 2}, {3, "Tri", 3}});
    // More than SQLite keeps in its page cache (2 MB), so that the refusal comes in the middle
    // of the table's transaction, not at its commit.
    MakeTable(paradox, big, Numbered(50000));
  }

  testsupport::ScratchDir scratch{"cli-ending"};
  const std::string tag = std::to_string(getpid());
  const std::filesystem::path paradox = scratch.Path() / "paradox";
  const std::string small = "Majhna_" + tag;
  const std::string big = "Velika_" + tag;
  const std::string last = "Zadnja_" + tag;
  std::unique_ptr<testsupport::ScopedAliases> aliases;
  std::filesystem::path errorLog = scratch.Path() / "napake.log";
};

}  // namespace

// A file size limit (ulimit -f) on a SQLite destination: the write fails, nothing kills the
// program, and the table ends with one line and what SQLite kept of it.
TEST_F(EndingCli, AFileSizeLimitUnderSqliteEndsTheTableWithOneLineAndWhatItHolds) {
  MakeSmallAndBigTables();
  const std::string file = scratch / "dest.sqlite";
  // 1 MB per file: the small table fits, the large one does not. Nothing here ignores SIGXFSZ
  // for the program.
  const Outcome outcome =
      Run({"/bin/bash", "-c", "ulimit -f 1024; exec \"$@\"", "bash"},
          {"--from", "paradox:PX", "--to", "sqlserver:DRIVER=SQLite3;Database=" + file});
  ExpectEndedByStorage(outcome, file, "disk I/O error");
}

// A full file system under a SQLite destination (a small tmpfs of a mount namespace of its
// own): SQLite gives the table's transaction up at the first refusal, and the copy must not
// go on record by record outside it.
TEST_F(EndingCli, AFullFileSystemUnderSqliteEndsTheTableWithOneLineAndWhatItHolds) {
  const auto mount = scratch.Path() / "mnt";
  std::filesystem::create_directories(mount);
  const std::string mountTmpfs = "mount -t tmpfs -o size=1m tmpfs \"$1\"";
  // As root a mount namespace of its own; otherwise one of a user namespace, where allowed.
  std::vector<std::string> unshare;
  for (const std::vector<std::string>& candidate :
       {std::vector<std::string>{"unshare", "-m"}, std::vector<std::string>{"unshare", "-rm"}}) {
    std::vector<std::string> probe = candidate;
    probe.insert(probe.end(), {"/bin/sh", "-c", mountTmpfs, "sh", mount.string()});
    if (clitest::Run(probe, scratch.Path() / "probe").status == 0) {
      unshare = candidate;
      break;
    }
  }
  if (unshare.empty())
    GTEST_SKIP() << "no small file system can be mounted here (neither unshare -m nor unshare "
                    "-rm may mount a tmpfs)";
  MakeSmallAndBigTables();
  // The file lives on the tmpfs, which goes with the namespace: it is copied out for reading.
  const std::string kept = scratch / "dest.sqlite";
  std::vector<std::string> prefix = unshare;
  prefix.insert(prefix.end(), {"/bin/sh", "-c",
                               mountTmpfs + " || exit 99; m=\"$1\"; shift 2; \"$@\"; status=$?; " +
                                   "cp \"$m/dest.sqlite\" \"" + kept + "\"; exit $status",
                               "sh", mount.string(), "--"});
  const Outcome outcome =
      Run(prefix, {"--from", "paradox:PX", "--to",
                   "sqlserver:DRIVER=SQLite3;Database=" + (mount / "dest.sqlite").string()});
  ASSERT_NE(outcome.status, 99) << clitest::Describe(outcome);
  ExpectEndedByStorage(outcome, kept, "database or disk is full");
}

// Refusals that follow one another with the same cause (a table that takes nothing, as a
// read-only database) are told by three lines and one with the count; refusals for different
// causes keep a line each, and a record that arrives ends a row of them.
TEST_F(EndingCli, TheSameRefusalOverAndOverIsToldOnceWithItsCount) {
  const std::string closed = "Zaprta_" + tag;
  const std::string mixed = "Mesana_" + tag;
  MakeTable(paradox, closed, Numbered(1000));
  // Kolicina < 0 breaks one CHECK, Sifra >= 100 the other.
  MakeTable(paradox, mixed,
            {{1, "a", -1},
             {100, "b", 1},
             {2, "c", -2},
             {101, "d", 2},
             {3, "arrives", 3},
             {4, "e", -4},
             {5, "f", -5},
             {6, "g", -6},
             {7, "h", -7},
             {8, "i", -8},
             {9, "arrives", 9},
             {10, "j", -10}});
  const std::string file = scratch / "dest.sqlite";
  {
    THdbc dbc;
    Execute(ConnectSqlite(dbc, file),
            {"CREATE TABLE " + closed + " (Sifra INTEGER, Naziv VARCHAR(60), Kolicina INTEGER)",
             "CREATE TRIGGER " + closed + "_zaprta BEFORE INSERT ON " + closed +
                 " BEGIN SELECT RAISE(ABORT, 'tabela je samo za branje'); END",
             "CREATE TABLE " + mixed +
                 " (Sifra INTEGER CONSTRAINT prevelika CHECK (Sifra < 100), Naziv VARCHAR(60), "
                 "Kolicina INTEGER CONSTRAINT negativna CHECK (Kolicina >= 0))"});
  }
  const Outcome outcome = Run({}, {"--from", "paradox:PX", "--to",
                                   "sqlserver:DRIVER=SQLite3;Database=" + file, "--append"});
  const std::string what = clitest::Describe(outcome) + "--- log\n" + clitest::ReadFile(errorLog);
  EXPECT_EQ(outcome.status, 1) << what;
  EXPECT_EQ(CopiedOf(outcome.out, closed), 0) << what;
  EXPECT_EQ(CopiedOf(outcome.out, mixed), 2) << what;

  // Each line of a table: the record it names (its first value), "+n" for a line that
  // counts n more refusals with the cause of the line before it, or "all n" for the one line
  // of a table whose every record the destination refused alike.
  auto shape = [&](const std::string& table) {
    std::vector<std::string> seen;
    std::string cause;
    const std::string head = " <-Tabela-> " + table + " <-Napaka-> ";
    const std::string more = head + "še ";
    const std::string all = head + "vseh ";
    for (const std::string& line : LinesOf(table)) {
      // The refused CREATE of a table that is there already, as --append expects.
      if (line.starts_with(" <-Tabela-> " + table + " <-Opozorilo-> ")) continue;
      const std::size_t record = line.find(" <-Zapis-> ");
      if (line.starts_with(all)) {
        seen.push_back("all " + line.substr(all.size(), line.find(' ', all.size()) - all.size()));
      } else if (record != std::string::npos) {
        cause = line.substr(head.size(), record - head.size());
        const std::string text = line.substr(record + 11);
        seen.push_back(text.substr(0, text.find(';')));
      } else if (line.starts_with(more)) {
        const std::size_t count = line.find(' ', more.size());
        EXPECT_EQ(line.substr(count), " zapisov zavrnjenih z enakim vzrokom: " + cause) << line;
        seen.push_back("+" + line.substr(more.size(), count - more.size()));
      } else {
        seen.push_back("? " + line);
      }
    }
    return seen;
  };
  // Every record of the closed table refused alike: one line with the count.
  EXPECT_EQ(shape(closed), (std::vector<std::string>{"all 1000"})) << what;
  EXPECT_EQ(shape(mixed),
            (std::vector<std::string>{"1", "100", "2", "101", "4", "5", "6", "+2", "10"}))
      << what;
  // The closed table's cause, on its count's line too, is the trigger's.
  EXPECT_NE(LinesOf(closed).back().find("tabela je samo za branje"), std::string::npos) << what;
}

namespace {

// The company tables of a run: the source one listing `companies` (name, folder), and an empty
// destination one; with `marked`, one with the arrival mark and these rows (name, database,
// mark) already, as an earlier run left it.
struct TCompanyRow {
  std::string name;
  std::string database;
  std::string mark;
};

void MakeCompanyTables(const std::filesystem::path& source, const std::filesystem::path& dest,
                       const std::vector<std::pair<std::string, std::filesystem::path>>& companies,
                       const std::vector<TCompanyRow>& marked = {}) {
  TTable table;
  table.SetTableName(source.string());
  table.FieldDefs().Add("Podjetje", ftString, 30);
  table.FieldDefs().Add("Database", ftString, 255);
  table.CreateTable();
  table.Open();
  for (const auto& [name, folder] : companies) {
    table.Append();
    table.FieldByName("Podjetje").SetAsString(name);
    table.FieldByName("Database").SetAsString("PATH=" + folder.string());
    table.Post();
  }
  table.Close();
  table.FieldDefs().Clear();
  table.SetTableName(dest.string());
  table.FieldDefs().Add("Podjetje", ftString, 30);
  table.FieldDefs().Add("ServerName", ftString, 30);
  table.FieldDefs().Add("DatabaseName", ftString, 30);
  table.CreateTable();
  table.Open();
  if (!marked.empty()) RecordArrivalField(table, dest.string());
  for (const TCompanyRow& row : marked) {
    table.Append();
    table.FieldByName("Podjetje").SetAsString(row.name);
    table.FieldByName("ServerName").SetAsString(test::FixtureValue("SELVANE_PG_HOST"));
    table.FieldByName("DatabaseName").SetAsString(row.database);
    table.FieldByName(kCompanyArrivalField).SetAsString(row.mark);
    table.Post();
  }
  table.Close();
}

// "name|database|mark" for each row of a destination company table with the mark.
std::vector<std::string> MarkedRows(const std::filesystem::path& dest) {
  TTable table;
  table.SetTableName(dest.string());
  table.Open();
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next())
    rows.push_back(table.FieldByName("Podjetje").AsString() + "|" +
                   table.FieldByName("DatabaseName").AsString() + "|" +
                   table.FieldByName(kCompanyArrivalField).AsString());
  table.Close();
  return rows;
}

std::vector<std::string> CompanyArguments(const std::filesystem::path& source,
                                          const std::filesystem::path& dest) {
  return {"--from",
          "paradox:PX",
          "--to",
          "sqlserver:selvane_mssql",
          "--companies",
          source.string(),
          dest.string(),
          "--server",
          test::FixtureValue("SELVANE_PG_HOST"),
          "--to-user",
          test::FixtureValue("SELVANE_PG_USER"),
          "--to-password-env",
          "SELVANE_TEST_PG_PASSWORD",
          "--resume",
          "--drop",
          "--progress",
          "lines"};
}

}  // namespace

// A company run killed (kill -9) while it copies a company, then the same line again: the
// database the first run made is taken as it is, and the company arrives whole.
TEST_F(EndingCli, ACompanyRunKilledPartWayArrivesWholeWhenRunAgain) {
  const std::string folder = "kr" + tag;
  const auto company = scratch.Path() / "companies" / folder;
  MakeTable(company, "ARTIKLI", {{1, "Ena", 1}, {2, "Dva", 2}, {3, "Tri", 3}});
  MakeTable(company, "VELIKA", Numbered(100000));
  const auto source = scratch.Path() / "companies" / "Podjetje.db";
  const auto dest = scratch.Path() / "companies" / "sqlPodjetje.db";
  MakeCompanyTables(source, dest, {{"Prvo podjetje", company}});
  DropPostgresDatabase(folder);
  const std::vector<std::string> args = CompanyArguments(source, dest);

  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--error-log", errorLog.string()});
  const clitest::Started started =
      clitest::Start(argv, scratch.Path() / "killed",
                     {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()},
                      {"SELVANE_TEST_PG_PASSWORD", test::FixtureValue("SELVANE_PG_PASSWORD")},
                      {"PGPORT", test::FixtureValue("SELVANE_PG_PORT")}});
  // Killed once the small table has arrived, while the large one is on its way.
  const auto out = scratch.Path() / "killed" / "stdout.txt";
  for (int i = 0; i < 12000 && clitest::ReadFile(out).find("[1/2] ") == std::string::npos; ++i)
    usleep(5000);
  kill(started.pid, SIGKILL);
  const Outcome killed = clitest::Finish(started);
  ASSERT_EQ(killed.out.find("[2/2] "), std::string::npos)
      << "the company was copied whole before the kill:\n"
      << clitest::Describe(killed);
  ASSERT_NE(killed.out.find("[1/2] "), std::string::npos) << clitest::Describe(killed);
  ASSERT_TRUE(PostgresDatabaseExists(folder));

  const Outcome again = Run({}, args);
  const std::string what = clitest::Describe(again) + "--- log\n" + clitest::ReadFile(errorLog);
  EXPECT_EQ(again.status, 0) << what;
  EXPECT_NE(again.out.find("  Prvo podjetje: database " + folder + "\n"), std::string::npos)
      << what;
  EXPECT_TRUE(LogLines().empty()) << what;
  EXPECT_EQ(MarkedRows(dest), std::vector<std::string>{"Prvo podjetje|" + folder + "|T"});
  {
    THdbc dbc;
    ConnectPostgres(dbc, folder);
    EXPECT_EQ(Value(dbc, "SELECT COUNT(*) FROM artikli"), "3");
    EXPECT_EQ(Value(dbc, "SELECT COUNT(*) FROM velika"), "100000");
  }
  DropPostgresDatabase(folder);
}

// Company folders in upper case into PostgreSQL, which folds a name it is not given quoted to
// lower case: the database is made under the name the company's connection asks for, and the
// company arrives. A company whose database does not open (an earlier run made it; it takes
// no connections now) is an error-log line with the cause, and the company list says that it
// did not arrive; once it opens, the same line copies it.
TEST_F(EndingCli, UpperCaseCompanyFoldersArriveAndADatabaseThatDoesNotOpenIsToldAndRedone) {
  const std::string upper = "FIRMA" + tag;
  const std::string closed = "ZAPRTO" + tag;
  const auto root = scratch.Path() / "companies";
  for (const std::string& folder : {upper, closed})
    MakeTable(root / folder, "ARTIKLI", {{1, "Ena", 1}, {2, "Dva", 2}, {3, "Tri", 3}});
  const auto source = root / "Podjetje.db";
  const auto dest = root / "sqlPodjetje.db";
  MakeCompanyTables(source, dest, {{"Prvo", root / upper}, {"Drugo", root / closed}},
                    {{"Drugo", closed, kCompanyNotArrived}});
  DropPostgresDatabase(upper);
  DropPostgresDatabase(closed);
  {
    THdbc admin;
    Execute(ConnectPostgres(admin), {"CREATE DATABASE \"" + closed + "\"",
                                     "ALTER DATABASE \"" + closed + "\" ALLOW_CONNECTIONS false"});
  }
  const std::vector<std::string> args = CompanyArguments(source, dest);
  const Outcome first = Run({}, args);
  std::string what = clitest::Describe(first) + "--- log\n" + clitest::ReadFile(errorLog);
  EXPECT_EQ(first.status, 1) << what;
  EXPECT_NE(first.out.find("  Prvo: database " + upper + "\n"), std::string::npos) << what;
  EXPECT_NE(first.out.find("  Drugo: database " + closed + ", not everything arrived\n"),
            std::string::npos)
      << what;
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 3u) << what;
  EXPECT_EQ(lines[0], "Podjetje: Drugo");
  EXPECT_TRUE(lines[1].starts_with(" <-Server-> " + test::FixtureValue("SELVANE_PG_HOST") +
                                   " <-Database-> " + closed + " <-Napaka-> "))
      << lines[1];
  EXPECT_NE(lines[1].find("not currently accepting connections"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "------");
  EXPECT_EQ(MarkedRows(dest),
            (std::vector<std::string>{"Drugo|" + closed + "|N", "Prvo|" + upper + "|T"}));
  {
    THdbc dbc;
    EXPECT_EQ(Value(ConnectPostgres(dbc, upper), "SELECT COUNT(*) FROM artikli"), "3");
  }

  {
    THdbc admin;
    Execute(ConnectPostgres(admin), {"ALTER DATABASE \"" + closed + "\" ALLOW_CONNECTIONS true"});
  }
  std::filesystem::remove(errorLog);
  const Outcome again = Run({}, args);
  what = clitest::Describe(again) + "--- log\n" + clitest::ReadFile(errorLog);
  EXPECT_EQ(again.status, 0) << what;
  EXPECT_NE(again.out.find("  Prvo: database " + upper + ", arrived in an earlier run\n"),
            std::string::npos)
      << what;
  EXPECT_NE(again.out.find("  Drugo: database " + closed + "\n"), std::string::npos) << what;
  EXPECT_EQ(MarkedRows(dest),
            (std::vector<std::string>{"Drugo|" + closed + "|T", "Prvo|" + upper + "|T"}));
  {
    THdbc dbc;
    EXPECT_EQ(Value(ConnectPostgres(dbc, closed), "SELECT COUNT(*) FROM artikli"), "3");
  }
  DropPostgresDatabase(upper);
  DropPostgresDatabase(closed);
}

// The same rule on another destination and another way in: a PostgreSQL database that is
// read-only by its own setting, appended to (COPY refused, then each record by INSERT): the
// whole table refused alike is one line with the count and the cause.
TEST_F(EndingCli, AReadOnlyPostgresDatabaseAppendedToIsToldInOneLine) {
  const std::string database = "ro" + tag;
  const std::string table = "zaprta_" + tag;
  MakeTable(paradox, table, Numbered(1000));
  DropPostgresDatabase(database);
  {
    THdbc admin;
    Execute(ConnectPostgres(admin), {"CREATE DATABASE " + database});
    THdbc dbc;
    Execute(ConnectPostgres(dbc, database),
            {"CREATE TABLE " + table + " (sifra INTEGER, naziv VARCHAR(60), kolicina INTEGER)"});
    Execute(admin, {"ALTER DATABASE " + database + " SET default_transaction_read_only = on"});
  }
  const Outcome outcome =
      Run({}, {"--from", "paradox:PX", "--to",
               "sqlserver:DRIVER=PostgreSQL ANSI;SERVER=" + test::FixtureValue("SELVANE_PG_HOST") +
                   ";PORT=" + test::FixtureValue("SELVANE_PG_PORT") + ";DATABASE=" + database +
                   ";UID=" + test::FixtureValue("SELVANE_PG_USER"),
               "--to-password-env", "SELVANE_TEST_PG_PASSWORD", "--append"});
  const std::string what = clitest::Describe(outcome) + "--- log\n" + clitest::ReadFile(errorLog);
  EXPECT_EQ(outcome.status, 1) << what;
  EXPECT_EQ(CopiedOf(outcome.out, table), 0) << what;
  std::vector<std::string> errors;
  for (const std::string& line : LinesOf(table))
    if (line.starts_with(" <-Tabela-> " + table + " <-Napaka-> ")) errors.push_back(line);
  ASSERT_EQ(errors.size(), 1u) << what;
  EXPECT_TRUE(errors[0].starts_with(" <-Tabela-> " + table +
                                    " <-Napaka-> vseh 1000 poslanih zapisov tabele je ciljna baza "
                                    "zavrnila z istim vzrokom: "))
      << what;
  EXPECT_NE(errors[0].find("read-only"), std::string::npos) << what;
  DropPostgresDatabase(database);
}
