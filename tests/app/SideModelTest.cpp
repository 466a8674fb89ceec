#include <gtest/gtest.h>

#include "app/SideModel.h"

namespace selvane {
namespace {

struct FakeDatabase {};
struct FakeConnection {};
struct FakeQuery {};
struct FakeStatement {};
struct FakeList {};
struct FakeTable {};
struct FakeEdit {};

struct FakeTypes {
  using Database = FakeDatabase;
  using Connection = FakeConnection;
  using Query = FakeQuery;
  using Statement = FakeStatement;
  using NameList = FakeList;
  using CompanyTable = FakeTable;
  using Edit = FakeEdit;
};

// Two sides with objects of their own, so that every slot tells which side it came from.
struct Fixture {
  FakeDatabase dbLevo, dbDesno;
  FakeConnection hdbcLevo, hdbcDesno;
  FakeQuery qLevo, qDesno;
  FakeStatement oehstmtLevo, oehstmtDesno;
  FakeList cbLevoImeBP, cbDesnoImeBP;
  TSideModel<FakeTypes> model;

  Fixture() {
    model.Sides[sdLeft] = {&dbLevo, &hdbcLevo, &qLevo, &oehstmtLevo, &cbLevoImeBP};
    model.Sides[sdRight] = {&dbDesno, &hdbcDesno, &qDesno, &oehstmtDesno, &cbDesnoImeBP};
  }
};

TEST(BindTransferRoute, BindsBothEndsForEveryRouteAndDirection) {
  struct Case {
    bool leftToRight;
    TDatabaseKind left, right;
    TTransferRoute route;
  };
  const Case cases[] = {
      {true, dkParadox, dkInterBase, TTransferRoute::trDesktopToDesktop},
      {true, dkSqlServer, dkParadox, TTransferRoute::trOdbcToDesktop},
      {true, dkParadox, dkSqlServer, TTransferRoute::trDesktopToOdbc},
      {true, dkSqlServer, dkSqlServer, TTransferRoute::trOdbcToOdbc},
      {false, dkInterBase, dkParadox, TTransferRoute::trDesktopToDesktop},
      // Right to left, SQL Server right and Paradox left: the right connection is the source.
      {false, dkParadox, dkSqlServer, TTransferRoute::trOdbcToDesktop},
      {false, dkSqlServer, dkInterBase, TTransferRoute::trDesktopToOdbc},
      {false, dkSqlServer, dkSqlServer, TTransferRoute::trOdbcToOdbc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "leftToRight=" << c.leftToRight << " left=" << int(c.left)
                                    << " right=" << int(c.right));
    Fixture f;
    f.model.LeftToRight = c.leftToRight;
    f.model.LeftKind = c.left;
    f.model.RightKind = c.right;
    f.model.BindTransferRoute();

    const bool sourceIsLeft = c.leftToRight;
    const TDatabaseKind sourceKind = sourceIsLeft ? c.left : c.right;
    const TDatabaseKind destKind = sourceIsLeft ? c.right : c.left;
    EXPECT_EQ(f.model.Route, c.route);
    if (sourceKind == dkSqlServer) {
      EXPECT_EQ(f.model.SourceConnection, sourceIsLeft ? &f.hdbcLevo : &f.hdbcDesno);
      EXPECT_EQ(f.model.SourceDatabase, nullptr);
    } else {
      EXPECT_EQ(f.model.SourceDatabase, sourceIsLeft ? &f.dbLevo : &f.dbDesno);
      EXPECT_EQ(f.model.SourceConnection, nullptr);
    }
    if (destKind == dkSqlServer) {
      EXPECT_EQ(f.model.DestConnection, sourceIsLeft ? &f.hdbcDesno : &f.hdbcLevo);
      EXPECT_EQ(f.model.DestDatabase, nullptr);
    } else {
      EXPECT_EQ(f.model.DestDatabase, sourceIsLeft ? &f.dbDesno : &f.dbLevo);
      EXPECT_EQ(f.model.DestConnection, nullptr);
    }
    EXPECT_EQ(f.model.CurrentKind, sourceKind);
    EXPECT_EQ(f.model.DestKind, destKind);
    EXPECT_EQ(f.model.CurrentNameList, sourceIsLeft ? &f.cbLevoImeBP : &f.cbDesnoImeBP);
    EXPECT_EQ(f.model.DestNameList, sourceIsLeft ? &f.cbDesnoImeBP : &f.cbLevoImeBP);
    // The counting objects belong to choosing a name, not to a run.
    EXPECT_EQ(f.model.SourceQuery, nullptr);
    EXPECT_EQ(f.model.SourceStatement, nullptr);
  }
}

TEST(BindTransferRoute, SlotsThatDoNotFitKeepAnEarlierBinding) {
  Fixture f;
  f.model.LeftToRight = true;
  f.model.LeftKind = dkSqlServer;
  f.model.RightKind = dkSqlServer;
  f.model.BindTransferRoute();

  f.model.LeftKind = dkParadox;
  f.model.RightKind = dkInterBase;
  f.model.BindTransferRoute();
  EXPECT_EQ(f.model.Route, TTransferRoute::trDesktopToDesktop);
  EXPECT_EQ(f.model.SourceDatabase, &f.dbLevo);
  EXPECT_EQ(f.model.DestDatabase, &f.dbDesno);
  EXPECT_EQ(f.model.SourceConnection, &f.hdbcLevo);
  EXPECT_EQ(f.model.DestConnection, &f.hdbcDesno);
}

TEST(BindTransferRoute, AnyKindButSqlServerIsDesktop) {
  Fixture f;
  f.model.LeftToRight = false;
  f.model.LeftKind = 7;
  f.model.RightKind = 255;
  f.model.BindTransferRoute();
  EXPECT_EQ(f.model.Route, TTransferRoute::trDesktopToDesktop);
  EXPECT_EQ(f.model.SourceDatabase, &f.dbDesno);
  EXPECT_EQ(f.model.DestDatabase, &f.dbLevo);
  EXPECT_EQ(f.model.CurrentKind, 255);
  EXPECT_EQ(f.model.DestKind, 7);
}

TEST(BindEditedSideAsSource, BindsOnlyTheSourceSideWithItsCountingObjects) {
  struct Case {
    bool leftToRight;
    TSideIndex edited;
    TDatabaseKind kind;  // given to both sides
    bool binds;
  };
  const Case cases[] = {
      {true, sdLeft, dkParadox, true},     {true, sdLeft, dkSqlServer, true},
      {false, sdRight, dkInterBase, true}, {false, sdRight, dkSqlServer, true},
      {true, sdRight, dkParadox, false},   {true, sdRight, dkSqlServer, false},
      {false, sdLeft, dkInterBase, false}, {false, sdLeft, dkSqlServer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "leftToRight=" << c.leftToRight
                                    << " edited=" << int(c.edited) << " kind=" << int(c.kind));
    Fixture f;
    f.model.LeftToRight = c.leftToRight;
    f.model.LeftKind = c.kind;
    f.model.RightKind = c.kind;
    f.model.EditedSide = c.edited;
    f.model.CurrentKind = 99;
    EXPECT_EQ(f.model.BindEditedSideAsSource(), c.binds);
    if (!c.binds) {
      EXPECT_EQ(f.model.CurrentKind, 99);
      EXPECT_EQ(f.model.CurrentNameList, nullptr);
      EXPECT_EQ(f.model.SourceDatabase, nullptr);
      EXPECT_EQ(f.model.SourceConnection, nullptr);
      continue;
    }
    const bool left = c.edited == sdLeft;
    EXPECT_EQ(f.model.CurrentKind, c.kind);
    EXPECT_EQ(f.model.CurrentNameList, left ? &f.cbLevoImeBP : &f.cbDesnoImeBP);
    if (c.kind == dkSqlServer) {
      EXPECT_EQ(f.model.SourceConnection, left ? &f.hdbcLevo : &f.hdbcDesno);
      EXPECT_EQ(f.model.SourceStatement, left ? &f.oehstmtLevo : &f.oehstmtDesno);
      EXPECT_EQ(f.model.SourceDatabase, nullptr);
      EXPECT_EQ(f.model.SourceQuery, nullptr);
    } else {
      EXPECT_EQ(f.model.SourceDatabase, left ? &f.dbLevo : &f.dbDesno);
      EXPECT_EQ(f.model.SourceQuery, left ? &f.qLevo : &f.qDesno);
      EXPECT_EQ(f.model.SourceConnection, nullptr);
      EXPECT_EQ(f.model.SourceStatement, nullptr);
    }
    // Choosing a name never touches the destination.
    EXPECT_EQ(f.model.DestDatabase, nullptr);
    EXPECT_EQ(f.model.DestConnection, nullptr);
    EXPECT_EQ(f.model.DestNameList, nullptr);
  }
}

TEST(BindEditedSideAsSource, UsesTheStoredKindOfTheEditedSide) {
  Fixture f;
  f.model.LeftToRight = false;
  f.model.LeftKind = dkSqlServer;
  f.model.RightKind = dkParadox;
  f.model.EditedSide = sdRight;
  ASSERT_TRUE(f.model.BindEditedSideAsSource());
  EXPECT_EQ(f.model.CurrentKind, dkParadox);
  EXPECT_EQ(f.model.SourceDatabase, &f.dbDesno);
  EXPECT_EQ(f.model.SourceConnection, nullptr);
}

}  // namespace
}  // namespace selvane

namespace selvane {
namespace {

// The one rule behind both sides' "SQL Server" and "Pot za podatke", over every direction,
// kind and box, and the captions that follow the direction.
TEST(SideRules, ServerControlsOnlyOnATickedSqlServerDestination) {
  struct Case {
    bool leftToRight;
    TDatabaseKind left, right;
    bool leftBox, rightBox;
    bool leftOn, rightOn;
  };
  const Case cases[] = {
      // As the window starts: right SQL Server destination, no company run set up.
      {true, dkParadox, dkSqlServer, false, false, false, false},
      {true, dkParadox, dkSqlServer, false, true, false, true},
      {true, dkParadox, dkSqlServer, true, false, false, false},
      {true, dkParadox, dkSqlServer, true, true, false, true},
      // A ticked SQL Server source creates nothing.
      {false, dkParadox, dkSqlServer, true, true, false, false},
      {false, dkSqlServer, dkParadox, true, true, true, false},
      {false, dkSqlServer, dkSqlServer, true, true, true, false},
      {true, dkSqlServer, dkSqlServer, true, true, false, true},
      // A desktop destination has no server.
      {true, dkSqlServer, dkInterBase, true, true, false, false},
      {false, dkParadox, dkInterBase, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "leftToRight=" << c.leftToRight << " left=" << int(c.left)
                 << " right=" << int(c.right) << " boxes=" << c.leftBox << c.rightBox);
    TSideModel<FakeTypes> model;
    model.LeftToRight = c.leftToRight;
    model.LeftKind = c.left;
    model.RightKind = c.right;
    EXPECT_EQ(model.ServerControlsEnabled(sdLeft, c.leftBox), c.leftOn);
    EXPECT_EQ(model.ServerControlsEnabled(sdRight, c.rightBox), c.rightOn);
    EXPECT_STREQ(model.SideCaption(sdLeft), c.leftToRight ? "IZ" : "V");
    EXPECT_STREQ(model.SideCaption(sdRight), c.leftToRight ? "V" : "IZ");
  }
}

}  // namespace
}  // namespace selvane
