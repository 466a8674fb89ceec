#pragma once

#include <cstdint>
#include <string>

namespace selvane {

// What one run achieved, as the window's box and the command line's last line tell it. A
// company run adds up the runs of its companies.
struct TRunOutcome {
  // Ticked tables, and of them those whose copy ran to its end (every record read was
  // offered to the destination).
  int TablesTicked = 0;
  int TablesCopied = 0;
  // Ticked tables that got nothing: not created (and not to be appended to), or not opened.
  int TablesRefused = 0;
  // Tables whose copy failed part-way: what arrived is counted, the rest is not there.
  int TablesFailed = 0;
  std::int64_t RecordsCopied = 0;
  // Records read but refused by the destination.
  std::int64_t RecordsRefused = 0;
  // Keys, indexes and counters the destination refused (each told in the error log); the
  // records stay.
  int ObjectsRefused = 0;
  // A database the run could not open (its opening operation said why).
  int DatabasesNotOpened = 0;
  // The abort button (or Ctrl-C) stopped the run.
  bool Aborted = false;

  bool EverythingArrived() const {
    return !Aborted && TablesRefused == 0 && TablesFailed == 0 && RecordsRefused == 0 &&
           ObjectsRefused == 0 && DatabasesNotOpened == 0;
  }

  TRunOutcome& operator+=(const TRunOutcome& other) {
    TablesTicked += other.TablesTicked;
    TablesCopied += other.TablesCopied;
    TablesRefused += other.TablesRefused;
    TablesFailed += other.TablesFailed;
    RecordsCopied += other.RecordsCopied;
    RecordsRefused += other.RecordsRefused;
    ObjectsRefused += other.ObjectsRefused;
    DatabasesNotOpened += other.DatabasesNotOpened;
    Aborted = Aborted || other.Aborted;
    return *this;
  }
};

// The error-log line of a run the abort stopped, naming the table it stopped at (the last one
// it reached) and what had been copied by then.
std::string AbortedRunLine(const std::string& tableName, const TRunOutcome& outcome);

}  // namespace selvane
