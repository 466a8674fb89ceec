#pragma once

#include <array>
#include <cstdint>

#include "transfer/common/DatabaseKind.h"

namespace selvane {

using TSideIndex = std::uint8_t;
inline constexpr TSideIndex sdLeft = 0;
inline constexpr TSideIndex sdRight = 1;

// What belongs to one side of the window. None of it is owned here: the window owns the
// objects and puts them in place.
template <class Types>
struct TSideObjects {
  typename Types::Database* Database = nullptr;
  typename Types::Connection* Connection = nullptr;
  typename Types::Query* Query = nullptr;
  typename Types::Statement* Statement = nullptr;
  typename Types::NameList* NameList = nullptr;
};

// The window's knowledge of which side is the source, which the destination, of which kinds,
// and through which objects each is reached. `Types` names the object classes, so the rules
// can be exercised with stand-ins.
//
// The two binding steps set only the slots that fit the kinds involved; the other slots keep
// what an earlier binding left in them and are not read while the binding holds.
template <class Types>
class TSideModel {
 public:
  using Database = typename Types::Database;
  using Connection = typename Types::Connection;
  using Query = typename Types::Query;
  using Statement = typename Types::Statement;
  using NameList = typename Types::NameList;
  using CompanyTable = typename Types::CompanyTable;
  using Edit = typename Types::Edit;

  std::array<TSideObjects<Types>, 2> Sides{};

  bool LeftToRight = false;
  TDatabaseKind LeftKind = dkInterBase;
  TDatabaseKind RightKind = dkInterBase;
  TSideIndex EditedSide = sdLeft;
  TDatabaseKind CurrentKind = dkInterBase;
  TDatabaseKind DestKind = dkInterBase;
  NameList* CurrentNameList = nullptr;
  NameList* DestNameList = nullptr;
  Database* SourceDatabase = nullptr;
  Database* DestDatabase = nullptr;
  Connection* SourceConnection = nullptr;
  Connection* DestConnection = nullptr;
  Query* SourceQuery = nullptr;
  Statement* SourceStatement = nullptr;
  TTransferRoute Route = TTransferRoute::trDesktopToDesktop;
  bool AbortRequested = false;
  bool CompanyRun = false;
  bool CompanyHeaderLogged = false;
  CompanyTable* CurrentCompanyTable = nullptr;
  Edit* CurrentCompanyEdit = nullptr;

  TSideIndex SourceSide() const { return LeftToRight ? sdLeft : sdRight; }
  TSideIndex DestSide() const { return LeftToRight ? sdRight : sdLeft; }
  bool IsSourceSide(TSideIndex side) const { return side == SourceSide(); }

  TDatabaseKind KindOf(TSideIndex side) const { return side == sdLeft ? LeftKind : RightKind; }
  void StoreKind(TSideIndex side, TDatabaseKind kind) {
    (side == sdLeft ? LeftKind : RightKind) = kind;
  }

  // "IZ" over the source side's group, "V" over the destination's: the captions follow the
  // direction button.
  const char* SideCaption(TSideIndex side) const { return IsSourceSide(side) ? "IZ" : "V"; }

  // The one rule for a side's "SQL Server" and "Pot za podatke": they say where a company run
  // creates its databases, so they are open exactly on a SQL Server destination whose
  // "Vsa podjetja" is ticked. Every handler that changes the kind, the direction or a box
  // applies this rule to both sides.
  bool ServerControlsEnabled(TSideIndex side, bool companyBoxChecked) const {
    return companyBoxChecked && !IsSourceSide(side) && IsOdbcKind(KindOf(side));
  }

  // The first step of a run: the route and both ends, from the direction and the two kinds.
  void BindTransferRoute() {
    const TSideIndex source = SourceSide();
    const TSideIndex dest = DestSide();
    const TSideObjects<Types>& from = Sides[source];
    const TSideObjects<Types>& to = Sides[dest];
    Route = RouteOf(KindOf(source), KindOf(dest));
    if (IsOdbcKind(KindOf(source)))
      SourceConnection = from.Connection;
    else
      SourceDatabase = from.Database;
    if (IsOdbcKind(KindOf(dest)))
      DestConnection = to.Connection;
    else
      DestDatabase = to.Database;
    CurrentKind = KindOf(source);
    CurrentNameList = from.NameList;
    DestKind = KindOf(dest);
    DestNameList = to.NameList;
  }

  // A database name was chosen on the edited side: when that side is the source, it becomes
  // the side the status table is filled from. Returns whether it was the source.
  bool BindEditedSideAsSource() {
    if (!IsSourceSide(EditedSide)) return false;
    const TSideObjects<Types>& side = Sides[EditedSide];
    CurrentKind = KindOf(EditedSide);
    CurrentNameList = side.NameList;
    if (IsOdbcKind(CurrentKind)) {
      SourceConnection = side.Connection;
      SourceStatement = side.Statement;
    } else {
      SourceDatabase = side.Database;
      SourceQuery = side.Query;
    }
    return true;
  }
};

}  // namespace selvane
