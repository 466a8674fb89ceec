#pragma once

// The advisory lock that keeps processes (and handles within one process) from changing a
// table's files under each other. See the contract in ParadoxWriter.h.

#include <filesystem>

namespace selvane::paradox::detail {

// Open file description locks (fcntl F_OFD_SETLK) on two bytes of "<table file>.lock" beside
// the table, made by the first writer; a table only ever read gets none. Unlike classic fcntl locks
// they belong to this object's descriptor, so two objects in one process exclude each other as two
// processes do, and closing another descriptor of the file does not drop them. The lock file is
// never removed: removing it would let two holders lock two different files of one name.
//
//   Writer  held exclusively for a whole commit (and by recovery), so that only one writer
//           makes temporary files at a time and nobody removes them while it does.
//   Files   held exclusively while files are renamed or removed (a commit's swap, recovery);
//           readers hold it shared just while they open the table's files, so they always
//           open one committed state, and never wait for more than a swap.
class TableLock {
 public:
  enum class Range { Writer = 0, Files = 1 };

  enum class Open { CreateFile, ExistingOnly };

  // Opens the lock file; writers create it when the directory allows, readers never do
  // (ExistingOnly). Where no lock file exists every lock is granted at once: nobody who
  // could change the table there has taken one either (Present() says so).
  explicit TableLock(const std::filesystem::path& dbFile, Open open = Open::CreateFile);
  ~TableLock();
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

  // Waits until granted; EDatabaseError when the lock file does not allow it.
  void Exclusive(Range range);
  void Shared(Range range);
  // False at once when another holder has the range, or when the lock file was opened for
  // reading only (exclusive locks need it open for writing).
  bool TryExclusive(Range range);
  void Release(Range range);
  // Whether a lock file was there to be opened.
  bool Present() const { return fd_ >= 0; }
  // Whether the lock file of `dbFile` exists now.
  static bool Exists(const std::filesystem::path& dbFile);

 private:
  bool Set(Range range, short type, bool wait);

  std::filesystem::path file_;
  int fd_ = -1;
  bool writable_ = false;
};

}  // namespace selvane::paradox::detail
