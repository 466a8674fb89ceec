/*
 * Tests the listing of a source database's tables into the status table: ListDesktopTables counts
 * each table's records, ListDesktopTableNames writes names with zero counts, and a
 * TDesktopSourceEnd lists through OpenForListing and ListTables or through OpenAndListTables. Each
 * test builds Paradox tables in a scratch folder, points an alias at it with ScopedAliases, runs a
 * listing into status_ and reads it back with ListedRows. HookLog records the page changes and
 * repaints the listing asks for, and the fixture's message seam collects any dialog text. Tables
 * that cannot be listed are reported through the NotListed hook, and a Takes hook limits which
 * tables are counted.
 */
#include "transfer/ends/TableList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/UiSeams.h"
#include "dataset/Field.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "support/Aliases.h"
#include "support/Scratch.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/ends/DesktopSourceEnd.h"

namespace selvane {
namespace {

// One status row as the tests compare it; the defaulted == lets EXPECT_EQ compare whole vectors of
// rows.
struct Listed {
  std::string name;
  int no;
  int count;
  bool operator==(const Listed&) const = default;
};

// Lets gtest print a Listed as {name, no, count} in failure messages instead of raw bytes.
void PrintTo(const Listed& l, std::ostream* os) {
  *os << "{" << l.name << ", " << l.no << ", " << l.count << "}";
}

// Every row, checking what a listing writes beside the name and counts.
std::vector<Listed> ListedRows(TTable& status) {
  std::vector<Listed> rows;
  // Walking from First reads the rows in the status table's key order, which is name order, not
  // the order they were listed.
  for (status.First(); !status.Eof(); status.Next()) {
    EXPECT_EQ(status.FieldByName("Transfer").AsString(), "T");
    EXPECT_EQ(status.FieldByName("RecordTransfered").AsInteger(), 0);
    // No is read as written by the listing, so tests can check it against the engine's table
    // order.
    rows.push_back({status.FieldByName("TableName").AsString(),
                    status.FieldByName("No").AsInteger(),
                    status.FieldByName("RecordCount").AsInteger()});
  }
  return rows;
}

// Creates a table with one integer field ID in dir and appends records rows numbered 1 to records;
// 0 leaves an empty table. It is closed at the end so the listing can open the file itself.
void MakeParadoxTable(const std::string& dir, const std::string& name, int records) {
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.FieldDefs().Add("ID", ftInteger);
  table.CreateTable();
  table.Open();
  for (int i = 1; i <= records; ++i) {
    table.Append();
    table.FieldByName("ID").SetAsInteger(i);
    table.Post();
  }
  table.Close();
}

// Records what the listing showed, in order.
struct HookLog {
  std::vector<std::string> events;
  // The three callbacks log, in this order, the switch to page "Tabele", a repaint and the return
  // to "Nastavitve"; the fourth member is left empty, and a test may still set NotListed or Takes
  // on the returned value.
  TTableListHooks Hooks() {
    return {[this] { events.push_back("Tabele"); },
            [this] { events.push_back("repaint"); },
            [this] { events.push_back("Nastavitve"); },
            {}};
  }
};

class DesktopTableListTest : public testing::Test {
 protected:
  DesktopTableListTest() {
    // Called before any database object is used, so the engine is set up before the members below
    // are opened.
    testsupport::KeepFirebirdLocksInBuildFolder();
    std::filesystem::create_directories(data_);
    UiSeams seams;
    // Every dialog's text is recorded and answered with OK, so a test can check what the listing
    // told without a window.
    seams.messageDlg = [this](const std::string& text, TMsgDlgType, TMsgDlgButtons) {
      messages_.push_back(text);
      return TModalResult::mrOK;
    };
    // Held by the fixture so the seams stay in force for the whole test and are restored when it
    // ends.
    seams_ = std::make_unique<ScopedUiSeams>(seams);
    PrepareStatusTable(status_, statusQuery_);
    // The source database and the listing query share the name "dbLevo", so the query runs against
    // the database the listing opens.
    source_.SetDatabaseName("dbLevo");
    query_.SetDatabaseName("dbLevo");
  }
  ~DesktopTableListTest() override {
    // The query is closed before the database it runs on.
    query_.Close();
    status_.Close();
    source_.Close();
  }

  // Declared first so that tmp_ and data_, which use its path, are built after it.
  testsupport::ScratchDir dir_{"table-list"};
  // TMPDIR points into the scratch folder for as long as the fixture lives.
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  std::string data_ = dir_ / "data";
  std::vector<std::string> messages_;
  std::unique_ptr<ScopedUiSeams> seams_;
  TTable status_;
  TQuery statusQuery_;
  TDatabase source_;
  TQuery query_;
  HookLog hooks_;
};

// Names with a hyphen, a leading digit and a blank, and an empty table, are all listed with their
// counts.
TEST_F(DesktopTableListTest, EveryParadoxTableIsListedAndCountedWhateverItsName) {
  MakeParadoxTable(data_, "ARTIKLI", 3);
  MakeParadoxTable(data_, "Stanje-2024", 2);
  MakeParadoxTable(data_, "2024_obracun", 1);
  MakeParadoxTable(data_, "Order Details", 4);
  MakeParadoxTable(data_, "Prazna", 0);
  testsupport::ScopedAliases aliases(
      dir_.Path(), "[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ + "\nDEFAULT DRIVER=PARADOX\n");

  ASSERT_TRUE(
      ListDesktopTables(source_, query_, "Podatki", dkParadox, "", status_, hooks_.Hooks()));
  EXPECT_TRUE(messages_.empty());
  TStringList order;
  // The engine's own order; a table's No is its index here plus one.
  source_.GetTableNames(order);
  std::map<std::string, int> counts = {
      {"ARTIKLI", 3}, {"Stanje-2024", 2}, {"2024_obracun", 1}, {"Order Details", 4}, {"Prazna", 0}};
  std::vector<Listed> expected;
  for (int i = 0; i < order.Count(); ++i)
    expected.push_back({order.Strings(i), i + 1, counts.at(order.Strings(i))});
  // Kept in name order by the status table's key; No is the place in the engine's list.
  std::sort(expected.begin(), expected.end(),
            [](const Listed& a, const Listed& b) { return a.name < b.name; });
  EXPECT_EQ(ListedRows(status_), expected);
  // With five tables there are six repaints before "Nastavitve": one after switching to "Tabele"
  // and one per table; a final repaint follows the return.
  EXPECT_EQ(hooks_.events,
            (std::vector<std::string>{"Tabele", "repaint", "repaint", "repaint", "repaint",
                                      "repaint", "repaint", "Nastavitve", "repaint"}));
  // The listing leaves the query it counted with closed.
  EXPECT_FALSE(query_.Active());
}

// The window and the command line list a source through its end: counted, or by name only
// (0 for every count); either way each row is numbered by its place in the engine's list.
TEST_F(DesktopTableListTest, TheSourceEndListsItsOwnTablesCountedOrByNameOnly) {
  MakeParadoxTable(data_, "ARTIKLI", 3);
  MakeParadoxTable(data_, "Prazna", 0);
  testsupport::ScopedAliases aliases(
      dir_.Path(), "[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ + "\nDEFAULT DRIVER=PARADOX\n");
  TTable reading;
  TErrorLog errorLog;
  TDesktopSourceEnd end(dkParadox, "Podatki", &source_, reading, errorLog);
  const TListingObjects objects{status_, &query_};
  // Each pass empties the status table and closes the source, so each listing has to open the
  // database itself.
  for (const bool counted : {true, false}) {
    SCOPED_TRACE(counted ? "counted" : "names only");
    EmptyStatusTable(status_, statusQuery_);
    source_.Close();
    if (counted) {
      ASSERT_TRUE(OpenAndListTables(end, {}, objects, {}));
    } else {
      ASSERT_TRUE(end.OpenForListing({}));
      end.ListTables(objects, false, {});
    }
    TStringList order;
    source_.GetTableNames(order);
    ASSERT_EQ(order.Count(), 2);
    // ARTIKLI's No is 1 if the engine lists it first, else 2; Prazna takes the other place, 3 -
    // artikli. For an order of Prazna then ARTIKLI that gives ARTIKLI 2 and Prazna 1.
    const int artikli = order.Strings(0) == "ARTIKLI" ? 1 : 2;
    EXPECT_EQ(ListedRows(status_), (std::vector<Listed>{{"ARTIKLI", artikli, counted ? 3 : 0},
                                                        {"Prazna", 3 - artikli, 0}}));
  }
  EXPECT_TRUE(messages_.empty());

  // No alias "Ni" exists in the aliases file, so opening this end fails.
  TDesktopSourceEnd missing(dkParadox, "Ni", &source_, reading, errorLog);
  EmptyStatusTable(status_, statusQuery_);
  EXPECT_FALSE(OpenAndListTables(missing, {}, objects, hooks_.Hooks()));
  ASSERT_EQ(messages_.size(), 1u);
  // rfind at position 0 returns 0 only when the message begins with this text.
  EXPECT_EQ(messages_[0].rfind("Prijava v banko podatkov ni možna!\r\n\r\n", 0), 0u);
  EXPECT_TRUE(ListedRows(status_).empty());
  // Opening fails before the listing switches pages, so no hook is called.
  EXPECT_TRUE(hooks_.events.empty());
}

TEST_F(DesktopTableListTest, AnEmptyDatabaseListsNothingAndReturnsToTheSettings) {
  testsupport::ScopedAliases aliases(
      dir_.Path(), "[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ + "\nDEFAULT DRIVER=PARADOX\n");
  ASSERT_TRUE(
      ListDesktopTables(source_, query_, "Podatki", dkParadox, "", status_, hooks_.Hooks()));
  EXPECT_TRUE(ListedRows(status_).empty());
  EXPECT_EQ(hooks_.events,
            (std::vector<std::string>{"Tabele", "repaint", "Nastavitve", "repaint"}));
}

TEST_F(DesktopTableListTest, ADatabaseThatDoesNotOpenIsToldAndNothingIsListed) {
  // An empty aliases file, so "Ni" names nothing the engine can open.
  testsupport::ScopedAliases aliases(dir_.Path(), "");
  EXPECT_FALSE(ListDesktopTables(source_, query_, "Ni", dkParadox, "", status_, hooks_.Hooks()));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("Prijava v banko podatkov ni možna!\r\n\r\n", 0), 0u);
  EXPECT_TRUE(ListedRows(status_).empty());
  EXPECT_TRUE(hooks_.events.empty());
}

TEST_F(DesktopTableListTest, ATableThatCannotBeListedIsToldAndTheOthersAreListed) {
  MakeParadoxTable(data_, "A", 2);
  MakeParadoxTable(data_, "C", 1);
  // A damaged header; a name with a backslash; a name longer than the status table's 80
  // characters; a letter the status table's code page does not have.
  testsupport::WriteTextFile(std::filesystem::path(data_) / "B.DB", "not a Paradox table");
  // Ninety characters, ten more than the status table's name field holds.
  const std::string longName(90, 'D');
  // Each name is a copy of the good table C, so only its name keeps it from being listed.
  for (const std::string& name : {std::string("E\\F"), longName, std::string("\xE8\xA1\xA8")})
    std::filesystem::copy_file(std::filesystem::path(data_) / "C.DB",
                               std::filesystem::path(data_) / (name + ".DB"));
  testsupport::ScopedAliases aliases(
      dir_.Path(), "[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ + "\nDEFAULT DRIVER=PARADOX\n");
  for (const bool counted : {true, false}) {
    SCOPED_TRACE(counted ? "counted" : "names only");
    PrepareStatusTable(status_, statusQuery_);
    std::vector<std::string> notListed;
    TTableListHooks hooks = hooks_.Hooks();
    // Replaces the empty NotListed hook of HookLog, formatting each report as NotListedLine writes
    // it to the log.
    hooks.NotListed = [&](const std::string& table, const std::string& cause) {
      notListed.push_back(NotListedLine(table, cause));
    };
    if (counted) {
      ASSERT_TRUE(ListDesktopTables(source_, query_, "Podatki", dkParadox, "", status_, hooks));
    } else {
      ListDesktopTableNames(source_, status_, hooks);
    }
    std::vector<std::string> names;
    for (const Listed& row : ListedRows(status_)) names.push_back(row.name);
    // Listing names only reads no table: the damaged one and the one with a backslash are
    // listed, and their copy will say what is wrong with them.
    const std::vector<std::string> listed = counted
                                                ? std::vector<std::string>{"A", "C"}
                                                : std::vector<std::string>{"A", "B", "C", "E\\F"};
    EXPECT_EQ(names, listed);
    // Six tables in all: counted, A and C are listed and the other four are not; names only, four
    // are listed and the long and the last name are not.
    ASSERT_EQ(notListed.size(), counted ? 4u : 2u);
    // Sorting fixes the counted pass's order by the name after the common prefix: B, then the D
    // name, then E\F, then the last one.
    std::sort(notListed.begin(), notListed.end());
    if (counted) {
      EXPECT_TRUE(notListed[0].starts_with(" <-Tabela-> B <-Napaka-> ni na seznamu tabel: "))
          << notListed[0];
      EXPECT_TRUE(notListed[2].starts_with(" <-Tabela-> E\\F <-Napaka-> ")) << notListed[2];
    }
    // Every line is longer than its prefix and name alone would need, so it carries a cause.
    for (const std::string& line : notListed) EXPECT_GT(line.size(), 50u) << line;
    // The long name must appear whole, and in exactly one report.
    EXPECT_EQ(std::count_if(notListed.begin(), notListed.end(),
                            [&](const std::string& l) { return l.find(longName) != l.npos; }),
              1);
  }
  // The page "Tabele" was left for "Nastavitve" as after any listing.
  EXPECT_EQ(hooks_.events.back(), "repaint");
  EXPECT_EQ(hooks_.events[hooks_.events.size() - 2], "Nastavitve");
}

// A listing told which tables to take counts and lists only those, each numbered by its
// place among all: the damaged table it does not take is never read, so nothing is told.
TEST_F(DesktopTableListTest, AListingOfSomeTablesCountsOnlyThose) {
  MakeParadoxTable(data_, "A", 2);
  testsupport::WriteTextFile(std::filesystem::path(data_) / "B.DB", "not a Paradox table");
  MakeParadoxTable(data_, "C", 3);
  testsupport::ScopedAliases aliases(
      dir_.Path(), "[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ + "\nDEFAULT DRIVER=PARADOX\n");
  std::vector<std::string> notListed;
  // Default hooks: no page changes are logged.
  TTableListHooks hooks;
  hooks.NotListed = [&](const std::string& table, const std::string&) {
    notListed.push_back(table);
  };
  // Only C is taken, so B's damaged file is never opened and no NotListed report is made.
  hooks.Takes = [](const std::string& table) { return table == "C"; };
  ASSERT_TRUE(ListDesktopTables(source_, query_, "Podatki", dkParadox, "", status_, hooks));
  // No is 3 because C keeps its place among all three tables, B included.
  EXPECT_EQ(ListedRows(status_), (std::vector<Listed>{{"C", 3, 3}}));
  EXPECT_TRUE(notListed.empty()) << testing::PrintToString(notListed);
}

TEST_F(DesktopTableListTest, NamesOnlyListingWritesNoCounts) {
  MakeParadoxTable(data_, "ARTIKLI", 3);
  MakeParadoxTable(data_, "Order Details", 4);
  testsupport::ScopedAliases aliases(
      dir_.Path(), "[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ + "\nDEFAULT DRIVER=PARADOX\n");
  // ListDesktopTableNames is given an already open database; it is called here without hooks.
  source_.SetAliasName("Podatki");
  source_.Open();
  ListDesktopTableNames(source_, status_);
  EXPECT_EQ(ListedRows(status_), (std::vector<Listed>{{"ARTIKLI", 1, 0}, {"Order Details", 2, 0}}));
}

// The record counts of the shared tables, as tables.tsv gives them (read with pxlib).
std::map<std::string, int> SharedTableCounts(const std::filesystem::path& root) {
  // Keyed by the file path in the first column, for example "paradoxdriver/geog/NAME.DB", with the
  // fifth column's record count.
  std::map<std::string, int> counts;
  std::ifstream in(root / "tables.tsv");
  std::string line;
  // The first line is a header.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string path, version, verId, kind, records;
    std::getline(fields, path, '\t');
    std::getline(fields, version, '\t');
    std::getline(fields, verId, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, records, '\t');
    // stoi throws on a records field that is not a number.
    counts[path] = std::stoi(records);
  }
  return counts;
}

TEST_F(DesktopTableListTest, TheSharedParadoxTablesAreListedWithTheirRecordCounts) {
  const std::filesystem::path root = std::filesystem::path(SELVANE_TESTDATA_DIR) / "paradox";
  // The shared tables are optional, so their absence skips the test instead of failing it.
  if (!std::filesystem::exists(root / "tables.tsv"))
    GTEST_SKIP() << "shared Paradox tables not present in " << root;
  const std::map<std::string, int> known = SharedTableCounts(root);
  for (const char* folder : {"paradoxdriver/mtdemo", "paradoxdriver/areas", "paradoxdriver/geog"}) {
    SCOPED_TRACE(folder);
    testsupport::ScopedAliases aliases(
        dir_.Path(), "[Shared]\nDRIVER=STANDARD\nPATH=" + (root / folder).string() +
                         "\nDEFAULT DRIVER=PARADOX\n");
    ASSERT_TRUE(ListDesktopTables(source_, query_, "Shared", dkParadox, "", status_, {}));
    const std::vector<Listed> rows = ListedRows(status_);
    int files = 0;
    // Every .DB file of the folder, in any letter case, must give exactly one row.
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      files += ext == ".DB" ? 1 : 0;
    }
    EXPECT_EQ(static_cast<int>(rows.size()), files);
    for (const Listed& row : rows) {
      // The key is built as tables.tsv writes it, with an upper-case extension.
      const auto it = known.find(std::string(folder) + "/" + row.name + ".DB");
      ASSERT_NE(it, known.end()) << row.name;
      EXPECT_EQ(row.count, it->second) << row.name;
    }
    // Closed and emptied so the next folder starts from no rows and the listing reopens the
    // database.
    source_.Close();
    EmptyStatusTable(status_, statusQuery_);
  }
}

TEST_F(DesktopTableListTest, TheEmployeeDatabaseIsListedWithItsCountsAndLowerCaseNames) {
  const auto built = testsupport::EmployeeDatabase();
  // An empty path means the sample database could not be built here.
  if (built.empty()) GTEST_SKIP() << "employee.sql.gz or isql-fb not installed";
  const std::string file = dir_ / "employee.fdb";
  // The shared build is copied so the tables created below change only this test's file.
  std::filesystem::copy_file(built, file);
  testsupport::ScopedAliases aliases(dir_.Path(),
                                     "[EMPLOYEE]\nDRIVER=INTRBASE\nSERVER NAME=" + file + "\n");
  {
    // Names the engine keeps as written: lower case, a blank, a hyphen.
    TDatabase db;
    // A separate database name keeps this setup apart from source_ and its "dbLevo" name.
    db.SetDatabaseName("dbSetup");
    db.SetAliasName("EMPLOYEE");
    db.Params().Add("USER NAME=SYSDBA");
    db.Open();
    TQuery q;
    q.SetDatabaseName("dbSetup");
    for (const char* sql :
         {"CREATE TABLE \"stanje 2024\" (ID INTEGER)", "INSERT INTO \"stanje 2024\" VALUES (1)",
          "INSERT INTO \"stanje 2024\" VALUES (2)", "CREATE TABLE \"obracun-1\" (ID INTEGER)"}) {
      q.SQL().Clear();
      q.SQL().Add(sql);
      q.ExecSQL();
    }
    db.Close();
  }
  ASSERT_TRUE(ListDesktopTables(source_, query_, "EMPLOYEE", dkInterBase,
                                InterBasePasswordSetting(nullptr), status_, {}));
  EXPECT_TRUE(messages_.empty());
  std::map<std::string, int> counts;
  // Counts are gathered into a map by name, so the comparison below does not depend on row order.
  for (const Listed& row : ListedRows(status_)) counts[row.name] = row.count;
  // The sample's counts, as isql-fb counts them in the same database.
  EXPECT_EQ(counts, (std::map<std::string, int>{{"COUNTRY", 16},
                                                {"CUSTOMER", 15},
                                                {"DEPARTMENT", 21},
                                                {"EMPLOYEE", 42},
                                                {"EMPLOYEE_PROJECT", 28},
                                                {"JOB", 31},
                                                {"PROJECT", 6},
                                                {"PROJ_DEPT_BUDGET", 24},
                                                {"SALARY_HISTORY", 49},
                                                {"SALES", 33},
                                                {"obracun-1", 0},
                                                {"stanje 2024", 2}}));
}

}  // namespace
}  // namespace selvane
