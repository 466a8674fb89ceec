#include <gtest/gtest.h>

#include <memory>

#include "app/AppTestSupport.h"
#include "app/Osnovni.h"
#include "odbc/OCL.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {
namespace {

// The window's two ODBC data sets as they are stored: each on its side's connection, settings
// that leave a source reading forward through a keyset-driven cursor and a destination cached,
// and a row handler that leaves every row to the data set.
TEST(OsnovniDataSetsTest, BothDataSetsCarryTheirStoredSettings) {
  test::EnsureApplication();
  test::ScriptedUi ui;
  ScopedUiSeams seams(ui.Seams());
  TOsnovniF w;
  struct Side {
    TwwOEDataSet* dataSet;
    THdbc* connection;
    const char* name;
    const char* connectionName;
  };
  for (const Side& side : {Side{w.oedsLevo, w.hdbcLevo, "oedsLevo", "hdbcLevo"},
                           Side{w.oedsDesno, w.hdbcDesno, "oedsDesno", "hdbcDesno"}}) {
    SCOPED_TRACE(side.name);
    ASSERT_NE(side.dataSet, nullptr);
    TwwOEDataSet& ds = *side.dataSet;
    EXPECT_EQ(ds.Name(), side.name);
    EXPECT_EQ(ds.hDbc(), side.connection);
    EXPECT_EQ(ds.DatabaseName(), side.connectionName);
    EXPECT_EQ(ds.hStmt().ConcurrencyType(), static_cast<std::uint32_t>(SQL_CONCUR_VALUES));
    EXPECT_EQ(ds.hStmt().CursorType(), static_cast<std::uint32_t>(SQL_CURSOR_FORWARD_ONLY));
    EXPECT_TRUE(ds.hStmt().SkipByPosition());
    EXPECT_TRUE(ds.hStmt().SkipByCursor());
    EXPECT_EQ(ds.hStmt().BlobPlacement(), TBlobPlacement::bpByExec);
    EXPECT_TRUE(ds.hStmt().Target().Empty());
    EXPECT_TRUE(ds.RequestLive());
    EXPECT_TRUE(ds.UniDirectional());
    EXPECT_TRUE(ds.Editable());
    EXPECT_TRUE(ds.Cached());
    EXPECT_TRUE(ds.ValidateWithMask());
    EXPECT_EQ(ds.Params().Count(), 0);
    EXPECT_FALSE(ds.Active());
    EXPECT_FALSE(side.connection->Connected());

    ASSERT_TRUE(ds.OnUpdateRecord);
    for (const TUpdateKind kind : {ukModify, ukInsert, ukDelete}) {
      bool apply = true;
      ds.OnUpdateRecord(ds, kind, apply);
      EXPECT_TRUE(apply) << "the statement writes the row itself";
    }

    // How the transfer switches them: a source, then a destination.
    ds.SetCached(false);
    ds.SetEditable(false);
    EXPECT_EQ(ds.hStmt().ConcurrencyType(), static_cast<std::uint32_t>(SQL_CONCUR_VALUES));
    EXPECT_EQ(ds.hStmt().CursorType(), static_cast<std::uint32_t>(SQL_CURSOR_KEYSET_DRIVEN));
    ds.SetCached(true);
    ds.SetEditable(true);
    EXPECT_EQ(ds.hStmt().ConcurrencyType(), static_cast<std::uint32_t>(SQL_CONCUR_READ_ONLY));
    EXPECT_EQ(ds.hStmt().CursorType(), static_cast<std::uint32_t>(SQL_CURSOR_FORWARD_ONLY));
  }
}

}  // namespace
}  // namespace selvane
