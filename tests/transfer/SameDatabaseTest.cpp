// A run whose destination is the database it reads must leave that database as it was: it is
// refused before anything is dropped, created or written, with one error-log line. Every run
// here ticks "Drop", the option that emptied the source when such a run was let through.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TransferFixture.h"
#include "support/RealDrivers.h"

namespace selvane::transfertest {
namespace {

// The text that the refusal of a whole run writes into its single error-log line. The tests look
// for it as a substring of that line, never as the whole line.
constexpr const char* kSameDatabaseText = "Izvor in cilj sta ista baza podatkov";
// The text that the refusal of one table writes. In the two-host-name case it follows the table's
// name and the error marker in that table's line.
constexpr const char* kSameTableText = "ciljna tabela je izvorna tabela";

// Counts the lines that hold `text` anywhere, so an empty list gives 0. The Paradox and InterBase
// test uses it to show that the one line it got is the refusal.
int LinesWith(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

// Makes the fixture's alias makers public so that the case lambdas, which receive the fixture by
// reference, can call them.
class SameDatabase : public TransferFixture {
 public:
  // For the cases, which name the destination.
  using TransferFixture::InterBaseAlias;
  using TransferFixture::ParadoxAlias;

 protected:
  // One run with "Drop" ticked over `ends`; ODBC ends connect as they were set up.
  TRunOutcome Run(const TTransferEnds& ends) {
    // Every run ticks DropExisting, so a run that is let through would drop tables at the
    // destination. That is why the record count of the source is checked after each run.
    TTransferObjects objects = Objects();
    TTransferOptions options;
    options.DropExisting = true;
    TTransferRun run(objects, ends, options);
    Hook(run);
    // Connects each ODBC end with whatever the connection already holds, instead of pointing it
    // anywhere. The connections the tests set up beforehand are therefore exactly what the run
    // uses. A failing Connect throws rather than returning false.
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
      connection.Connect();
      return true;
    };
    run.TransferDatabase(TTransferMode::tmSingle);
    return run.Outcome();
  }

  // Opens its own database under the name "dbCount" so that the fixture's source and destination
  // databases stay as they are. The count is taken before and after a run.
  int DesktopRecords(const std::string& alias, TDatabaseKind kind, const std::string& table) {
    TDatabase database;
    database.SetDatabaseName("dbCount");
    EXPECT_TRUE(OpenByAlias(database, alias, kind, true));
    TTable counted;
    counted.SetDatabaseName("dbCount");
    counted.SetTableName(table);
    counted.Open();
    const int records = counted.RecordCount();
    counted.Close();
    database.Close();
    return records;
  }
};

// Two names for one folder or one file: by a second alias, and by a symbolic link.
struct DesktopCase {
  const char* name;
  TDatabaseKind kind;
  // Makes the source (alias "SRC", holding table T) and answers the destination's alias.
  std::function<std::string(SameDatabase&, const std::filesystem::path&)> destination;
  // Whether the run must be refused. It is false only for the copied folder, which is another
  // database and must receive every record.
  bool refused;
};

TEST_F(SameDatabase, TheSameFolderOrFileByAnyNameIsRefusedAndLeftAsItWas) {
  const std::filesystem::path root = dir.Path() / "ends";
  std::filesystem::create_directories(root);
  const std::vector<DesktopCase> cases = {
      {"a second alias to the Paradox folder", dkParadox,
       [](SameDatabase& t, const std::filesystem::path& folder) {
         return t.ParadoxAlias("PX_SECOND", folder);
       },
       true},
      {"a symbolic link to the Paradox folder", dkParadox,
       [](SameDatabase& t, const std::filesystem::path& folder) {
         // `folder` is place/px, so the link lands in this case's own numbered place, and "link"
         // cannot clash with a link made by another case.
         const auto link = folder.parent_path() / "link";
         std::filesystem::create_directory_symlink(folder, link);
         return t.ParadoxAlias("PX_LINK", link);
       },
       true},
      {"a copy of the Paradox folder (another database)", dkParadox,
       [](SameDatabase& t, const std::filesystem::path& folder) {
         // An empty folder beside the source. The run creates T there, so the case expects no
         // refusal and the same record count at the destination.
         const auto copy = folder.parent_path() / "copy";
         std::filesystem::create_directories(copy);
         return t.ParadoxAlias("PX_COPY", copy);
       },
       false},
      {"a second alias to the InterBase file", dkInterBase,
       [](SameDatabase& t, const std::filesystem::path& file) {
         return t.InterBaseAlias("IB_SECOND", file);
       },
       true},
      {"a symbolic link to the InterBase file", dkInterBase,
       [](SameDatabase& t, const std::filesystem::path& file) {
         // `file` is dir.Path()/N.fdb, so the link sits in the shared test directory. Only this
         // one case makes "link.fdb".
         const auto link = file.parent_path() / "link.fdb";
         std::filesystem::create_symlink(file, link);
         return t.InterBaseAlias("IB_LINK", link);
       },
       true},
  };
  // Ticked once for every case, because each source, Paradox or InterBase, holds its table under
  // the name T.
  Tick("T");
  int caseNumber = 0;
  for (const DesktopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases are numbered from 1, and each gets its own folder, alias and database name, so no case
    // sees the files of another.
    const std::filesystem::path place = root / std::to_string(++caseNumber);
    std::filesystem::create_directories(place);
    std::string source;
    std::filesystem::path where;
    if (c.kind == dkParadox) {
      where = place / "px";
      std::filesystem::create_directories(where);
      CopyParadoxTable(TestData() / "paradoxdriver/db/CUSTOMER.DB", where, "T");
      source = ParadoxAlias("SRC" + std::to_string(caseNumber), where);
    } else {
      // Three records in the InterBase source. `where` names that database's file by the same
      // number, for the destination to alias or link.
      source = InterBaseDatabase(std::to_string(caseNumber),
                                 {"CREATE TABLE T (A INTEGER)", "INSERT INTO T VALUES (1)",
                                  "INSERT INTO T VALUES (2)", "INSERT INTO T VALUES (3)"});
      where = dir.Path() / (std::to_string(caseNumber) + ".fdb");
    }
    // Made only after the source exists, because the aliases and links point at it.
    const std::string dest = c.destination(*this, where);
    const int before = DesktopRecords(source, c.kind, "T");
    ASSERT_GT(before, 0);
    // The log keeps the lines of earlier cases. Only those written after this point belong to this
    // run.
    const std::size_t linesBefore = errorLog.Lines().size();

    const TRunOutcome outcome = Run(DesktopEnds(source, c.kind, dest, c.kind));

    const std::vector<std::string> lines(errorLog.Lines().begin() + linesBefore,
                                         errorLog.Lines().end());
    EXPECT_EQ(outcome.SameDatabase, c.refused);
    // Holds whether or not the run was refused: the source keeps every record either way.
    EXPECT_EQ(DesktopRecords(source, c.kind, "T"), before);
    if (c.refused) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(LinesWith(lines, kSameDatabaseText), 1) << lines.front();
      EXPECT_FALSE(outcome.EverythingArrived());
      // Nothing was copied, so the transfer count of T stays at 0.
      EXPECT_EQ(Transfered("T"), 0);
    } else {
      // A copy that is let through writes no lines at all and delivers the same number of records.
      EXPECT_EQ(lines, std::vector<std::string>{});
      EXPECT_EQ(DesktopRecords(dest, c.kind, "T"), before);
    }
  }
}

// The ODBC ends: one table of the database, three records, that must still be there after
// each run.
class SameOdbcDatabase : public SameDatabase {
 protected:
  // Replaces the fixture's setup with test::FixtureSettings() alone. The ODBC ends are set up by
  // each test.
  void SetUp() override { test::FixtureSettings(); }

  // maker_ is a connection of its own, apart from the run's two ends. Make must come before Exec
  // or Records, which both use it.
  void Make(const test::RealDriver& driver) {
    driver.UseDataSource(maker_);
    maker_.Connect();
    Exec("CREATE TABLE " + table + " (id INTEGER)");
    Exec("INSERT INTO " + table + " VALUES (1)");
    Exec("INSERT INTO " + table + " VALUES (2)");
    Exec("INSERT INTO " + table + " VALUES (3)");
    Tick(table);
  }
  // Disconnects the run's two ends first, then drops the table only if maker_ ever connected. Any
  // exception is swallowed so that the destructor cannot throw.
  ~SameOdbcDatabase() override {
    try {
      sourceConnection.Disconnect();
      destConnection.Disconnect();
      if (maker_.Connected()) Exec("DROP TABLE " + table);
    } catch (...) {
    }
  }
  void Exec(const std::string& sql) {
    THstmt statement;
    statement.SetHdbc(&maker_);
    statement.SetSQL(sql);
    statement.Execute();
  }
  // The count comes back as the driver's text, which the tests compare with "3".
  std::string Records() {
    THstmt statement;
    statement.SetHdbc(&maker_);
    statement.SetSQL("SELECT COUNT(*) FROM " + table);
    statement.Execute();
    EXPECT_TRUE(statement.FetchNext());
    return statement.ColString(1);
  }
  // Both ends are of the server kind with empty aliases. The run takes them from sourceConnection
  // and destConnection through the hook in Run.
  TTransferEnds OdbcEnds() { return DesktopEnds("", dkSqlServer, "", dkSqlServer); }

  // A connection by driver and attribute lines, with the driver's login.
  static void ByAttributes(THdbc& connection, const test::RealDriver& driver,
                           const std::vector<std::string>& attributes) {
    connection.SetDriver(driver.driver);
    connection.SetUserName(driver.UserName());
    connection.SetPassword(driver.Password());
    // Cleared first, so that no attribute line set up earlier stays behind.
    connection.Attributes().Clear();
    for (const std::string& line : attributes) connection.Attributes().Add(line);
  }

  // A unique name per fixture, so the table cannot collide with another on the same server.
  const std::string table = test::UniqueName("samedb");
  THdbc maker_;
};

TEST_F(SameOdbcDatabase, PostgreSqlReachedByTwoDataSourcesOrAConnectionStringIsRefused) {
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  Make(pg);
  const std::vector<std::string> attributes = pg.DriverAttributes();
  struct Case {
    const char* name;
    std::function<void(THdbc&)> source;
    std::function<void(THdbc&)> dest;
  };
  const std::vector<Case> cases = {
      {"one data source at both ends", [&](THdbc& c) { pg.UseDataSource(c); },
       [&](THdbc& c) { pg.UseDataSource(c); }},
      // selvane_mssql names the same server, port and database under another driver name.
      {"two data sources to one database", [&](THdbc& c) { pg.UseDataSource(c); },
       [&](THdbc& c) {
         pg.UseDataSource(c);
         // The data source name is replaced after pg.UseDataSource has filled in the rest.
         c.SetDataSource("selvane_mssql");
       }},
      {"a data source and a connection string", [&](THdbc& c) { pg.UseDataSource(c); },
       [&](THdbc& c) { ByAttributes(c, pg, attributes); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t linesBefore = errorLog.Lines().size();
    // Every case starts from bare connections: disconnected, no attributes and no driver. A case
    // that uses a data source therefore inherits nothing from the one before.
    sourceConnection.Disconnect();
    destConnection.Disconnect();
    sourceConnection.Attributes().Clear();
    destConnection.Attributes().Clear();
    sourceConnection.SetDriver("");
    destConnection.SetDriver("");
    c.source(sourceConnection);
    c.dest(destConnection);
    const TRunOutcome outcome = Run(OdbcEnds());
    // Each of the three ways is refused for the database as a whole, before any table is touched.
    EXPECT_TRUE(outcome.SameDatabase);
    ASSERT_EQ(errorLog.Lines().size(), linesBefore + 1);
    EXPECT_NE(errorLog.Lines().back().find(kSameDatabaseText), std::string::npos)
        << errorLog.Lines().back();
    EXPECT_EQ(Records(), "3");
  }
}

// "localhost" and "127.0.0.1" are one server that the driver's answers cannot prove one; the
// server's own answer refuses each table, which is the one being read.
TEST_F(SameOdbcDatabase, PostgreSqlReachedByTwoHostNamesRefusesEveryTableItWouldRead) {
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  Make(pg);
  std::vector<std::string> byName = pg.DriverAttributes();
  // Only the first attribute line of the destination is replaced by a host name. The source keeps
  // the driver's own lines.
  byName[0] = "SERVER=localhost";
  ByAttributes(sourceConnection, pg, pg.DriverAttributes());
  ByAttributes(destConnection, pg, byName);
  const TRunOutcome outcome = Run(OdbcEnds());
  // The database is not refused as a whole, but its only table is: one table equals its source, so
  // source and destination are found the same.
  EXPECT_FALSE(outcome.SameDatabase);
  EXPECT_EQ(outcome.TablesSameAsSource, 1);
  EXPECT_TRUE(outcome.SourceIsDestination());
  ASSERT_EQ(errorLog.Lines().size(), 1u);
  // The refusal line reads " <-Tabela-> " then the table's name, then " <-Napaka-> " and the
  // refusal text.
  EXPECT_NE(errorLog.Lines().front().find(" <-Tabela-> " + table + " <-Napaka-> " + kSameTableText),
            std::string::npos)
      << errorLog.Lines().front();
  EXPECT_EQ(Records(), "3");
}

TEST_F(SameOdbcDatabase, MariaDbByOneDataSourceIsRefused) {
  const test::RealDriver& maria = test::MariaDbDriver();
  Make(maria);
  maria.UseDataSource(sourceConnection);
  maria.UseDataSource(destConnection);
  const TRunOutcome outcome = Run(OdbcEnds());
  EXPECT_TRUE(outcome.SameDatabase);
  ASSERT_EQ(errorLog.Lines().size(), 1u);
  EXPECT_NE(errorLog.Lines().front().find(kSameDatabaseText), std::string::npos);
  EXPECT_EQ(Records(), "3");
}

// One SQLite file by its path and by a symbolic link to it.
TEST_F(SameOdbcDatabase, SqliteFileByItsPathAndByALinkIsRefused) {
  const test::RealDriver& sqlite = test::FindRealDriver("SQLite");
  const std::string file = test::ScratchFile("same.db");
  const std::string link = file + ".link";
  // SQLite reaches a file rather than a data source, so maker_ is set up by attributes here
  // instead of by Make.
  ByAttributes(maker_, sqlite, {"Database=" + file});
  maker_.Connect();
  Exec("CREATE TABLE " + table + " (id INTEGER)");
  Exec("INSERT INTO " + table + " VALUES (1), (2), (3)");
  Tick(table);
  // The link is created only after the table exists, and the destination end names the file
  // through it.
  std::filesystem::create_symlink(file, link);
  ByAttributes(sourceConnection, sqlite, {"Database=" + file});
  ByAttributes(destConnection, sqlite, {"Database=" + link});
  const TRunOutcome outcome = Run(OdbcEnds());
  EXPECT_TRUE(outcome.SameDatabase);
  ASSERT_EQ(errorLog.Lines().size(), 1u);
  EXPECT_NE(errorLog.Lines().front().find(kSameDatabaseText), std::string::npos);
  EXPECT_EQ(Records(), "3");
  // Removes only the link. The table is dropped through maker_ by the destructor.
  std::filesystem::remove(link);
}

}  // namespace
}  // namespace selvane::transfertest
