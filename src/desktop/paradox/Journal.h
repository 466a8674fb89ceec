#pragma once

// Replacing a table's files as one step.
//
// The new files are written beside the old ones under temporary names and flushed to the
// disk. Then a journal naming every rename and removal is written and flushed, the renames
// and removals are done, and the journal is removed. A crash before the journal is complete
// leaves the old table (the temporary files are removed on the next open); a crash after it
// leaves a journal that the next open carries out to the end.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/paradox/File.h"
#include "desktop/paradox/TableLock.h"

namespace selvane::paradox::detail {

struct FileSwap {
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;  // new, final
  std::vector<std::filesystem::path> removals;
};

// Temporary name for a file that will replace `finalPath`.
std::filesystem::path TemporaryPath(const std::filesystem::path& finalPath);

// Carries out the swap for the table dbFile; every path must be in the table's directory.
// The caller holds `lock`'s Writer range exclusively; the Files range is taken for the swap.
void CommitSwap(const std::filesystem::path& dbFile, const FileSwap& swap, TableLock& lock);

// Finishes or undoes an interrupted commit; the caller holds both ranges exclusively.
bool FinishInterruptedCommit(const std::filesystem::path& dbFile);

// A table's file and its blob file as last committed, opened at one moment so that they
// belong together whatever commits follow. A reader that finds the table free (and its
// directory writable) first finishes or undoes an interrupted commit; otherwise it leaves the
// journal and the temporary files alone and reads the state the journal stands for.
struct CommittedFiles {
  File db;
  std::optional<File> mb;  // the blob file, when the table has one
  std::string mbFailure;   // why the blob file that is there could not be opened
};
CommittedFiles OpenCommitted(const std::filesystem::path& dbFile);

// While alive, the table's temporary files belong to a write in progress in this process
// (records streamed into new files until Commit): opening the table meanwhile does not take
// them for the leftovers of a crash.
class WriteInProgress {
 public:
  explicit WriteInProgress(const std::filesystem::path& dbFile);
  ~WriteInProgress();
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;
  // Whether this process is writing the table now.
  static bool Here(const std::filesystem::path& dbFile);

 private:
  std::filesystem::path key_;
};

// Companion files of a table that other programs keep and this codec does not rewrite:
// secondary indexes (.Xnn, .Ynn, .XGn, .YGn), the primary index, blobs, validity checks and
// views, found whatever the letter case.
std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& dbFile);

}  // namespace selvane::paradox::detail
