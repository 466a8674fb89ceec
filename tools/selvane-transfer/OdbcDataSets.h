#pragma once

// The two ODBC data sets of a run (the window's oedsLevo and oedsDesno): the source data set
// of an ODBC source and the destination data set of an ODBC destination.

#include <memory>

namespace selvane {
class TwwOEDataSet;
}

namespace selvane::cli {

class OdbcDataSets {
 public:
  TwwOEDataSet& Source() { return *reinterpret_cast<TwwOEDataSet*>(&slots_[0]); }
  TwwOEDataSet& Dest() { return *reinterpret_cast<TwwOEDataSet*>(&slots_[1]); }

 private:
  // This build reads no ODBC table through a data set (the transfer refuses an ODBC source
  // with its own message), so nothing is ever reached through these.
  alignas(16) unsigned char slots_[2][16] = {};
};

}  // namespace selvane::cli
