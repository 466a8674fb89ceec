// selvane-transfer's --report, --plan, --verify-only and table patterns, run as a user runs
// them against real databases: the report must validate against docs/report.schema.json and
// hold the numbers the run really had.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "cli/CliTestSupport.h"
#include "cli/ItemTables.h"
#include "core/DateTime.h"
#include "dataset/Fields.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "support/Aliases.h"
#include "support/RealDrivers.h"
#include "support/Scratch.h"

using namespace selvane;
using clitest::Outcome;
using nlohmann::json;

namespace {

// Path of the program under test, put together from a folder macro the build supplies; Transfer
// and the Ctrl-C test both start this binary.
const std::string kProgram = SELVANE_BUILD_DIR "/tools/selvane-transfer/selvane-transfer";
const std::string kSchema = SELVANE_SOURCE_DIR "/docs/report.schema.json";
// The validator is started with the schema and a report path; ValidReport takes its exit status 0
// as meaning the report fits the schema.
const std::string kValidator = SELVANE_SOURCE_DIR "/tests/cli/validate-report.py";

// Opens a connection of its own through the driver's data source and runs the statements in the
// given order. The statement is closed after each one so the next SetSQL starts on a fresh result.
// Tests use it to prepare destination tables before a run, or to change a value behind the tool's
// back.
void RunSql(const test::RealDriver& driver, const std::vector<std::string>& statements) {
  THdbc dbc;
  driver.UseDataSource(dbc);
  dbc.Connect();
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  for (const std::string& sql : statements) {
    stmt.SetSQL(sql);
    stmt.Execute();
    stmt.Close();
  }
}

// The table of a section by name; fails the test when it is not there.
const json& TableOf(const json& report, const std::string& name) {
  // Walks every section and each of its tables; the first table whose name equals the given name
  // exactly is returned, so case matters here even where the tool ignores it.
  for (const json& section : report.at("sections"))
    for (const json& table : section.at("tables"))
      if (table.at("name") == name) return table;
  // A static null value is returned when nothing matches, so the caller still gets a reference
  // that outlives the call; ADD_FAILURE marks the test failed without stopping it.
  static const json none;
  ADD_FAILURE() << "no table " << name << " in the report";
  return none;
}

// Column -> checksum of one side, for a table of a report.
std::map<std::string, std::string> Checksums(const json& table, const std::string& side) {
  // A std::map keyed by column name, so two such maps compare equal whatever order the report
  // lists the columns in; a column named twice keeps its last value.
  std::map<std::string, std::string> sums;
  for (const json& column : table.at("verification").at("checksums"))
    sums[column.at("column").get<std::string>()] = column.at(side).get<std::string>();
  return sums;
}

// Each test gets its own scratch folder holding a Paradox source folder and a destination folder,
// two three-record tables in the source, and aliases PX (source) and PXD (destination).
class ReportCli : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::KeepFirebirdLocksInBuildFolder();
    std::filesystem::create_directories(paradox);
    std::filesystem::create_directories(dest);
    // The first table carries letters č, š and ž and a quantity of 0; the second holds one
    // quantity of -1, which the PostgreSQL test's CHECK (kolicina >= 0) refuses, leaving 2 of 3
    // records.
    MakeTable(good, {{1, "Čebula", 10}, {2, "Šipek", 0}, {3, "Žafran", 7}});
    MakeTable(refused, {{1, "Ena", 1}, {2, "Minus", -1}, {3, "Tri", 3}});
    // The alias text is written only after both folders exist, because its paths point into them;
    // Transfer names aliases.conf in the scratch folder through SELVANE_ALIASES.
    aliases = std::make_unique<testsupport::ScopedAliases>(
        scratch.Path(), "[PX]\nDRIVER=STANDARD\nPATH=" + paradox.string() +
                            "\nDEFAULT DRIVER=PARADOX\n[PXD]\nDRIVER=STANDARD\nPATH=" +
                            dest.string() + "\nDEFAULT DRIVER=PARADOX\n");
  }

  using Row = clitest::ItemRow;
  // Keeps the default name width of 30, the width the pre-made PostgreSQL table and the plan's
  // varchar(30) expect.
  void MakeTable(const std::string& name, const std::vector<Row>& rows) {
    clitest::MakeItemTable(paradox, name, rows);
  }

  // A table with a field of every kind the comparison treats apart.
  void MakeMixedTable(const std::string& name) {
    // Nine fields, so each copy of this table yields nine column checksums, the count asserted
    // after the copies.
    TTable table;
    table.SetDatabaseName(paradox.string());
    table.SetTableName(name);
    table.FieldDefs().Add("Sifra", ftInteger);
    table.FieldDefs().Add("Naziv", ftString, 40);
    table.FieldDefs().Add("Cena", ftFloat);
    table.FieldDefs().Add("Znesek", ftCurrency);
    table.FieldDefs().Add("Datum", ftDate);
    table.FieldDefs().Add("Ura", ftTime);
    table.FieldDefs().Add("Aktiven", ftBoolean);
    table.FieldDefs().Add("Opomba", ftMemo, 10);
    table.FieldDefs().Add("Slika", ftBlob, 10);
    table.CreateTable();
    table.Open();
    // Forty records whose every value is derived from i, so each column holds differing values and
    // some empty ones.
    for (int i = 1; i <= 40; ++i) {
      table.Append();
      table.FieldByName("Sifra").SetAsInteger(i);
      // Every seventh name is empty (records 7, 14, 21, 28 and 35); record 3 is "Izdelek čšž 3",
      // the name later changed at the destination.
      table.FieldByName("Naziv").SetAsString(i % 7 == 0 ? "" : "Izdelek čšž " + std::to_string(i));
      // A fraction with no exact binary form: i = 1 gives 1.1 + 0.333… = 1.4333…, so the checksums
      // must agree on floating values across databases.
      table.FieldByName("Cena").SetAsFloat(i * 1.1 + 1.0 / 3);
      // For example i = 2 gives 24.6912.
      table.FieldByName("Znesek").SetAsFloat(i * 12.3456);
      // Day 1 + i % 28 never passes 28, so every month gives a valid date; i = 40 gives year 2000,
      // month 5, day 13.
      table.FieldByName("Datum").SetAsDateTime(EncodeDate(1990 + i % 30, 1 + i % 12, 1 + i % 28));
      // Minutes and seconds stay below 60 and milliseconds below 1000; i = 40 gives 16:40:40.280.
      table.FieldByName("Ura").SetAsDateTime(EncodeTime(i % 24, i % 60, i % 60, i * 7 % 1000));
      table.FieldByName("Aktiven").SetAsBoolean(i % 2 == 0);
      // Every fifth record leaves the memo unset, eight empty memos in all; the others grow with
      // i, "Opomba " plus i letters x.
      if (i % 5 != 0) table.FieldByName("Opomba").SetAsString("Opomba " + std::string(i, 'x'));
      // FieldByName is downcast to reach SetAsBytes, which relies on the ftBlob field being a
      // TBlobField; record i gets i bytes, each of value i.
      static_cast<TBlobField&>(table.FieldByName("Slika"))
          .SetAsBytes(Bytes(static_cast<std::size_t>(i), static_cast<std::uint8_t>(i)));
      table.Post();
    }
    table.Close();
  }

  // Runs the program with the given arguments plus an error log and line-by-line progress, in a
  // subfolder named by run so repeated runs in one test keep apart. Passwords reach the program
  // only through environment variables, so the arguments name a variable rather than hold a
  // secret.
  Outcome Transfer(std::vector<std::string> args, const std::string& run = "run") {
    args.insert(args.begin(), kProgram);
    args.insert(args.end(), {"--error-log", errorLog.string(), "--progress", "lines"});
    return clitest::Run(
        args, scratch.Path() / run,
        {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()},
         {"SELVANE_TEST_PG_PASSWORD", test::FixtureValue("SELVANE_PG_PASSWORD")},
         {"SELVANE_TEST_MARIADB_PASSWORD", test::FixtureValue("SELVANE_MARIADB_PASSWORD")}});
  }

  // The destination's user comes from the fixture, and its password by the name of the variable
  // Transfer sets.
  static std::vector<std::string> Postgres() {
    return {"--to",
            "sqlserver:selvane_mssql",
            "--to-user",
            test::FixtureValue("SELVANE_PG_USER"),
            "--to-password-env",
            "SELVANE_TEST_PG_PASSWORD"};
  }
  static std::vector<std::string> MariaDb() {
    return {"--to",
            "sqlserver:selvane_mariadb",
            "--to-user",
            test::FixtureValue("SELVANE_MARIADB_USER"),
            "--to-password-env",
            "SELVANE_TEST_MARIADB_PASSWORD"};
  }

  // The report, after checking that it validates against the schema.
  json ValidReport(const std::filesystem::path& path) {
    // A failed validation is only an EXPECT, so the report is still parsed and checked; the
    // message carries the validator's output and the report text.
    const Outcome validated = clitest::Run({"/usr/bin/python3", kValidator, kSchema, path.string()},
                                           scratch.Path() / "validate");
    EXPECT_EQ(validated.status, 0) << clitest::Describe(validated) << clitest::ReadFile(path);
    // json::parse throws on text that is not JSON, which ends the test with that error.
    return json::parse(clitest::ReadFile(path));
  }

  // Lower-cases ASCII letters only; the cast to unsigned char keeps bytes of č, š, ž from reaching
  // std::tolower as negative values. PostgreSQL folds unquoted names to lower case, so the tests
  // name its tables this way.
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  testsupport::ScratchDir scratch{"cli-report"};
  const std::filesystem::path paradox = scratch.Path() / "paradox";
  const std::filesystem::path dest = scratch.Path() / "dest";
  // The process id makes each table name unique to this test process, so runs that share the
  // PostgreSQL and MariaDB databases do not meet each other's tables.
  const std::string tag = std::to_string(getpid());
  const std::string good = "Izdelki_" + tag;
  const std::string refused = "Zavrnjeni_" + tag;
  std::unique_ptr<testsupport::ScopedAliases> aliases;
  // The error log and report sit in the scratch root, not in a run's folder, so every run of a
  // test appends to or overwrites the same files.
  std::filesystem::path errorLog = scratch.Path() / "napake.log";
  std::filesystem::path reportFile = scratch.Path() / "porocilo.json";
};

}  // namespace

// Into PostgreSQL with --verify: one table arrives whole and matches; one exists already with
// a CHECK that refuses a record (its CREATE refused, a warning, as --append expects); one
// holds a two-digit year (a warning). The report validates and holds each table's numbers,
// and no password.
TEST_F(ReportCli, AReportHoldsEachTablesNumbersAndValidates) {
  // Three dated records, where only the second is given year 99; that one record is the source of
  // the single two-digit-year warning.
  const std::string dates = "Datumi_" + tag;
  {
    TTable table;
    table.SetDatabaseName(paradox.string());
    table.SetTableName(dates);
    table.FieldDefs().Add("Sifra", ftInteger);
    table.FieldDefs().Add("Datum", ftDate);
    table.CreateTable();
    table.Open();
    for (int i = 0; i < 3; ++i) {
      table.Append();
      table.FieldByName("Sifra").SetAsInteger(i + 1);
      table.FieldByName("Datum").SetAsDateTime(EncodeDate(i == 1 ? 99 : 1999, 12, 14));
      table.Post();
    }
    table.Close();
  }
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  // Drops what earlier runs left, then creates the refused table ahead of the run so the tool's
  // CREATE is refused and --append adds the records instead.
  RunSql(pg, {"DROP TABLE IF EXISTS " + Lower(good), "DROP TABLE IF EXISTS " + Lower(dates),
              "DROP TABLE IF EXISTS " + Lower(refused),
              "CREATE TABLE " + Lower(refused) +
                  " (sifra INTEGER, naziv VARCHAR(30), kolicina INTEGER CHECK (kolicina >= 0))"});

  std::vector<std::string> args = {"--from",   "paradox:PX", "--table",  good,
                                   "--table",  refused,      "--table",  dates,
                                   "--append", "--verify",   "--report", reportFile.string()};
  for (const std::string& a : Postgres()) args.push_back(a);
  const Outcome outcome = Transfer(args);
  // Status 1, not 0, because one record was refused even though all three tables were copied.
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  const json report = ValidReport(reportFile);
  // The password must appear nowhere in the report's text.
  EXPECT_EQ(clitest::ReadFile(reportFile).find(test::FixtureValue("SELVANE_PG_PASSWORD")),
            std::string::npos);

  EXPECT_EQ(report["mode"], "copy");
  EXPECT_EQ(report["destination"]["dialect"], "PostgreSQL");
  EXPECT_EQ(report["destination"]["name"], "selvane_mssql");
  EXPECT_EQ(report["source"]["dialect"], "Paradox");
  EXPECT_EQ(report["options"]["append"], true);
  ASSERT_EQ(report["sections"].size(), 1u);
  EXPECT_TRUE(report["sections"][0]["company"].is_null());
  EXPECT_EQ(report["sections"][0]["tables"].size(), 3u);

  const json& whole = TableOf(report, good);
  EXPECT_EQ(whole["state"], "copied");
  EXPECT_EQ(whole["sourceRecords"], 3);
  EXPECT_EQ(whole["copied"], 3);
  EXPECT_EQ(whole["refused"], 0);
  EXPECT_EQ(whole["created"], true);
  EXPECT_EQ(whole["appended"], false);
  EXPECT_EQ(whole["errors"], 0);
  EXPECT_TRUE(whole["warnings"].empty());
  EXPECT_EQ(whole["verification"]["verified"], true);
  EXPECT_EQ(whole["verification"]["recordsCompared"], 3);
  ASSERT_EQ(whole["verification"]["checksums"].size(), 3u);
  for (const json& column : whole["verification"]["checksums"]) {
    EXPECT_EQ(column["equal"], true) << column;
    EXPECT_EQ(column["sourceValues"], 3) << column;
  }

  // The destination refused the one record with -1: 3 read, 2 copied, 1 refused.
  const json& shortOne = TableOf(report, refused);
  EXPECT_EQ(shortOne["state"], "copied");
  EXPECT_EQ(shortOne["read"], 3);
  EXPECT_EQ(shortOne["copied"], 2);
  EXPECT_EQ(shortOne["refused"], 1);
  EXPECT_EQ(shortOne["created"], false);
  EXPECT_EQ(shortOne["appended"], true);
  EXPECT_EQ(shortOne["errors"], 1);
  EXPECT_EQ(shortOne["warnings"], (json{{"create-refused-appending", 1}}));
  // The records that arrived match; the checksums still tell the record that did not.
  EXPECT_EQ(shortOne["verification"]["verified"], true);
  // Every column differs, since each was summed over 3 source values and 2 destination values.
  for (const json& column : shortOne["verification"]["checksums"]) {
    EXPECT_EQ(column["equal"], false) << column;
    EXPECT_EQ(column["sourceValues"], 3) << column;
    EXPECT_EQ(column["destinationValues"], 2) << column;
  }

  const json& warned = TableOf(report, dates);
  EXPECT_EQ(warned["state"], "copied");
  EXPECT_EQ(warned["copied"], 3);
  EXPECT_EQ(warned["warnings"], (json{{"two-digit-year", 1}}));
  EXPECT_EQ(warned["verification"]["verified"], true);

  const json& total = report["outcome"];
  EXPECT_EQ(total["exitStatus"], 1);
  EXPECT_EQ(total["complete"], false);
  EXPECT_EQ(total["interrupted"], false);
  EXPECT_EQ(total["tablesTicked"], 3);
  EXPECT_EQ(total["tablesCopied"], 3);
  // 8 = 3 from the first table + 2 from the refused one + 3 dates.
  EXPECT_EQ(total["recordsCopied"], 8);
  EXPECT_EQ(total["recordsRefused"], 1);
  EXPECT_EQ(total["errorLogErrors"], 1);
  // 2 = one create-refused-appending warning + one two-digit-year warning.
  EXPECT_EQ(total["errorLogWarnings"], 2);
}

// Ctrl-C in the middle of a large table: the report is still written, whole, and says which
// table was stopped, how far it got (what the destination holds) and that the run was
// interrupted.
TEST_F(ReportCli, AReportIsWrittenWholeAfterCtrlC) {
  // 100,000 records make the copy last long enough to be interrupted part-way.
  const std::string big = "Velika_" + tag;
  std::vector<Row> rows;
  for (int i = 1; i <= 100000; ++i) rows.push_back({i, "Zapis številka", i});
  MakeTable(big, rows);
  const clitest::Started started = clitest::Start(
      {kProgram, "--from", "paradox:PX", "--to", "paradox:PXD", "--table", big, "--table", good,
       "--report", reportFile.string(), "--error-log", errorLog.string()},
      scratch.Path() / "run", {{"SELVANE_ALIASES", (scratch.Path() / "aliases.conf").string()}});
  const auto bigFile = dest / (big + ".DB");
  // Waits up to 6000 × 10 ms = 60 s for the destination file to appear, then 100 ms more so
  // records are being copied when SIGINT arrives; the signal is sent even if the file never
  // appeared.
  for (int i = 0; i < 6000 && !std::filesystem::exists(bigFile); ++i) usleep(10000);
  usleep(100000);
  kill(started.pid, SIGINT);
  const Outcome outcome = clitest::Finish(started);
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);

  const json report = ValidReport(reportFile);
  EXPECT_EQ(report["outcome"]["interrupted"], true);
  EXPECT_EQ(report["outcome"]["aborted"], true);
  EXPECT_EQ(report["outcome"]["exitStatus"], 1);
  const json& stopped = TableOf(report, big);
  EXPECT_EQ(stopped["state"], "stopped") << stopped;
  EXPECT_EQ(stopped["sourceRecords"], 100000);
  EXPECT_LT(stopped["copied"].get<int>(), 100000);
  TQuery count;
  count.SetDatabaseName("PXD");
  count.SQL().Add("SELECT COUNT(*) FROM \"" + big + "\"");
  count.Open();
  // The report's count of copied records must equal what the destination table really holds.
  EXPECT_EQ(stopped["copied"].get<int>(), count.Fields(0).AsInteger());
  count.Close();
  // Nothing but the report itself is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
    EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}

// The checksums of a table with a value of every kind are the same for the Paradox source and
// for its copies in PostgreSQL and MariaDB; after one value is changed at the destination
// behind the tool's back, --verify-only finds it, and only that column's checksum differs.
TEST_F(ReportCli, ChecksumsAgreeAcrossDatabasesAndTellAChangedValue) {
  // Each run uses --drop, so a table left by an earlier run is replaced rather than refused.
  const std::string mixed = "Mesano_" + tag;
  MakeMixedTable(mixed);
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  const test::RealDriver& maria = test::MariaDbDriver();
  // Holds copies of the table entries: ValidReport's result is a temporary, and TableOf's
  // reference into it is copied at the assignment before that temporary ends.
  std::map<std::string, json> reports;
  for (const auto& [name, login] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"PostgreSQL", Postgres()}, {"MariaDB", MariaDb()}}) {
    const auto path = scratch.Path() / (name + ".json");
    std::vector<std::string> args = {"--from", "paradox:PX", "--table",  mixed,
                                     "--drop", "--verify",   "--report", path.string()};
    args.insert(args.end(), login.begin(), login.end());
    const Outcome outcome = Transfer(args, name);
    EXPECT_EQ(outcome.status, 0) << name << clitest::Describe(outcome)
                                 << clitest::ReadFile(errorLog);
    reports[name] = TableOf(ValidReport(path), mixed);
  }
  // The PostgreSQL run's source checksums are the reference; one checksum per field gives nine.
  const auto source = Checksums(reports["PostgreSQL"], "source");
  EXPECT_EQ(source.size(), 9u);
  EXPECT_EQ(Checksums(reports["MariaDB"], "source"), source);
  EXPECT_EQ(Checksums(reports["PostgreSQL"], "destination"), source);
  EXPECT_EQ(Checksums(reports["MariaDB"], "destination"), source);

  // One name changed in each copy; the rows may come back in another order after it.
  RunSql(pg, {"UPDATE " + Lower(mixed) + " SET naziv = 'Spremenjeno' WHERE sifra = 3"});
  // MariaDB keeps the name's case, so it is quoted with backticks, while PostgreSQL's unquoted
  // name is lower-cased.
  RunSql(maria, {"UPDATE `" + mixed + "` SET Naziv = 'Spremenjeno' WHERE Sifra = 3"});
  for (const auto& [name, login] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"PostgreSQL", Postgres()}, {"MariaDB", MariaDb()}}) {
    const auto path = scratch.Path() / (name + "-changed.json");
    std::vector<std::string> args = {"--from",        "paradox:PX", "--table",    mixed,
                                     "--verify-only", "--report",   path.string()};
    args.insert(args.end(), login.begin(), login.end());
    const Outcome outcome = Transfer(args, name + "-changed");
    // Status 1 because verification found a difference.
    EXPECT_EQ(outcome.status, 1) << name << clitest::Describe(outcome);
    const json report = ValidReport(path);
    EXPECT_EQ(report["mode"], "verify-only");
    const json& table = TableOf(report, mixed);
    EXPECT_EQ(table["state"], "compared");
    EXPECT_EQ(table["created"], false);
    EXPECT_EQ(table["verification"]["verified"], false);
    EXPECT_GE(table["verification"]["differences"].get<int>(), 1);
    // The changed column is put back to the source value and the maps compared, which proves that
    // Naziv is the only column that differs.
    auto changed = Checksums(table, "destination");
    EXPECT_EQ(Checksums(table, "source"), source) << name;
    EXPECT_NE(changed["Naziv"], source.at("Naziv")) << name;
    changed["Naziv"] = source.at("Naziv");
    EXPECT_EQ(changed, source) << name << ": only the changed column differs";
  }
}

// Tables chosen by patterns, letter case ignored, from the command line and from a file, less
// those excluded; a pattern that matches nothing is a warning, on the terminal and in the
// error log, and does not fail the run.
TEST_F(ReportCli, PatternsChooseTablesAndAPatternWithoutMatchIsAWarning) {
  // A third table that no pattern chooses; the status table shows it with "-" as copied.
  const std::string other = "Ostalo_" + tag;
  MakeTable(other, {{1, "Ena", 1}});
  const auto list = scratch.Path() / "tabele.txt";
  // The file holds a comment line, a pattern that matches the refused table ignoring case, and one
  // that matches nothing.
  std::ofstream(list) << "# what else\nzavrnjeni_*\nNobena*\n";
  // izd* chooses the first table; *_nic excludes nothing and so is warned about.
  const Outcome chosen = Transfer({"--from", "paradox:PX", "--to", "paradox:PXD", "--table", "izd*",
                                   "--tables-from", list.string(), "--exclude", "*_nic"});
  EXPECT_EQ(chosen.status, 0) << clitest::Describe(chosen);
  // A status-table row: the name, then 3 source records and 3 copied, separated by spaces.
  EXPECT_TRUE(std::regex_search(chosen.out, std::regex("\n" + good + " +3 +3\n"))) << chosen.out;
  EXPECT_TRUE(std::regex_search(chosen.out, std::regex("\n" + refused + " +3 +3\n"))) << chosen.out;
  EXPECT_TRUE(std::regex_search(chosen.out, std::regex("\n" + other + " +1 +-\n"))) << chosen.out;
  // Each literal is copied into a std::string so it can be joined to the message text.
  for (const std::string pattern : {"Nobena*", "*_nic"})
    EXPECT_NE(chosen.err.find("warning: the pattern " + pattern + " matches no table"),
              std::string::npos)
        << chosen.err;
  // The whole log must be exactly these two lines, the file's pattern before the excluding one.
  EXPECT_EQ(clitest::ReadFile(errorLog),
            " <-Tabela-> Nobena* <-Opozorilo-> vzorec se ne ujema z nobeno tabelo izvora\n"
            " <-Tabela-> *_nic <-Opozorilo-> vzorec se ne ujema z nobeno tabelo izvora\n");

  // Without --table every table but those excluded, here with --jobs, whose processes hand
  // their tables to the run's report. Only the table the first run copied is there to drop.
  const Outcome excluded =
      Transfer({"--from", "paradox:PX", "--to", "paradox:PXD", "--exclude", "IZDELKI_*", "--drop",
                "--jobs", "2", "--report", reportFile.string()},
               "excluded");
  EXPECT_EQ(excluded.status, 0) << clitest::Describe(excluded);
  EXPECT_TRUE(std::regex_search(excluded.out, std::regex("\n" + other + " +1 +1\n")))
      << excluded.out;
  // The excluded table is still listed, with "-" as copied.
  EXPECT_TRUE(std::regex_search(excluded.out, std::regex("\n" + good + " +3 +-\n")))
      << excluded.out;
  const json report = ValidReport(reportFile);
  ASSERT_EQ(report["sections"].size(), 1u);
  ASSERT_EQ(report["sections"][0]["tables"].size(), 2u) << report["sections"];
  EXPECT_EQ(TableOf(report, other)["copied"], 1);
  EXPECT_EQ(TableOf(report, other)["dropped"], false);
  EXPECT_EQ(TableOf(report, refused)["copied"], 3);
  EXPECT_EQ(TableOf(report, refused)["dropped"], true);
  EXPECT_EQ(report["outcome"]["tablesCopied"], 2);
}

// --plan into PostgreSQL: each table's CREATE and column types with their rules, a reserved
// word, and a table the destination holds already without --drop or --append, refused; and
// nothing at all changed there.
TEST_F(ReportCli, APlanTellsWhatWouldHappenAndChangesNothing) {
  // A table with no records whose column name is the SQL word Order; it is created but never
  // opened.
  const std::string reserved = "Rezervirano_" + tag;
  {
    TTable table;
    table.SetDatabaseName(paradox.string());
    table.SetTableName(reserved);
    table.FieldDefs().Add("Order", ftInteger);
    table.FieldDefs().Add("Opis", ftString, 20);
    table.CreateTable();
  }
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  // The refused table exists beforehand with one column, so without --drop or --append the plan
  // must refuse it.
  RunSql(pg, {"DROP TABLE IF EXISTS " + Lower(good), "DROP TABLE IF EXISTS " + Lower(reserved),
              "DROP TABLE IF EXISTS " + Lower(refused),
              "CREATE TABLE " + Lower(refused) + " (sifra INTEGER)"});
  std::vector<std::string> args = {"--from",  "paradox:PX", "--table",          good,
                                   "--table", refused,      "--table",          reserved,
                                   "--plan",  "--report",   reportFile.string()};
  for (const std::string& a : Postgres()) args.push_back(a);
  const Outcome outcome = Transfer(args);
  // Status 1 because one of the three tables would be refused.
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  const std::string& out = outcome.out;
  // rfind at position 0 returning 0 means the output starts with this line.
  EXPECT_EQ(out.rfind("Plan for paradox:PX -> sqlserver:selvane_mssql (dialect PostgreSQL)\n", 0),
            0u)
      << out;
  EXPECT_NE(out.find("\nTable " + good + ": 3 records\n  CREATE TABLE " + good + "("),
            std::string::npos)
      << out;
  // The default name width of 30 maps to varchar(30).
  EXPECT_NE(out.find("\n  Naziv ftString(30) -> varchar(30)  (PostgreSQL type table, the row of "
                     "ftString: "),
            std::string::npos)
      << out;
  EXPECT_NE(
      out.find("\nTable " + refused + ": 3 records; the destination holds a table of this name\n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("  refused: the destination holds a table of this name already; without "
                     "--drop or --append"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  warning: the column name Order is a reserved word of PostgreSQL"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n1 table would not arrive whole.\n"), std::string::npos) << out;
  // A plan writes no error log.
  EXPECT_FALSE(std::filesystem::exists(errorLog)) << clitest::ReadFile(errorLog);

  THdbc dbc;
  pg.UseDataSource(dbc);
  dbc.Connect();
  THstmt stmt;
  stmt.SetHdbc(&dbc);
  // Neither table the plan would create may exist in PostgreSQL after it; ColString gives the
  // count as text.
  stmt.SetSQL("SELECT COUNT(*) FROM information_schema.tables WHERE table_name IN ('" +
              Lower(good) + "', '" + Lower(reserved) + "')");
  stmt.Execute();
  ASSERT_TRUE(stmt.FetchNext());
  EXPECT_EQ(stmt.ColString(1), "0");
  stmt.Close();

  const json report = ValidReport(reportFile);
  EXPECT_EQ(report["mode"], "plan");
  ASSERT_EQ(report["plan"]["tables"].size(), 3u);
  for (const json& table : report["plan"]["tables"]) {
    // Only the table the destination already holds is marked existing, and it alone has refusals.
    EXPECT_EQ(table["exists"], table["name"] == refused) << table;
    EXPECT_EQ(table["refusals"].empty(), table["name"] != refused) << table;
    EXPECT_FALSE(table["columns"].empty()) << table;
  }
}

// A destination that does not open: the report is still written, every chosen table in it as
// not reached, and the end's failure counted.
TEST_F(ReportCli, AReportIsWrittenWhenAnEndDoesNotOpen) {
  // A data source name that cannot be opened; the source opens, so each table still has its record
  // count.
  const Outcome outcome =
      Transfer({"--from", "paradox:PX", "--to", "sqlserver:selvane_no_such_source", "--table", good,
                "--table", refused, "--report", reportFile.string()});
  EXPECT_EQ(outcome.status, 1) << clitest::Describe(outcome);
  const json report = ValidReport(reportFile);
  EXPECT_EQ(report["outcome"]["databasesNotOpened"], 1);
  EXPECT_EQ(report["outcome"]["exitStatus"], 1);
  for (const std::string& name : {good, refused}) {
    EXPECT_EQ(TableOf(report, name)["state"], "not-reached");
    EXPECT_EQ(TableOf(report, name)["sourceRecords"], 3);
  }
}
