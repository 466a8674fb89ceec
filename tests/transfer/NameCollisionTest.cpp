// Source names that would be one table or one column at the destination are refused before
// anything is created, with a line naming both; names the destination keeps apart arrive
// apart.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TransferFixture.h"
#include "support/RealDrivers.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/dialects/Identifier.h"
#include "transfer/schema/NameCollisions.h"

namespace selvane::transfertest {
namespace {

// `stem` made `length` bytes long with "x", then `last`.
std::string NameOf(std::string stem, std::size_t length, const std::string& last) {
  stem.resize(length - last.size(), 'x');
  return stem + last;
}

const std::string kLongA = NameOf("dolgo_ime", 64, "1");
const std::string kLongB = NameOf("dolgo_ime", 64, "2");

struct TableNamesCase {
  TDialectKind dest;
  std::vector<std::string> tables;
  // Refused (the later of a colliding pair), naming the earlier one.
  std::map<std::string, std::string> refused;
};

TEST(NameCollisions, TablesThatLandAsOneAreFoundPerDestination) {
  const std::vector<TableNamesCase> cases = {
      // Plain names fold to lower case; every name is cut at 63 bytes.
      {TDialectKind::PostgreSql, {"Racuni", "RACUNI"}, {{"RACUNI", "Racuni"}}},
      {TDialectKind::PostgreSql, {kLongA, kLongB}, {{kLongB, kLongA}}},
      // A quoted name keeps its letters: "Zapis$" and "ZAPIS$" stay apart.
      {TDialectKind::PostgreSql, {"Zapis$", "ZAPIS$"}, {}},
      // Table names are files whose case counts on Linux; 64 characters fit.
      {TDialectKind::MariaDb, {"Racuni", "RACUNI"}, {}},
      {TDialectKind::MariaDb, {kLongA, kLongB}, {}},
      {TDialectKind::Sqlite,
       {"Racuni", "RACUNI", "racuni"},
       {{"RACUNI", "Racuni"}, {"racuni", "Racuni"}}},
      {TDialectKind::Sqlite, {kLongA, kLongB}, {}},
      {TDialectKind::Paradox, {"Racuni", "RACUNI"}, {{"RACUNI", "Racuni"}}},
      // "Racuni" is quoted (it has lower-case letters) and keeps them; RACUNI is plain.
      {TDialectKind::InterBase, {"Racuni", "RACUNI"}, {}},
  };
  for (const TableNamesCase& c : cases) {
    SCOPED_TRACE(std::string(DialectKindName(c.dest)) + ": " + c.tables.front());
    const auto refusals = TableNameRefusals(c.tables, FixedDialect(c.dest).Identifiers);
    ASSERT_EQ(refusals.size(), c.refused.size());
    for (const auto& [later, earlier] : c.refused) {
      ASSERT_EQ(refusals.count(later), 1u) << later;
      EXPECT_NE(refusals.at(later).find("\"" + earlier + "\""), std::string::npos)
          << refusals.at(later);
    }
  }
}

// PostgreSQL cuts at 63 bytes, never inside a character; the others keep a long name whole
// (and refuse it if it is too long, which a refused CREATE tells).
TEST(NameCollisions, PostgreSqlCutsANameWhereACharacterStarts) {
  const TIdentifierRules& pg = FixedDialect(TDialectKind::PostgreSql).Identifiers;
  const std::string straddling = std::string(62, 'a') + "č";  // 64 bytes, č at 62-63
  EXPECT_EQ(LandedName(straddling, pg), std::string(62, 'a'));
  EXPECT_EQ(LandedName(kLongA, pg), kLongA.substr(0, 63));
  EXPECT_EQ(LandedName("Racuni", pg), "racuni");
  EXPECT_EQ(LandedName("Racuni", FixedDialect(TDialectKind::MariaDb).Identifiers), "Racuni");
  EXPECT_EQ(LandedName(kLongA, FixedDialect(TDialectKind::MariaDb).Identifiers), kLongA);
}

// Real runs: a source whose names collide at some destinations and not at others.
class NameCollisionRun : public TransferFixture {
 protected:
  void SetUp() override { test::FixtureSettings(); }
  ~NameCollisionRun() override {
    try {
      sourceConnection.Disconnect();
      destConnection.Disconnect();
      for (const auto& [driver, sql] : cleanup_) {
        THdbc connection;
        driver->UseDataSource(connection);
        connection.Connect();
        Exec(connection, sql);
      }
    } catch (...) {
    }
  }

  static void Exec(THdbc& dbc, const std::string& sql) {
    THstmt statement;
    statement.SetHdbc(&dbc);
    statement.SetSQL(sql);
    statement.Execute();
  }
  static std::string Value(THdbc& dbc, const std::string& sql) {
    THstmt statement;
    statement.SetHdbc(&dbc);
    statement.SetSQL(sql);
    statement.Execute();
    EXPECT_TRUE(statement.FetchNext()) << sql;
    return statement.ColString(1);
  }
  static void ByAttributes(THdbc& connection, const test::RealDriver& driver,
                           const std::vector<std::string>& attributes) {
    connection.SetDataSource("");
    connection.SetDriver(driver.driver);
    connection.SetUserName(driver.UserName());
    connection.SetPassword(driver.Password());
    connection.Attributes().Clear();
    for (const std::string& line : attributes) connection.Attributes().Add(line);
  }

  TRunOutcome Run(const TTransferEnds& ends) {
    TTransferObjects objects = Objects();
    TTransferOptions options;
    options.DropExisting = true;
    TTransferRun run(objects, ends, options);
    Hook(run);
    run.Hooks.ConnectDataSource = [](THdbc& connection, const std::string&, bool) {
      connection.Connect();
      return true;
    };
    run.TransferDatabase(TTransferMode::tmSingle);
    return run.Outcome();
  }

  // Statements run after the test, each on a connection of its own to the driver's database.
  std::vector<std::pair<const test::RealDriver*, std::string>> cleanup_;
  THdbc helper_;
};

// Columns "a" and "A" of a PostgreSQL table (made with quotes): one column where the
// destination ignores the case of column names, two at InterBase, which keeps a quoted
// name's case. Each must land in its own column there, never both in the first.
TEST_F(NameCollisionRun, ColumnsDifferingOnlyInCaseAreRefusedOrKeptApartPerDestination) {
  const test::RealDriver& pg = test::FindRealDriver("PostgreSQL");
  const std::string table = test::UniqueName("dvoj");
  pg.UseDataSource(helper_);
  helper_.Connect();
  Exec(helper_, "CREATE TABLE " + table + " (a INTEGER, \"A\" INTEGER)");
  Exec(helper_, "INSERT INTO " + table + " VALUES (1, 2)");
  cleanup_.push_back({&pg, "DROP TABLE " + table});
  Tick(table);

  enum class Dest { Sqlite, MariaDb, Paradox, InterBase };
  struct Case {
    const char* name;
    Dest dest;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"SQLite", Dest::Sqlite, true},
      {"MariaDB", Dest::MariaDb, true},
      {"Paradox", Dest::Paradox, true},
      {"InterBase", Dest::InterBase, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t linesBefore = errorLog.Lines().size();
    pg.UseDataSource(sourceConnection);
    std::string destName;
    TDatabaseKind destKind = dkSqlServer;
    switch (c.dest) {
      case Dest::Sqlite:
        ByAttributes(destConnection, test::FindRealDriver("SQLite"),
                     {"Database=" + test::ScratchFile("dvoj.db")});
        break;
      case Dest::MariaDb:
        test::MariaDbDriver().UseDataSource(destConnection);
        destConnection.SetDriver("");
        destConnection.Attributes().Clear();
        break;
      case Dest::Paradox:
        destName = ParadoxDirectory("dvoj");
        destKind = dkParadox;
        break;
      case Dest::InterBase:
        destName = InterBaseDatabase("dvoj");
        destKind = dkInterBase;
        break;
    }
    const TRunOutcome outcome = Run(DesktopEnds("", dkSqlServer, destName, destKind));
    const std::vector<std::string> lines(errorLog.Lines().begin() + linesBefore,
                                         errorLog.Lines().end());
    if (c.refused) {
      EXPECT_EQ(outcome.TablesRefused, 1);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines.front().find(" <-Tabela-> " + table + " <-Napaka-> stolpca \"a\" in \"A\""),
                std::string::npos)
          << lines.front();
      if (c.dest == Dest::MariaDb) {
        THdbc maria;
        test::MariaDbDriver().UseDataSource(maria);
        maria.Connect();
        EXPECT_EQ(Value(maria,
                        "SELECT COUNT(*) FROM information_schema.tables WHERE "
                        "table_schema = DATABASE() AND table_name = '" +
                            table + "'"),
                  "0");
      }
      continue;
    }
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(Transfered(table), 1);
    ASSERT_TRUE(OpenByAlias(destDatabase, destName, destKind, true));
    destTable.Close();
    destTable.SetDatabaseName("dbDesno");
    destTable.SetTableName(table);
    destTable.Open();
    std::map<std::string, std::string> byName;
    for (int i = 0; i < destTable.FieldCount(); ++i)
      byName[destTable.Fields(i).FieldName()] = destTable.Fields(i).AsString();
    EXPECT_EQ(byName, (std::map<std::string, std::string>{{"a", "1"}, {"A", "2"}}));
    destTable.Close();
    destDatabase.Close();
  }
}

// Two 64-character table names that differ only in their last character, and a 64-byte
// column name, from SQLite: PostgreSQL would cut all three at 63 bytes, MariaDB keeps them.
TEST_F(NameCollisionRun, NamesPastPostgreSqlsLimitAreRefusedThereAndArriveInMariaDb) {
  const test::RealDriver& sqlite = test::FindRealDriver("SQLite");
  const std::string stem = test::UniqueName("d");
  const std::string first = NameOf(stem, 64, "1");
  const std::string second = NameOf(stem, 64, "2");
  const std::string wide = NameOf(stem, 63, "w");
  const std::string column = NameOf("stolpec", 64, "9");
  ByAttributes(sourceConnection, sqlite, {"Database=" + test::ScratchFile("long.db")});
  sourceConnection.Connect();
  for (const std::string& t : {first, second}) {
    Exec(sourceConnection, "CREATE TABLE " + t + " (id INTEGER)");
    Exec(sourceConnection, "INSERT INTO " + t + " VALUES (1), (2)");
  }
  Exec(sourceConnection, "CREATE TABLE " + wide + " (id INTEGER, " + column + " INTEGER)");
  Exec(sourceConnection, "INSERT INTO " + wide + " VALUES (1, 10)");
  for (const std::string& t : {first, second, wide}) Tick(t);

  struct Case {
    const test::RealDriver& driver;
    bool cuts;
  };
  const std::vector<Case> cases = {{test::FindRealDriver("PostgreSQL"), true},
                                   {test::MariaDbDriver(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver.name);
    const std::size_t linesBefore = errorLog.Lines().size();
    c.driver.UseDataSource(destConnection);
    for (const std::string& t : {first, second, wide})
      cleanup_.push_back({&c.driver, "DROP TABLE IF EXISTS " + t});
    const TRunOutcome outcome = Run(DesktopEnds("", dkSqlServer, "", dkSqlServer));
    const std::vector<std::string> lines(errorLog.Lines().begin() + linesBefore,
                                         errorLog.Lines().end());
    EXPECT_EQ(Transfered(first), 2);
    if (c.cuts) {
      EXPECT_EQ(outcome.TablesRefused, 2);
      EXPECT_EQ(Transfered(second), 0);
      EXPECT_EQ(Transfered(wide), 0);
      ASSERT_EQ(lines.size(), 2u);
      auto lineOf = [&lines](const std::string& table) {
        for (const std::string& line : lines)
          if (line.rfind(" <-Tabela-> " + table + " <-Napaka-> ", 0) == 0) return line;
        return std::string();
      };
      EXPECT_NE(lineOf(second).find("\"" + first + "\""), std::string::npos) << lineOf(second);
      EXPECT_NE(lineOf(wide).find("ime stolpca \"" + column + "\""), std::string::npos)
          << lineOf(wide);
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{});
      EXPECT_EQ(Transfered(second), 2);
      EXPECT_EQ(Transfered(wide), 1);
    }
  }
}

}  // namespace
}  // namespace selvane::transfertest
