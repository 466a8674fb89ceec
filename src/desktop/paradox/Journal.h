#pragma once

// Replacing a table's files as one step.
//
// The new files are written beside the old ones under temporary names and flushed to the
// disk. Then a journal naming every rename and removal is written and flushed, the renames
// and removals are done, and the journal is removed. A crash before the journal is complete
// leaves the old table (the temporary files are removed on the next open); a crash after it
// leaves a journal that the next open carries out to the end.

#include <filesystem>
#include <string>
#include <vector>

namespace selvane::paradox::detail {

struct FileSwap {
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames;  // new, final
  std::vector<std::filesystem::path> removals;
};

// Temporary name for a file that will replace `finalPath`.
std::filesystem::path TemporaryPath(const std::filesystem::path& finalPath);

// Carries out the swap for the table dbFile; every path must be in the table's directory.
void CommitSwap(const std::filesystem::path& dbFile, const FileSwap& swap);

// While alive, the table's temporary files belong to a write in progress in this process
// (records streamed into new files until Commit): opening the table meanwhile does not take
// them for the leftovers of a crash.
class WriteInProgress {
 public:
  explicit WriteInProgress(const std::filesystem::path& dbFile);
  ~WriteInProgress();
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;

 private:
  std::filesystem::path key_;
};

// Companion files of a table that other programs keep and this codec does not rewrite:
// secondary indexes (.Xnn, .Ynn, .XGn, .YGn), the primary index, blobs, validity checks and
// views, found whatever the letter case.
std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& dbFile);

}  // namespace selvane::paradox::detail
