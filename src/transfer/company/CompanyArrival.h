#pragma once

// What the destination company table remembers of a company's transfer, so that a later run
// can skip the companies that arrived whole and redo only the rest. The mark is one more
// field after the SQL Server layout, "Preneseno":
//
//   "T"    every table of the company arrived with every record, and nothing was logged
//   "N"    its database was created (or was about to be: the mark is written first), but not
//          everything arrived, or the run was stopped or killed
//   empty  its database was not created
//
// A company table made before the mark existed lacks the field; RecordArrivalField makes the
// table anew with it (a run that is not resuming empties the table anyway, and one that is
// resuming finds nothing recorded in such a table, so no row is lost that the run would keep).

#include <cstddef>
#include <string>

namespace selvane {

class TTable;
class TTransferRun;
class TErrorLog;

inline constexpr const char* kCompanyArrivalField = "Preneseno";
inline constexpr const char* kCompanyArrived = "T";
inline constexpr const char* kCompanyNotArrived = "N";

// The open destination company table, with the field added when it lacked it (the table is
// then made anew, empty, and reopened). Throws what the engine throws.
void RecordArrivalField(TTable& destCompanies, const std::string& filePath);

// Watches one company's run and judges whether everything arrived: its source listed, no
// abort, every ticked table created or appended to with all its records, and no error-log
// line from the company. Bind Watch before the run starts; ask Arrived after it ended.
class TCompanyArrival {
 public:
  explicit TCompanyArrival(const TErrorLog& log);
  // Wraps the run's progress and listing hooks, keeping what they did.
  void Watch(TTransferRun& run);
  bool Arrived(const TTransferRun& run) const;

 private:
  const TErrorLog& log_;
  std::size_t linesBefore_;
  bool listed_ = false;
  bool allCopied_ = true;
  int tablesDone_ = 0;
  int tablesTicked_ = 0;
};

}  // namespace selvane
