// Choosing tables by name and pattern, and the options of the report, the plan and the
// comparison without copying, read without running anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "selvane-transfer/Arguments.h"
#include "selvane-transfer/TableChoice.h"
#include "selvane-transfer/WorkerArguments.h"
#include "support/Scratch.h"

using namespace selvane;
using namespace selvane::cli;

namespace {

// Six source names in a fixed order; one holds a literal '*', and Racuni and RACUNI_2019 differ
// only by case and suffix, so case folding and wildcards can be told apart.
const std::vector<std::string> kSource = {"Racuni",  "RACUNI_2019", "Rabati",
                                          "Artikli", "Art*Posebni", "Stranke"};

// Builds a choice the way the arguments would: an empty include list sets everything, so
// exclusions alone trim the whole source, as in Choice({}, {"ra*", "stranke"}) leaving Artikli and
// Art*Posebni.
TTableChoice Choice(std::vector<std::string> include, std::vector<std::string> exclude = {}) {
  TTableChoice choice;
  choice.everything = include.empty();
  choice.include = std::move(include);
  choice.exclude = std::move(exclude);
  return choice;
}

}  // namespace

// Each case checks three lists at once; the expected chosen tables follow kSource's order, not the
// order of the patterns.
TEST(TableChoice, PatternsNamesAndExclusions) {
  struct Case {
    TTableChoice choice;
    std::vector<std::string> chosen;
    std::vector<std::string> unmatched;
    std::vector<std::string> missing;
  };
  const std::vector<Case> cases = {
      // Letter case does not count, in patterns and plain names alike.
      {Choice({"ra*"}), {"Racuni", "RACUNI_2019", "Rabati"}, {}, {}},
      {Choice({"racuni"}), {"Racuni"}, {}, {}},
      {Choice({"R?cuni*"}), {"Racuni", "RACUNI_2019"}, {}, {}},
      {Choice({"*_[0-9][0-9][0-9][0-9]"}), {"RACUNI_2019"}, {}, {}},
      // Everything but what --exclude names.
      {Choice({}, {"ra*", "stranke"}), {"Artikli", "Art*Posebni"}, {}, {}},
      {Choice({"Ra*"}, {"*2019"}), {"Racuni", "Rabati"}, {}, {}},
      // A name holding a wildcard is taken literally once escaped.
      {Choice({ExactTablePattern("Art*Posebni")}), {"Art*Posebni"}, {}, {}},
      // A pattern without a match is told, a plain name the source lacks is missing.
      {Choice({"Zz*", "Stranke"}, {"Nic?"}), {"Stranke"}, {"Zz*", "Nic?"}, {}},
      {Choice({"Dobavitelji"}), {}, {}, {"Dobavitelji"}},
  };
  for (const Case& c : cases) {
    const TChosenTables chosen = ChooseTables(c.choice, kSource);
    // The include and exclude lists are printed with each failure, so a failing case can be found
    // among the others.
    const std::string what = ::testing::PrintToString(c.choice.include) + " minus " +
                             ::testing::PrintToString(c.choice.exclude);
    EXPECT_EQ(chosen.tables, c.chosen) << what;
    EXPECT_EQ(chosen.unmatchedPatterns, c.unmatched) << what;
    EXPECT_EQ(chosen.missingNames, c.missing) << what;
  }
}

// A --jobs process gets its table as a pattern that matches that table only.
TEST(TableChoice, AJobsProcessGetsItsTableExactly) {
  // The parent asks for "Art*", which matches both Artikli and Art*Posebni, so the worker's own
  // --table must be narrowed to the one name or it would copy Artikli as well.
  TTransferArguments run = ParseTransferArguments(
      {"--from", "paradox:A", "--to", "paradox:B", "--verify-only", "--table", "Art*"});
  const std::vector<std::string> args = TableWorkerArguments(run, "Art*Posebni", "r");
  const auto table = std::find(args.begin(), args.end(), "--table");
  ASSERT_NE(table, args.end());
  // The worker's arguments are parsed again as a fresh run, which shows that --verify-only is
  // passed on along with the table.
  const TTransferArguments worker = ParseTransferArguments(args);
  EXPECT_TRUE(worker.verifyOnly);
  EXPECT_EQ(ChooseTables(Choice(worker.tables), kSource).tables,
            (std::vector<std::string>{"Art*Posebni"}));
}

TEST(TableChoice, ATableListFileTakesOneNameOrPatternALine) {
  testsupport::ScratchDir scratch("table-list");
  const auto path = scratch.Path() / "tabele.txt";
  // Lines starting with '#' are skipped, surrounding spaces and a trailing carriage return are
  // trimmed, and blank or whitespace-only lines are dropped, leaving "Ra*" and "Stranke".
  std::ofstream(path) << "# the invoices\n  Ra*  \r\n\nStranke\n   \n#Artikli\n";
  EXPECT_EQ(ReadTableList(path.string()), (std::vector<std::string>{"Ra*", "Stranke"}));
  // A list file that does not exist is an error, not an empty list.
  EXPECT_THROW(ReadTableList((scratch.Path() / "none.txt").string()), std::runtime_error);
}

TEST(TransferArguments, ReportPlanVerifyOnlyAndChoosing) {
  // --exclude gathers values from both the spaced and the "=" forms, in the order given.
  const TTransferArguments a = ParseTransferArguments(
      {"--from", "paradox:A", "--to", "paradox:B", "--table", "Ra*", "--exclude", "*2019",
       "--exclude=Temp*", "--tables-from", "list.txt", "--report", "r.json", "--plan"});
  EXPECT_EQ(a.tables, (std::vector<std::string>{"Ra*"}));
  EXPECT_EQ(a.excludes, (std::vector<std::string>{"*2019", "Temp*"}));
  EXPECT_EQ(a.tablesFrom, "list.txt");
  EXPECT_EQ(a.report, "r.json");
  EXPECT_TRUE(a.plan);
  EXPECT_FALSE(a.verifyOnly);

  const std::vector<std::string> ends = {"--from", "paradox:A", "--to", "paradox:B"};
  // Each entry appends its arguments to valid --from and --to ends and names a fragment of the
  // expected usage message.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--plan", "--verify-only"}, "--plan and --verify-only do not go together"},
      {{"--verify-only", "--drop"}, "--verify-only changes nothing"},
      {{"--verify-only", "--append"}, "--verify-only changes nothing"},
      {{"--report", "a.json", "--report", "b.json"}, "--report is given twice"},
      {{"--report", ""}, "--report needs a file name"},
      {{"--exclude", ""}, "--exclude needs a table name or pattern"},
      {{"--tables-from", "a", "--tables-from", "b"}, "--tables-from is given twice"},
      {{"--plan=yes"}, "--plan takes no value"},
  };
  for (const auto& [extra, message] : refused) {
    std::vector<std::string> args = ends;
    args.insert(args.end(), extra.begin(), extra.end());
    // Only EUsage is caught, so a parse that succeeds is recorded as a failure, and an exception
    // of any other type leaves the test as an error.
    try {
      ParseTransferArguments(args);
      ADD_FAILURE() << ::testing::PrintToString(extra) << " accepted";
    } catch (const EUsage& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
          << ::testing::PrintToString(extra) << ": " << e.what();
    }
  }
}
