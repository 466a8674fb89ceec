#pragma once

// What selvane-transfer prints: progress while tables are copied, and the status table at the
// end. Both write to a stream handed in, so that the tests read exactly what a user sees.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "transfer/common/TransferProgress.h"

namespace selvane::cli {

// Progress of a run, from the reports of the transfer (every 50 records and after each
// table). On a terminal one line is rewritten in place: the current table against its count,
// the tables done of those ticked, the records so far and records/s. Otherwise one plain line
// per finished table, which reads well in a log file.
class TProgressPrinter {
 public:
  // `show` false only keeps the outcomes.
  TProgressPrinter(std::ostream& out, bool terminal, bool show = true)
      : out_(out), terminal_(terminal), show_(show) {}

  void Update(const TTransferProgress& progress);
  // Ends the live line, if one is shown.
  void Finish();

  // The final counts of the tables in the order they finished, as reported.
  struct TTableOutcome {
    std::string name;
    std::int32_t processed = 0;
    std::int32_t copied = 0;
  };
  const std::vector<TTableOutcome>& Finished() const { return finished_; }

 private:
  std::ostream& out_;
  bool terminal_;
  bool show_;
  bool lineShown_ = false;
  int tablesDone_ = 0;
  std::int64_t recordsBefore_ = 0;  // processed in finished tables
  std::vector<TTableOutcome> finished_;
};

// The line that opens a run, or a company of a company run. A destination reached through
// ODBC writes in the dialect its driver names, known only once it is connected, so the line is
// held until then and shown with it: "Copying paradox:PX -> sqlserver:DS (dialect PostgreSQL)".
// A destination that never connects still gets the line, without a dialect, when the next
// line is held or Show is called without one.
class THeldHeader {
 public:
  explicit THeldHeader(std::ostream& out) : out_(out) {}
  // Shows a line still held, then holds this one.
  void Hold(std::string line);
  // Shows the held line, if any, naming `dialect` when it is not empty.
  void Show(const std::string& dialect = {});

 private:
  std::ostream& out_;
  std::optional<std::string> held_;
};

struct TStatusRow {
  std::string table;
  bool ticked = false;
  std::int32_t records = 0;
  std::int32_t copied = 0;
};

// The status table as a text table: Table, Records, Copied, and "short" where a ticked
// table's copy fell short of its records.
void PrintStatusTable(std::ostream& out, const std::vector<TStatusRow>& rows);

// 1234567 as "1,234,567".
std::string Grouped(std::int64_t value);

}  // namespace selvane::cli
