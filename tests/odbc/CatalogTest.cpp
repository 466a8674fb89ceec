#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Text.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "support/RealDrivers.h"

namespace selvane {
namespace {

using test::RealDriver;

TEST(CatalogTypesTest, ListsTheQuotedTypeNamesInTheirOrder) {
  struct Case {
    TTableTypes types;
    std::string list;
  };
  const Case cases[] = {
      {{TTableType::ttTable}, "'TABLE'"},
      {{TTableType::ttSystem, TTableType::ttTable, TTableType::ttView},
       "'TABLE', 'VIEW', 'SYSTEM TABLE'"},
      {{TTableType::ttView, TTableType::ttSystem}, "'VIEW', 'SYSTEM TABLE'"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TableTypeList(c.types), c.list);
}

TEST(CatalogTypesTest, MapsReportedTypesAndTakesAnythingElseAsATable) {
  struct Case {
    std::string reported;
    TTableType type;
  };
  const Case cases[] = {
      {"TABLE", TTableType::ttTable},
      {" view ", TTableType::ttView},
      {"SYSTEM TABLE", TTableType::ttSystem},
      {"system table  ", TTableType::ttSystem},
      {"SYNONYM", TTableType::ttTable},
      {"MATERIALIZED VIEW", TTableType::ttTable},
      {"GLOBAL TEMPORARY", TTableType::ttTable},
      {"", TTableType::ttTable},
  };
  for (const Case& c : cases) EXPECT_EQ(TableTypeOf(c.reported), c.type) << c.reported;
}

TEST(CatalogTypesTest, CutsTheVersionOffProcedureNames) {
  EXPECT_EQ(ProcedureNameOf("sp_Izracun;1"), "sp_Izracun");
  EXPECT_EQ(ProcedureNameOf(" sp_Izracun ;12"), "sp_Izracun");
  EXPECT_EQ(ProcedureNameOf("sp_Izracun"), "sp_Izracun");
  EXPECT_EQ(ProcedureNameOf(";1"), "");
}

TEST(CatalogTest, StartsWithTheDefaultsAndBothListsStale) {
  TOECatalog catalog;
  EXPECT_EQ(catalog.hDbc(), nullptr);
  EXPECT_EQ(catalog.TableOwner(), "");
  EXPECT_EQ(catalog.TableName(), "%");
  EXPECT_EQ(catalog.TableType(), (TTableTypes{TTableType::ttTable, TTableType::ttView}));
  EXPECT_EQ(catalog.ProcedureOwner(), "");
  EXPECT_EQ(catalog.ProcedureName(), "%");
  EXPECT_TRUE(catalog.TablesStale());
  EXPECT_TRUE(catalog.ProceduresStale());
}

TEST(CatalogTest, RefusesToReadWithoutConnection) {
  TOECatalog catalog;
  catalog.SetName("oeCatalog");
  for (const auto& read : std::vector<std::function<void()>>{
           [&] { catalog.Tables(); }, [&] { catalog.Procedures(); }, [&] { catalog.TableNames(); },
           [&] { catalog.FindProcedure("", "x"); }}) {
    try {
      read();
      ADD_FAILURE() << "no exception";
    } catch (const EODBC&) {
      ADD_FAILURE() << "raised as EODBC";
    } catch (const EQuarnelix& e) {
      EXPECT_STREQ(e.what(), "Property Hdbc of oeCatalog not set.");
    }
  }
  EXPECT_TRUE(catalog.TablesStale());
}

// Connections of the same owner: the first one found at creation, one added later while unset,
// and none once it is gone.
TEST(CatalogTest, FollowsTheConnectionsOfItsOwner) {
  TComponent form;
  THdbc& first = form.CreateOwned<THdbc>();
  form.CreateOwned<THdbc>();
  TOECatalog& catalog = form.CreateOwned<TOECatalog>(&form);
  EXPECT_EQ(catalog.hDbc(), &first);
  std::unique_ptr<TComponent> gone = form.RemoveComponent(first);
  gone.reset();
  EXPECT_EQ(catalog.hDbc(), nullptr);
  THdbc& added = form.CreateOwned<THdbc>();
  EXPECT_EQ(catalog.hDbc(), &added);

  // A connection of another owner does not become the catalog's.
  TComponent other;
  TOECatalog& lonely = other.CreateOwned<TOECatalog>(&other);
  form.CreateOwned<THdbc>();
  EXPECT_EQ(lonely.hDbc(), nullptr);
}

class CatalogDriverTest : public ::testing::TestWithParam<RealDriver> {
 protected:
  void SetUp() override {
    GetParam().UseDataSource(dbc);
    prefix = test::UniqueName("kat");
  }
  void TearDown() override {
    for (auto it = dropped_.rbegin(); it != dropped_.rend(); ++it) {
      try {
        Exec("DROP " + *it);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "could not drop " << *it << ": " << e.what();
      }
    }
  }

  void Exec(const std::string& sql) {
    THstmt stmt;
    stmt.SetHdbc(&dbc);
    stmt.SetSQL(sql);
    stmt.Execute();
  }
  // Creates a table or view "prefix_suffix" and drops it after the test.
  std::string Create(const std::string& kind, const std::string& suffix, const std::string& body) {
    const std::string name = prefix + "_" + suffix;
    Exec("CREATE " + kind + " " + name + " " + body);
    dropped_.push_back(kind + " " + name + (kind == "SCHEMA" ? " CASCADE" : ""));
    return name;
  }
  std::vector<std::string> Names(TOECatalog& catalog) {
    const TStringList& names = catalog.TableNames();
    return {names.begin(), names.end()};
  }

  THdbc dbc;
  std::string prefix;

 private:
  std::vector<std::string> dropped_;
};

TEST_P(CatalogDriverTest, ReadsTablesAndViewsByTypeWithTrimmedPatterns) {
  const std::string table = Create("TABLE", "artikli", "(id INTEGER, naziv VARCHAR(20))");
  const std::string view = Create("VIEW", "pregled", "AS SELECT id FROM " + table);
  TOECatalog catalog;
  catalog.SetHdbc(&dbc);
  catalog.SetTableName("  " + prefix + "%  ");

  // The SQLite driver reads a type list only up to its first blank, so of "'TABLE', 'VIEW'"
  // it takes the tables alone.
  const std::vector<std::string> tablesAndViews = GetParam().serverBased
                                                      ? std::vector<std::string>{table, view}
                                                      : std::vector<std::string>{table};
  EXPECT_EQ(Names(catalog), tablesAndViews);
  EXPECT_EQ(catalog.TableName(), prefix + "%");
  EXPECT_EQ(catalog.Tables()[0].TableType, TTableType::ttTable);

  catalog.SetTableType({TTableType::ttTable});
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{table}));
  catalog.SetTableType({TTableType::ttView});
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{view}));
  EXPECT_EQ(catalog.Tables()[0].TableType, TTableType::ttView);
  // The empty set asks for every type.
  catalog.SetTableType({});
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{table, view}));
}

TEST_P(CatalogDriverTest, KeepsWhatItReadUntilSomethingMarksItStale) {
  const std::string first = Create("TABLE", "a", "(id INTEGER)");
  TOECatalog catalog;
  catalog.SetHdbc(&dbc);
  catalog.SetTableName(prefix + "%");
  EXPECT_EQ(catalog.Tables().Count(), 1);
  EXPECT_FALSE(catalog.TablesStale());

  const std::string second = Create("TABLE", "b", "(id INTEGER)");
  catalog.SetTableName(prefix + "%");  // the same value
  catalog.SetProcedureName("x%");      // the other list
  EXPECT_FALSE(catalog.TablesStale());
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{first}));

  catalog.RefreshCatalog();
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{first, second}));
  catalog.SetTableOwner("nobody_owns_this");
  EXPECT_TRUE(catalog.TablesStale());
  catalog.SetHdbc(&dbc);
  EXPECT_TRUE(catalog.ProceduresStale());
}

TEST_P(CatalogDriverTest, ReleasingTheStatementFreesItsHandle) {
  Create("TABLE", "a", "(id INTEGER)");
  TOECatalog catalog;
  catalog.SetHdbc(&dbc);
  catalog.SetTableName(prefix + "%");
  catalog.Tables();
  EXPECT_EQ(dbc.Children().Count(), 1);
  catalog.ReleaseStatement();
  EXPECT_EQ(dbc.Children().Count(), 0);
  catalog.RefreshCatalog();
  EXPECT_EQ(catalog.Tables().Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(EachDriver, CatalogDriverTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

// Schemas, stored procedures and a server that goes away: PostgreSQL only.
class CatalogServerTest : public CatalogDriverTest {};

TEST_P(CatalogServerTest, TrimsTheOwnerAndReadsOnlyItsTables) {
  const std::string schema = Create("SCHEMA", "shema", "");
  Exec("CREATE TABLE " + schema + ".artikli (id INTEGER)");
  Exec("CREATE TABLE " + schema + ".kupci (id INTEGER)");
  TOECatalog catalog;
  catalog.SetHdbc(&dbc);
  catalog.SetTableOwner("  " + schema + " ");
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{"artikli", "kupci"}));
  EXPECT_EQ(catalog.TableOwner(), schema);
  EXPECT_EQ(catalog.Tables()[0].Owner, schema);
}

TEST_P(CatalogServerTest, FindsProceduresAndReadsTheirColumns) {
  const std::string schema = Create("SCHEMA", "proc", "");
  Exec("CREATE FUNCTION " + schema +
       ".izracun_davka(osnova NUMERIC(12,2), stopnja INTEGER) RETURNS NUMERIC "
       "AS 'SELECT osnova * stopnja / 100' LANGUAGE SQL");
  Exec("CREATE FUNCTION " + schema +
       ".pozdrav() RETURNS TEXT AS 'SELECT ''zdravo''' "
       "LANGUAGE SQL");
  TOECatalog catalog;
  catalog.SetHdbc(&dbc);
  catalog.SetProcedureOwner(" " + schema + " ");

  ASSERT_EQ(catalog.Procedures().Count(), 2);
  EXPECT_EQ(catalog.ProcedureOwner(), schema);
  TCatalogProcedure* found = catalog.FindProcedure("", "  IZRACUN_Davka ");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name, "izracun_davka");
  EXPECT_EQ(found->Owner, schema);
  EXPECT_EQ(catalog.FindProcedure(UpperCase(schema), "izracun_davka"), found);
  EXPECT_EQ(catalog.FindProcedure("public", "izracun_davka"), nullptr);
  EXPECT_EQ(catalog.FindProcedure("", "izracun"), nullptr);

  // The parameters, each with its kind and type; a result column may come first.
  std::vector<std::string> parameters;
  for (const auto& column : found->Columns())
    if (column->ColumnType == SQL_PARAM_INPUT) parameters.push_back(column->Name);
  EXPECT_EQ(parameters, (std::vector<std::string>{"osnova", "stopnja"}));
  bool sawInteger = false;
  for (const auto& column : found->Columns())
    if (column->Name == "stopnja") sawInteger = column->SqlDataType == SQL_INTEGER;
  EXPECT_TRUE(sawInteger);
  const TStringList& names = found->ColumnNames();
  EXPECT_GE(names.IndexOf("osnova"), 0);
  EXPECT_EQ(names.Count(), found->Columns().Count());
}

// The PostgreSQL driver reports a materialized view as "MATVIEW": a type the catalog does not
// know, which it takes as a table.
TEST_P(CatalogServerTest, TakesAnUnknownTableTypeAsATable) {
  const std::string table = Create("TABLE", "osnova", "(id INTEGER)");
  const std::string summary = Create("MATERIALIZED VIEW", "zbir", "AS SELECT id FROM " + table);
  TOECatalog catalog;
  catalog.SetHdbc(&dbc);
  catalog.SetTableName(prefix + "%");
  ASSERT_EQ(catalog.Tables().Count(), 2);
  for (const auto& record : catalog.Tables())
    EXPECT_EQ(record->TableType, TTableType::ttTable) << record->Name;
  EXPECT_GE(catalog.TableNames().IndexOf(summary), 0);
}

// A failing catalog call keeps the records read before and leaves the list stale.
TEST_P(CatalogServerTest, AFailedReadKeepsTheOldRecordsAndStaysStale) {
  test::ScratchServer server;
  THdbc scratch;
  scratch.SetDriver(GetParam().driver);
  scratch.SetUserName(GetParam().UserName());
  scratch.SetPassword(GetParam().Password());
  for (const auto& line : server.DriverAttributes()) scratch.Attributes().Add(line);
  THstmt create;
  create.SetHdbc(&scratch);
  create.SetSQL("CREATE TABLE zaloga (id INTEGER)");
  create.Execute();
  TOECatalog catalog;
  catalog.SetHdbc(&scratch);
  catalog.SetTableName("zaloga");
  const TCatalogTables& tables = catalog.Tables();
  ASSERT_EQ(tables.Count(), 1);

  catalog.RefreshCatalog();
  server.Stop("immediate");
  EXPECT_THROW(catalog.Tables(), EODBC);
  EXPECT_TRUE(catalog.TablesStale());
  ASSERT_EQ(tables.Count(), 1);
  EXPECT_EQ(tables[0].Name, "zaloga");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, CatalogServerTest,
                         ::testing::Values(test::FindRealDriver("PostgreSQL")),
                         test::DriverTestName);

// MariaDB answers a listing without a catalog from every database the login can see; a
// connection lists the tables of its own database only, as the other servers do.
class CatalogOwnDatabaseTest : public CatalogDriverTest {};

TEST_P(CatalogOwnDatabaseTest, ListsOnlyTheTablesOfItsOwnDatabase) {
  const std::string own = Create("TABLE", "artikli", "(id INTEGER)");
  Create("DATABASE", "drugje", "");
  const std::string elsewhere = prefix + "_drugje." + prefix + "_stranke";
  Exec("CREATE TABLE " + elsewhere + " (id INTEGER)");
  TOECatalog catalog;
  catalog.SetHdbc(&dbc);
  catalog.SetTableName(prefix + "%");
  catalog.SetTableType({TTableType::ttTable});
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{own}));
}

INSTANTIATE_TEST_SUITE_P(MariaDB, CatalogOwnDatabaseTest, ::testing::Values(test::MariaDbDriver()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
