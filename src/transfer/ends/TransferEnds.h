#pragma once

#include <string>

#include "transfer/common/DatabaseKind.h"

namespace selvane {

class TDatabase;
class THdbc;

// The two ends of a run, as whoever drives it binds them when the run starts. The kind of
// each end decides which of its slots is read: an ODBC kind its connection, any other its
// desktop database; the other slot may be left empty.
struct TTransferEnds {
  TDatabaseKind SourceKind = dkParadox;
  TDatabaseKind DestKind = dkParadox;
  // The texts of the two sides' database-name lists.
  std::string SourceName;
  std::string DestName;
  TDatabase* SourceDatabase = nullptr;
  TDatabase* DestDatabase = nullptr;
  THdbc* SourceConnection = nullptr;
  THdbc* DestConnection = nullptr;
};

}  // namespace selvane
