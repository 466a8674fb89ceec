// scripts/samples.sh: the sample databases a new user gets, made in a folder of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/CliTestSupport.h"
#include "core/StringList.h"
#include "desktop/Query.h"
#include "desktop/Session.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "support/Aliases.h"
#include "support/RealDrivers.h"
#include "support/Scratch.h"

using namespace selvane;
using clitest::Outcome;
using clitest::Run;

namespace {

const std::string kScript = SELVANE_SOURCE_DIR "/scripts/samples.sh";

Outcome MakeSamples(const testsupport::ScratchDir& scratch, const std::filesystem::path& dir) {
  return Run({"bash", kScript, "--build", SELVANE_BUILD_DIR, "--dir", dir.string()},
             scratch.Path() / "run");
}

std::int64_t Count(const std::string& database, const std::string& table) {
  TQuery query;
  query.SetDatabaseName(database);
  query.SQL().Add("SELECT COUNT(*) FROM " + table);
  query.Open();
  return query.Fields(0).AsLargeInt();
}

class Samples : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::KeepFirebirdLocksInBuildFolder(); }
  testsupport::ScratchDir scratch{"samples"};
};

}  // namespace

// Made twice over, the samples are the same: a second run replaces, it does not add.
TEST_F(Samples, MakesTheAliasesTablesAndDataSourceAndCanRunAgain) {
  const auto dir = scratch.Path() / "my samples";
  for (int run = 1; run <= 2; ++run) {
    const Outcome made = MakeSamples(scratch, dir);
    ASSERT_EQ(made.status, 0) << "run " << run << ": " << clitest::Describe(made);
    EXPECT_NE(made.out.find(". " + dir.string() + "/selvane.env"), std::string::npos) << made.out;
  }

  const std::string env = clitest::ReadFile(dir / "selvane.env");
  EXPECT_NE(env.find("export ODBCSYSINI="), std::string::npos) << env;
  const std::string odbcIni = clitest::ReadFile(dir / "odbc" / "odbc.ini");
  EXPECT_NE(odbcIni.find("[SelvaneSamples]\n"), std::string::npos);
  EXPECT_NE(odbcIni.find("Driver=SQL Server\n"), std::string::npos);
  // "Kreira DS" and "Briše DS" reach the driver's data sources through the project's own
  // setup library; the SQLite driver has none.
  const std::string odbcinst = clitest::ReadFile(dir / "odbc" / "odbcinst.ini");
  EXPECT_NE(odbcinst.find("\nSetup=" +
                          std::filesystem::canonical(SELVANE_BUILD_DIR "/src/odbcsetup").string() +
                          "/libselvane_odbcsetup.so\n"),
            std::string::npos)
      << odbcinst;
  EXPECT_NE(clitest::ReadFile(dir / "samples.log").find("reached ODBC data source SelvaneSamples"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "sqlite" / "samples.db"));

  testsupport::ScopedAliasFile aliases(dir / "aliases.conf");
  EXPECT_EQ(Session().GetAliasDriverName("SAMPLES"), "STANDARD");
  EXPECT_EQ(Session().GetAliasDriverName("SAMPLES_IB"), "INTRBASE");

  TStringList names;
  Session().GetTableNames("SAMPLES", "", false, false, names);
  ASSERT_EQ(names.Count(), 4);
  EXPECT_EQ(names.Text(), "Artikli\nRacuni\nStare stranke\nStranke\n");
  EXPECT_EQ(Count("SAMPLES", "Stranke"), 240);
  EXPECT_EQ(Count("SAMPLES", "Artikli"), 60);
  EXPECT_EQ(Count("SAMPLES", "Racuni"), 3000);
  EXPECT_EQ(Count("SAMPLES_IB", "KRAJI"), 20);
  EXPECT_EQ(Count("SAMPLES_IB", "ZAPOSLENI"), 35);

  // Text with č š ž survives in the Paradox table, memos included.
  TTable customers;
  customers.SetDatabaseName("SAMPLES");
  customers.SetTableName("Stranke");
  customers.Open();
  EXPECT_EQ(customers.FieldByName("Naziv").AsString(), "Boštjan Novak s.p.");
  EXPECT_EQ(customers.FieldByName("Opomba").AsString(),
            "Stranka št. 1: plačuje v roku, dostava v Murska Sobota.\nKontakt: Čedomir Novak.");
}

TEST_F(Samples, AFolderWithOtherFilesIsRefusedAndLeftAlone) {
  const auto dir = scratch.Path() / "documents";
  testsupport::WriteTextFile(dir / "aliases.conf", "mine\n");
  const Outcome made = MakeSamples(scratch, dir);
  EXPECT_NE(made.status, 0);
  EXPECT_NE(made.err.find("not samples of ours"), std::string::npos) << made.err;
  EXPECT_EQ(clitest::ReadFile(dir / "aliases.conf"), "mine\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "paradox"));
}

// What the README's first command shows in the window, without one: the sample Paradox tables
// copied into the sample SQL Server data source, every record there afterwards.
TEST_F(Samples, TheSampleTransferLeavesEveryRecordAtTheDestination) {
  const auto dir = scratch.Path() / "samples";
  const Outcome made = MakeSamples(scratch, dir);
  ASSERT_EQ(made.status, 0) << clitest::Describe(made);
  const Outcome copied = clitest::Run(
      {SELVANE_BUILD_DIR "/tools/selvane-transfer/selvane-transfer", "--from", "paradox:SAMPLES",
       "--to", "sqlserver:SelvaneSamples", "--error-log", (scratch.Path() / "errors.log").string()},
      scratch.Path() / "transfer",
      {{"SELVANE_ALIASES", (dir / "aliases.conf").string()},
       {"ODBCSYSINI", (dir / "odbc").string()},
       {"ODBCINI", (dir / "odbc" / "user-odbc.ini").string()}});
  ASSERT_EQ(copied.status, 0) << clitest::Describe(copied);
  EXPECT_NE(copied.out.find("Every ticked table and record arrived."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "errors.log"));

  // Read back through the test's own SQLite driver, straight from the file.
  test::FixtureSettings();
  THdbc dbc;
  dbc.SetDriver("SQLite3");
  TStringList attributes;
  attributes.Add("Database=" + (dir / "sqlite" / "samples.db").string());
  dbc.SetAttributes(attributes);
  dbc.Connect();
  auto value = [&](const std::string& sql) {
    THstmt stmt;
    stmt.SetHdbc(&dbc);
    stmt.SetSQL(sql);
    stmt.Execute();
    EXPECT_TRUE(stmt.FetchNext()) << sql;
    std::string text = stmt.ColString(1);
    stmt.Close();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  EXPECT_EQ(value("SELECT COUNT(*) FROM Stranke"), "240");
  EXPECT_EQ(value("SELECT COUNT(*) FROM Artikli"), "60");
  EXPECT_EQ(value("SELECT COUNT(*) FROM Racuni"), "3000");
  EXPECT_EQ(value("SELECT COUNT(*) FROM \"Stare stranke\""), "12");
  EXPECT_EQ(value("SELECT Naziv FROM Stranke WHERE Sifra = 2"), "Čedomir Novak s.p.");
  EXPECT_EQ(value("SELECT COUNT(*) FROM Stranke WHERE Opomba IS NULL"), "80");
  // Quarters from 0.25 to 10, 75 times over.
  EXPECT_EQ(value("SELECT CAST(SUM(Kolicina * 4) AS INTEGER) FROM Racuni"), "61500");
}

// The README's copy pressed a second time: every table is there already, nothing is copied,
// and the progress, the status table and the closing lines say so against what the source
// holds.
TEST_F(Samples, ASecondCopyWithoutDropShowsWhatDidNotArrive) {
  const auto dir = scratch.Path() / "samples";
  const Outcome made = MakeSamples(scratch, dir);
  ASSERT_EQ(made.status, 0) << clitest::Describe(made);
  const auto log = scratch.Path() / "errors.log";
  auto copy = [&](const char* folder) {
    return clitest::Run(
        {SELVANE_BUILD_DIR "/tools/selvane-transfer/selvane-transfer", "--from", "paradox:SAMPLES",
         "--to", "sqlserver:SelvaneSamples", "--error-log", log.string()},
        scratch.Path() / folder,
        {{"SELVANE_ALIASES", (dir / "aliases.conf").string()},
         {"ODBCSYSINI", (dir / "odbc").string()},
         {"ODBCINI", (dir / "odbc" / "user-odbc.ini").string()}});
  };
  const Outcome first = copy("first");
  ASSERT_EQ(first.status, 0) << clitest::Describe(first);
  const Outcome second = copy("second");
  EXPECT_EQ(second.status, 1) << clitest::Describe(second);
  EXPECT_NE(second.out.find("[1/4] Artikli: 0 of 60 records copied"), std::string::npos)
      << second.out;
  // The status table's row: the source's 3,000 against nothing copied.
  const std::size_t row = second.out.find("\nRacuni ");
  ASSERT_NE(row, std::string::npos) << second.out;
  const std::string line = second.out.substr(row + 1, second.out.find('\n', row + 1) - row - 1);
  EXPECT_TRUE(line.find(" 3,000 ") != std::string::npos && line.ends_with(" 0  short")) << line;
  EXPECT_NE(second.out.find("see the messages above and the error log"), std::string::npos)
      << second.out;
  const std::string logText = clitest::ReadFile(log);
  EXPECT_NE(logText.find("Artikli"), std::string::npos) << logText;
}
