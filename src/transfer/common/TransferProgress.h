#pragma once

#include <cstdint>
#include <string>

namespace selvane {

// Where a run stands, told at each 50-record pump and after each table: enough for a bar of
// the current table (records against its count) and one of the run (tables done of ticked).
struct TTransferProgress {
  std::string TableName;
  // The table's count as the status table lists it (0 when listed without counting).
  std::int32_t TableRecordCount = 0;
  std::int32_t Processed = 0;
  std::int32_t Copied = 0;
  int TablesDone = 0;
  int TablesTicked = 0;
  // Records processed since the run began, this table's included; the rate is these over the
  // run's time.
  std::int64_t RunProcessed = 0;
  double RecordsPerSecond = 0;
};

}  // namespace selvane
