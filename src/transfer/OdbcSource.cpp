#include "transfer/OdbcSource.h"

#include "core/Exception.h"

namespace selvane {

TDataSet& OpenOdbcSource(TwwOEDataSet&, THdbc&, const std::string& tableName) {
  throw EDatabaseError("Cannot read ODBC table " + tableName + ": no ODBC data set in this build");
}

void CloseOdbcSource(TwwOEDataSet&) {}

}  // namespace selvane
