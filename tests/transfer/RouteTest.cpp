// Whole runs between real databases: every value of real Paradox tables arrives, through
// every desktop route, compared field by field with the source.

#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "core/DateTime.h"
#include "dataset/Fields.h"

namespace selvane::transfertest {
namespace {

// The 2 MB picture of GRAPHIC is a graphic in Paradox, but a plain binary object once it has
// been through a server; it arrives whole all the same. The one record any route may refuse
// is the day before year 1.
::testing::AssertionResult OnlyDaysBeforeYearOne(const TErrorLog& log) {
  for (const auto& line : log.Lines())
    if (!RefusedForADayBeforeYearOne(line)) return ::testing::AssertionFailure() << line;
  return ::testing::AssertionSuccess();
}

struct RouteCase {
  const char* name;
  TDatabaseKind source;
  TDatabaseKind dest;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class DesktopRoutes : public TransferFixture, public ::testing::WithParamInterface<RouteCase> {};

// Tables that together hold every Paradox field type: A N $ S I # D T @ M L + B Y in
// TypSammlung, F O G in fields, and real-world keyed tables with memos and dates.
const char* const kTables[][2] = {
    {"pxlib-testdata/TypSammlung.DB", "TYPSAMMLUNG"},
    {"paradoxdriver/db/fields.db", "FIELDS"},
    {"paradoxdriver/db/CUSTOMER.DB", "CUSTOMER"},
    {"paradoxdriver/db/ORDERS.DB", "ORDERS"},
    {"paradoxdriver/fields/date7.db", "DATE7"},
    {"paradoxdriver/fields/graphic.db", "GRAPHIC"},
};

TEST_P(DesktopRoutes, EveryValueOfRealTablesArrives) {
  if (!std::filesystem::exists(TestData())) GTEST_SKIP() << "no Paradox test data";
  const RouteCase route = GetParam();

  // The originals, in a Paradox directory of their own.
  const std::string originals = ParadoxDirectory("originals");
  for (const auto& [file, name] : kTables)
    CopyParadoxTable(TestData() / file, ParadoxPath("originals"), name);

  // An InterBase source gets them through a first run from the originals.
  std::string sourceAlias = originals;
  if (route.source == dkInterBase) {
    sourceAlias = InterBaseDatabase("source");
    for (const auto& [file, name] : kTables) Tick(name);
    TTransferObjects objects = Objects();
    TTransferRun first(objects, DesktopEnds(originals, dkParadox, sourceAlias, dkInterBase), {});
    Hook(first);
    first.TransferDatabase(TTransferMode::tmSingle);
    ASSERT_TRUE(OnlyDaysBeforeYearOne(errorLog));
  } else {
    for (const auto& [file, name] : kTables) Tick(name);
  }

  const std::string destAlias =
      route.dest == dkInterBase ? InterBaseDatabase("dest") : ParadoxDirectory("dest");
  TTransferObjects objects = Objects();
  TTransferRun run(objects, DesktopEnds(sourceAlias, route.source, destAlias, route.dest), {});
  Hook(run);
  run.TransferDatabase(TTransferMode::tmSingle);
  EXPECT_TRUE(OnlyDaysBeforeYearOne(errorLog));

  // Both ends are closed by the run; open them again to compare.
  ASSERT_TRUE(OpenByAlias(sourceDatabase, sourceAlias, route.source, true));
  ASSERT_TRUE(OpenByAlias(destDatabase, destAlias, route.dest, true));
  for (const auto& [file, name] : kTables) {
    SCOPED_TRACE(name);
    sourceTable.Close();
    sourceTable.SetDatabaseName("dbLevo");
    sourceTable.SetTableName(name);
    sourceTable.Open();
    destTable.Close();
    destTable.SetDatabaseName("dbDesno");
    destTable.SetTableName(name);
    destTable.Open();
    ASSERT_EQ(destTable.FieldCount(), sourceTable.FieldCount());
    int records = 0;
    // Both read in key order or in the order the copy wrote them, which is the source's.
    for (sourceTable.First(), destTable.First(); !sourceTable.Eof(); sourceTable.Next()) {
      if (HoldsADayBeforeYearOne(sourceTable)) continue;
      ASSERT_FALSE(destTable.Eof()) << "record " << records << " missing";
      for (int i = 0; i < sourceTable.FieldCount(); ++i) {
        const TField& from = sourceTable.Fields(i);
        ExpectSameValue(
            destTable.FieldByName(from.FieldName()).AsVariant(), Expected(from),
            std::string(name) + "." + from.FieldName() + " record " + std::to_string(records));
      }
      destTable.Next();
      ++records;
    }
    EXPECT_TRUE(destTable.Eof());
    EXPECT_EQ(Transfered(name), records);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopRoutes,
                         ::testing::Values(RouteCase{"ParadoxToParadox", dkParadox, dkParadox},
                                           RouteCase{"ParadoxToInterBase", dkParadox, dkInterBase},
                                           RouteCase{"InterBaseToParadox", dkInterBase, dkParadox}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selvane::transfertest
