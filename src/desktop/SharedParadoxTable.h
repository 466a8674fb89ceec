#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/RowSource.h"
#include "desktop/RowValues.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox {
class TableEditor;
}

namespace selvane::desktop {

// One Paradox table file as this process sees it. Every data set and statement on the file
// works on the same object, so that a statement emptying a table that a data set holds open
// is seen by that data set, and no two writers replace each other's work.
//
// Changes go to the codec's editor at once (a key violation or a value that does not fit
// fails the change that caused it) and are written to the file in batches: when the data
// set closes, when a statement ends, when the database commits, and when enough changes
// wait. Rewriting the file is work in proportion to its size, so the batch grows with the
// table and appending n records costs work in proportion to n.
//
// The rows are held in memory only while a data set changes them. A data set that only reads
// streams them from the file itself (ParadoxRowSource) and tells this object what it could
// not read exactly, so that the report covers every reader of the file. Row identities are
// the same either way: the file's generation (which changes whenever the file is written or
// read again) and the row's position in it.
class SharedParadoxTable {
 public:
  // codePage: the code page of the table's text when it is not the one its header names.
  explicit SharedParadoxTable(std::filesystem::path file,
                              std::optional<int> codePage = std::nullopt);
  ~SharedParadoxTable();
  SharedParadoxTable(const SharedParadoxTable&) = delete;
  SharedParadoxTable& operator=(const SharedParadoxTable&) = delete;

  const std::filesystem::path& File() const { return file_; }
  const paradox::TableInfo& Info() const { return info_; }
  const std::vector<ColumnInfo>& Columns() const { return columns_; }

  std::optional<int> CodePage() const { return codePage_; }

  // ---- reading without holding the rows ----
  // True while the rows are held in memory (a data set is changing the table).
  bool Loaded() const { return rows_.has_value(); }
  std::uint64_t Generation() const { return generation_; }
  std::uint64_t IdFor(std::size_t index) const {
    return (generation_ << 32) + static_cast<std::uint64_t>(index) + 1;
  }
  std::unique_ptr<paradox::TableReader> OpenReader() const;
  // A record as the reader gives it, in the canonical form of the data set model.
  Row Canonical(const std::vector<Variant>& values, std::int64_t recordNumber) const;
  // What a reader of the current generation found in record `recordNumber` (from 1) and at
  // the end of the blocks; each record is counted once however often it is read.
  void NoteRecord(std::uint64_t generation, std::int64_t recordNumber,
                  const paradox::RecordFaults& faults);
  void NoteEnd(std::uint64_t generation, std::optional<paradox::CountDisagreement> disagreement);
  // Records appended while the rows were not held go straight to the table's new files
  // (TableEditor::TryAppendStreamed); they stand after the AppendBase() rows of the file,
  // and the last few are kept for the data sets that show them.
  std::size_t AppendBase() const { return appendBase_; }
  std::size_t StreamedAppends() const { return streamed_; }
  // Row `index` among them when it is still kept; nullptr otherwise (Flush, then read it).
  const Row* AppendedRow(std::size_t index) const;

  const DecodeProblems& Undecodable() const { return problems_; }
  const std::optional<RecordCountDisagreement>& CountDisagreement() const { return disagreement_; }

  // Rows, read from the file the first time they are asked for.
  std::size_t Count();
  const Row& At(std::size_t index);
  std::uint64_t IdAt(std::size_t index);
  std::optional<std::size_t> IndexOf(std::uint64_t id);

  std::size_t Append(const Row& values);
  void Update(std::size_t index, const Row& values);
  void Remove(std::size_t index);
  // Deletes every record and writes the table at once; returns how many there were.
  std::int64_t Clear();
  // Records: those held, or those the file's blocks hold (counted without decoding them).
  std::int64_t RecordCount();

  bool HasPending() const;
  // Writes the pending changes and reads the rows again (a keyed table puts new records in
  // key order only then).
  void Flush();
  // Forgets the rows read so far; the next access reads the file again.
  void Reload();
  // Drops the changes not written yet and reads the file again.
  void Discard();
  // While off, changes wait for Flush however many there are (a statement that must
  // happen whole).
  void SetAutoFlush(bool on) { autoFlush_ = on; }
  // New records of a keyed table are shown at the end until they are written.
  bool NewRowsOutOfOrder() const;

 private:
  struct Entry {
    Row values;
    std::uint64_t id = 0;
    std::int64_t recordNumber = 0;  // as the editor numbers it
  };

  void Load();
  // The file is to be read anew: rows, identities and what was noted go.
  void NewGeneration();
  paradox::TableEditor& Editor();
  std::vector<Variant> ToCodec(const Row& values) const;
  // After a failed write: streamed records that are gone are no longer shown.
  void ForgetLostStream();
  // True when it wrote the file (the rows are read again then).
  bool FlushWhenLarge();

  std::filesystem::path file_;
  std::optional<int> codePage_;
  std::uint64_t generation_ = 1;
  DecodeProblems problems_;
  std::int64_t examined_ = 0;  // records NoteRecord has seen
  std::optional<RecordCountDisagreement> disagreement_;
  std::optional<std::int64_t> fileCount_;
  std::size_t appendBase_ = 0;
  std::size_t streamed_ = 0;
  std::deque<Row> tail_;
  paradox::TableInfo info_;
  std::vector<ColumnInfo> columns_;
  std::unique_ptr<paradox::TableEditor> editor_;
  std::optional<std::vector<Entry>> rows_;
  std::uint64_t nextId_ = 1;
  std::int64_t nextRecordNumber_ = 0;  // number the editor gives the next appended record
  std::int64_t pendingChanges_ = 0;
  std::int64_t appendedSinceFlush_ = 0;
  bool autoFlush_ = true;
};

}  // namespace selvane::desktop
