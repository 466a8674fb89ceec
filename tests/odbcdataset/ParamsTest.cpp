/*
 * Checks query parameters against each real driver: names parsed from the :name markers of the
 * SQL, binding and rebinding on every opening, NULL values, the call text built for a stored
 * procedure, a detail taking its parameter from a master, and the refusal of a circular link. A
 * last test needs no driver and checks the stored form of a statement's target, both written and
 * read back, including the older form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbcdataset/DataSetFixture.h"

namespace selvane {
namespace {

using test::DataSetDriverTest;

class ParamsTest : public DataSetDriverTest {};

TEST_P(ParamsTest, TextParametersAreBoundAndReboundOnEveryOpening) {
  const std::string t = Table("id INTEGER, name VARCHAR(300)");
  const std::string long_name(280, 'z');
  Exec("INSERT INTO " + t + " VALUES (1, 'ena')");
  Exec("INSERT INTO " + t + " VALUES (2, '" + long_name + "')");
  TOEQuery ds;
  ds.SetHdbc(&dbc);
  ds.SetCached(true);
  ds.SetSQL("SELECT id FROM " + t + " WHERE id >= :lo AND name = :name");
  // Parameters are parsed when the SQL is set, in order of appearance; "LO" finds the parameter
  // named lo, so the lookup ignores case.
  ASSERT_EQ(ds.Params().Count(), 2);
  EXPECT_EQ(ds.Params()[0].Name(), "lo");
  ds.Params().ParamByName("LO").SetAsInteger(1);
  ds.Params().ParamByName("name").SetAsString("ena");
  ds.Open();
  EXPECT_EQ(Records(ds), (std::vector<std::string>{"1"}));

  // A value longer than the driver's description of the parameter is sent whole.
  ds.Params().ParamByName("name").SetAsString(long_name);
  // RefreshResults executes the query again with the new value bound, so only row 2 matches.
  ds.RefreshResults();
  EXPECT_EQ(Records(ds), (std::vector<std::string>{"2"}));
}

TEST_P(ParamsTest, ANullParameterIsSentAsNull) {
  const std::string t = Table("id INTEGER, name VARCHAR(10)");
  TOEQuery ds;
  ds.SetHdbc(&dbc);
  ds.SetSQL("INSERT INTO " + t + " (id, name) VALUES (:id, :name)");
  ds.Params().ParamByName("id").SetAsInteger(1);
  ds.Params().ParamByName("name").SetAsString("prej");
  // Clear after SetAsString makes the value NULL, so the row gets NULL rather than the earlier
  // text.
  ds.Params().ParamByName("name").Clear();
  ds.ExecSQL();
  EXPECT_EQ(Rows("SELECT id, name FROM " + t), (std::vector<std::string>{"1|<null>"}));
}

TEST_P(ParamsTest, ATableNameHasNoParameters) {
  const std::string t = Table("id INTEGER");
  TOEQuery ds;
  ds.SetHdbc(&dbc);
  ds.SetSQL("SELECT id FROM " + t + " WHERE id = :id");
  EXPECT_EQ(ds.Params().Count(), 1);
  // A table name replaces the SQL, and the parameters parsed from it are dropped.
  ds.SetTableName(t);
  EXPECT_EQ(ds.Params().Count(), 0);
}

TEST_P(ParamsTest, AStoredProcedureIsCalledWithItsParametersAndGivesItsResult) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite has no stored procedures";
  const std::string name = test::UniqueName("vsota");
  Exec("CREATE FUNCTION " + name +
       "(a INTEGER, b INTEGER) RETURNS INTEGER AS 'SELECT a + b' "
       "LANGUAGE SQL");
  TOEQuery ds;
  ds.SetHdbc(&dbc);
  // The procedure's name fills the parameter list from its description: at least inputs a and b,
  // with a result parameter possibly on top.
  ds.SetStoredProcName(name);
  ASSERT_GE(ds.Params().Count(), 2);
  std::vector<std::string> names;
  for (int i = 0; i < ds.Params().Count(); ++i) names.push_back(ds.Params()[i].Name());
  ds.Prepare();
  // The expected text is built from the list: "{", then ":name = " for each ptResult parameter,
  // then "CALL " and the procedure with each other parameter as ":name, ", whose last ", " becomes
  // ")}"; result r and inputs a, b give "{:r = CALL f(:a, :b)}".
  std::string expected = "{";
  for (int i = 0; i < ds.Params().Count(); ++i)
    if (ds.Params()[i].ParamType() == ptResult) expected += ":" + ds.Params()[i].Name() + " = ";
  expected += "CALL " + name + "(";
  for (int i = 0; i < ds.Params().Count(); ++i)
    if (ds.Params()[i].ParamType() != ptResult) expected += ":" + ds.Params()[i].Name() + ", ";
  expected.replace(expected.size() - 2, 2, ")}");
  EXPECT_EQ(ds.Statement().SQL(), expected);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(ds.Params().Count()));

  ds.Params().ParamByName("a").SetAsInteger(2);
  ds.Params().ParamByName("b").SetAsInteger(40);
  ds.ExecSQL();
  // After ExecSQL the result parameter holds 2 + 40 = 42.
  for (int i = 0; i < ds.Params().Count(); ++i) {
    if (ds.Params()[i].ParamType() == ptResult) {
      EXPECT_EQ(ds.Params()[i].AsInteger(), 42);
    }
  }
  Exec("DROP FUNCTION " + name + "(INTEGER, INTEGER)");
}

TEST_P(ParamsTest, ADetailFollowsItsMasterAndACircleIsRefused) {
  const std::string m = Table("mid INTEGER");
  const std::string d = Table("mid INTEGER, item VARCHAR(10)");
  Exec("INSERT INTO " + m + " VALUES (1)");
  Exec("INSERT INTO " + m + " VALUES (2)");
  Exec("INSERT INTO " + d + " VALUES (1, 'a')");
  Exec("INSERT INTO " + d + " VALUES (2, 'b')");
  Exec("INSERT INTO " + d + " VALUES (2, 'c')");
  TOEQuery master;
  master.SetHdbc(&dbc);
  master.SetCached(true);
  master.SetSQL("SELECT mid FROM " + m + " ORDER BY mid");
  TOEQuery detail;
  detail.SetHdbc(&dbc);
  detail.SetCached(true);
  detail.SetSQL("SELECT item FROM " + d + " WHERE mid = :mid ORDER BY item");
  // The detail's :mid is filled from the master's field of that name through the data source; once
  // the master moves to mid 2, the detail read from First holds b and c.
  TDataSource masterSource(&master);
  detail.SetDataSource(&masterSource);
  master.Open();
  detail.Open();
  EXPECT_EQ(Records(detail), (std::vector<std::string>{"a"}));
  master.Next();
  detail.First();
  EXPECT_EQ(Records(detail), (std::vector<std::string>{"b", "c"}));

  std::vector<TField*> masterFields, detailFields;
  // The master gives its field mid; the detail selects only item, so it has no field of that name
  // and detailFields stays empty.
  detail.GetDetailLinkFields(masterFields, detailFields);
  ASSERT_EQ(masterFields.size(), 1u);
  EXPECT_EQ(masterFields[0]->FieldName(), "mid");
  EXPECT_TRUE(detailFields.empty()) << "the detail has no field of that name";

  TDataSource detailSource(&detail);
  // A master linked to a source over its own detail, or over itself, would make a circle, so
  // SetDataSource throws EQuarnelix.
  try {
    master.SetDataSource(&detailSource);
    FAIL() << "linked a master to its own detail";
  } catch (const EQuarnelix& e) {
    EXPECT_STREQ(e.what(), "Circular Reference to DataSource");
  }
  TDataSource self(&master);
  EXPECT_THROW(master.SetDataSource(&self), EQuarnelix);
}

TEST(TargetStoredForm, ListsEndInSemicolonsAndOldFormsShareOneIgnoreList) {
  THstmt statement;
  TTarget target(statement);
  target.SetTable("Orders");
  target.PrimaryCols().Add("a");
  target.PrimaryCols().Add("b");
  target.IgnoreInsertCols().Add("c");
  // Write gives the tag, the table, the primary columns and the insert-ignored columns, each name
  // ending in ";", and the update-ignored columns, empty here.
  EXPECT_EQ(target.Write(), (std::vector<std::string>{"DU5.05", "Orders", "a;b;", "c;", ""}));

  TTarget read(statement);
  // Only names ending in ";" are taken: "x;y;tail" gives x and y, and the unterminated tail is
  // dropped.
  read.Read({"DU5.05", "T", "k;", "x;y;tail", "u;"});
  EXPECT_EQ(read.Table(), "T");
  EXPECT_EQ(read.PrimaryCols().Items(), (std::vector<std::string>{"k"}));
  EXPECT_EQ(read.IgnoreInsertCols().Items(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(read.IgnoreUpdateCols().Items(), (std::vector<std::string>{"u"}));

  // Read with the tag DU5.02, the fourth entry is the one shared ignore list and appears as
  // IgnoreUpdateCols.
  read.Read({"DU5.02", "T", "", "x;"});
  EXPECT_EQ(read.IgnoreUpdateCols().Items(), (std::vector<std::string>{"x"}));
  read.Clear();
  EXPECT_TRUE(read.Empty());
}

// Each driver test runs once for every driver RealDrivers gives; the target test above runs once
// without a driver.
INSTANTIATE_TEST_SUITE_P(EachDriver, ParamsTest, ::testing::ValuesIn(test::RealDrivers()),
                         test::DriverTestName);

}  // namespace
}  // namespace selvane
