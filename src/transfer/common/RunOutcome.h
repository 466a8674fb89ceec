#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "transfer/common/VerifyCopy.h"

namespace selvane {

// Told when a run's destination is the database it reads: nothing is dropped, created or
// written.
inline constexpr const char* kSameDatabaseMessage =
    "Izvor in cilj sta ista baza podatkov: prenos ni mogoč.";
// What became of one ticked table.
enum class TTableState {
  Copied,      // the copy ran to its end: every record read was offered to the destination
  Refused,     // got nothing: not created (and not to be appended to), or not opened
  Failed,      // the copy failed part-way; what arrived is counted
  Stopped,     // the abort stopped its copy part-way
  NotReached,  // an abort or a lost connection ended the run before it
  Compared,    // read back and compared only (a run that verifies an earlier copy)
};

const char* TableStateName(TTableState state);

struct TTableOutcome {
  std::string Name;
  TTableState State = TTableState::NotReached;
  // The records the source listed for it; read from the source; arrived; read but refused.
  std::int64_t SourceRecords = 0;
  std::int64_t Read = 0;
  std::int64_t Copied = 0;
  std::int64_t Refused = 0;
  bool Created = false;
  bool Dropped = false;
  // Its records went into a table that was there already.
  bool Appended = false;
  // Its error-log lines: errors, and warnings counted by kind (WarningKind.h).
  int Errors = 0;
  std::map<std::string, int> Warnings;
  // Read back and compared (options Verify, VerifyOnly); nothing when it was not.
  std::optional<TVerifyResult> Verification;
  double Seconds = 0;
};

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
  // The run was refused whole: its destination is the database it reads.
  bool SameDatabase = false;
  // Ticked tables refused because the destination's table is the source's own (counted among
  // TablesRefused too).
  int TablesSameAsSource = 0;

  // A run that would have written into its own source.
  bool SourceIsDestination() const { return SameDatabase || TablesSameAsSource > 0; }
  // Each ticked table, in the order the run took them.
  std::vector<TTableOutcome> Tables;

  bool EverythingArrived() const {
    return !Aborted && !SameDatabase && TablesRefused == 0 && TablesFailed == 0 &&
           RecordsRefused == 0 && ObjectsRefused == 0 && DatabasesNotOpened == 0;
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
    SameDatabase = SameDatabase || other.SameDatabase;
    TablesSameAsSource += other.TablesSameAsSource;
    Tables.insert(Tables.end(), other.Tables.begin(), other.Tables.end());
    return *this;
  }
};

// The error-log line of a run the abort stopped, naming the table it stopped at (the last one
// it reached) and what had been copied by then.
std::string AbortedRunLine(const std::string& tableName, const TRunOutcome& outcome);

// The error-log line of a run refused because both ends are `database`.
std::string SameDatabaseLine(const std::string& database);
// The error-log line of a table refused because the destination's table is the source's.
std::string SameTableLine(const std::string& tableName);

}  // namespace selvane
