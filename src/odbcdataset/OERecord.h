#pragma once

// How the ODBC data set holds one record, and the layout every record of one opening shares.
//
// A record holds one slot per result column, in column order: the column's value in the
// native form of its field (see TField) followed by one state byte (null, a value, or for a
// large object not read yet: deferred). A large-object column keeps its value in a memory
// stream the record owns instead; its slot keeps only the state byte. A deferred value is
// neither null nor empty: it is read before anyone looks at it. Next to the slots a record carries
// where it stands (bookmark and flag), its update status while changes are held back, and the
// values of calculated fields.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/FieldType.h"
#include "dataset/Stream.h"

namespace selvane {

// A record's part in held-back changes; the codes are those the update events report.
enum class TOEUpdateStatus : std::uint8_t {
  usUnmodified = 0,
  usModified = 1,
  usInserted = 2,
  usDeleted = 3
};

class TOERecord : public TRecordBuffer {
 public:
  std::vector<std::uint8_t> data;  // the slots, one after the other
  // One per column; set only for large-object columns.
  std::vector<std::unique_ptr<TMemoryStream>> streams;
  // One per column: the whole text of a string column whose value is longer than its slot
  // holds (the slot keeps its beginning); empty for every other value.
  std::vector<std::optional<std::string>> wholeTexts;
  // One per column: why its value could not be read (a date that is no day of the calendar);
  // reading the field raises with it, while the other fields of the record read as usual.
  std::vector<std::optional<std::string>> unreadable;
  Bytes bookmark;
  TBookmarkFlag flag = TBookmarkFlag::bfInserted;
  TOEUpdateStatus status = TOEUpdateStatus::usUnmodified;
  // Where a deleted cached record stood, so that undoing the delete puts it back; -1: none.
  std::int32_t formerIndex = -1;
  // Calculated and lookup fields: data and a not-null byte each, at offsets the layout keeps.
  std::vector<std::uint8_t> calc;
};

struct TOESlot {
  TFieldType type = ftUnknown;
  bool blob = false;
  std::size_t offset = 0;  // of the data bytes; the not-null byte follows them
  std::size_t size = 0;    // data bytes
};

// Bytes of a slot's data for a column of that field type and declared size.
std::size_t SlotDataSize(TFieldType type, bool blob, std::uint16_t size);

class TOERecordLayout {
 public:
  void Clear();
  void AddColumn(TFieldType type, bool blob, std::uint16_t size);
  // Space after the slots for calculated fields (their own offsets are the data set's).
  void SetCalcSize(std::size_t size) { calcSize_ = size; }

  int ColumnCount() const { return static_cast<int>(slots_.size()); }
  // Columns are numbered from 1.
  const TOESlot& Slot(int column) const { return slots_.at(static_cast<std::size_t>(column - 1)); }
  // The slots together: what a record's data measures.
  std::size_t DataSize() const { return dataSize_; }

  std::unique_ptr<TOERecord> Allocate() const;
  // Every value null and every large object empty; position and status stay.
  void InitRecord(TOERecord& record) const;
  void ClearCalc(TOERecord& record) const;
  // Slots (large objects by content) and calculated values; with `withBookmark` also where
  // the record stands. Update status and former index are never copied.
  void Copy(const TOERecord& from, TOERecord& to, bool withBookmark) const;

  std::uint8_t* Data(TOERecord& record, int column) const;
  const std::uint8_t* Data(const TOERecord& record, int column) const;
  bool NotNull(const TOERecord& record, int column) const;
  void SetNotNull(TOERecord& record, int column, bool notNull) const;
  bool Deferred(const TOERecord& record, int column) const;
  void SetDeferred(TOERecord& record, int column) const;
  TMemoryStream& Stream(TOERecord& record, int column) const;
  const TMemoryStream& Stream(const TOERecord& record, int column) const;

 private:
  std::vector<TOESlot> slots_;
  std::size_t dataSize_ = 0;
  std::size_t calcSize_ = 0;
};

}  // namespace selvane
