#include "transfer/OdbcSource.h"

#include <exception>

#include "odbcdataset/OEDataSet.h"

namespace selvane {

TDataSet& OpenOdbcSource(TwwOEDataSet& dataSet, THdbc& connection, const std::string& tableName) {
  dataSet.Close();
  dataSet.SetHdbc(&connection);
  // Forward, one record at a time: no record cache, nothing kept for editing.
  dataSet.SetCached(false);
  dataSet.SetEditable(false);
  dataSet.SetTableName(tableName);
  dataSet.Open();
  return dataSet;
}

void CloseOdbcSource(TwwOEDataSet& dataSet) {
  try {
    dataSet.Close();
  } catch (const std::exception&) {
  }
}

}  // namespace selvane
