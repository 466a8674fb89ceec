#pragma once

#include <cstdint>

namespace selvane {

// The item index of a side's "Tip Banke podatkov" radio group.
using TDatabaseKind = std::uint8_t;
inline constexpr TDatabaseKind dkInterBase = 0;
inline constexpr TDatabaseKind dkSqlServer = 1;
inline constexpr TDatabaseKind dkParadox = 2;

// Only SQL Server is reached through ODBC; every other value, whatever it is, goes to the
// desktop engine.
constexpr bool IsOdbcKind(TDatabaseKind kind) { return kind == dkSqlServer; }

// Source named first.
enum class TTransferRoute : std::uint8_t {
  trDesktopToDesktop = 0,
  trOdbcToDesktop = 1,
  trDesktopToOdbc = 2,
  trOdbcToOdbc = 3,
};

constexpr TTransferRoute RouteOf(TDatabaseKind sourceKind, TDatabaseKind destKind) {
  const bool odbcSource = IsOdbcKind(sourceKind);
  const bool odbcDest = IsOdbcKind(destKind);
  if (odbcSource) return odbcDest ? TTransferRoute::trOdbcToOdbc : TTransferRoute::trOdbcToDesktop;
  return odbcDest ? TTransferRoute::trDesktopToOdbc : TTransferRoute::trDesktopToDesktop;
}

}  // namespace selvane
