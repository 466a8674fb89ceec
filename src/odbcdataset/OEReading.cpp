// Records: the cache, moving, reading rows into records and field values out of them.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/NativeValues.h"
#include "odbcdataset/ColumnTypes.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {

namespace {

// These are the orientations FetchCache acts on. Any other value leaves cachePos_ unchanged.
enum FetchOrientation : int {
  kNext = 1,
  kFirst = 2,
  kLast = 3,
  kPrior = 4,
  kAbsolute = 5,
  kRelative = 6,
  kBookmark = 8
};

// A cache bookmark is the 4-byte record id, copied in machine byte order. BookmarkId reads it
// back.
Bytes IdBookmark(std::int32_t id) {
  Bytes bookmark(4, 0);
  std::memcpy(bookmark.data(), &id, 4);
  return bookmark;
}

std::int32_t BookmarkId(const Bytes& bookmark) {
  std::int32_t id = 0;
  // At most the first 4 bytes are copied, and the rest of id stays zero. An empty bookmark
  // therefore yields 0.
  std::memcpy(&id, bookmark.data(), std::min<std::size_t>(bookmark.size(), 4));
  return id;
}

// Day number and milliseconds of an ODBC timestamp; the fraction is cut to whole milliseconds.
void SplitTimeStamp(const TTimeStamp& ts, std::int32_t& day, std::int32_t& ms) {
  // A cell without a valid date (null, or a time-only value) stands on 1899-12-30.
  day = DateTimeToDayNumber(TryEncodeDate(ts.year, ts.month, ts.day).value_or(0));
  // The fraction is in nanoseconds. Take 13:45:30 with fraction 250000000: ((13*60+45)*60+30)*1000
  // + 250 = 49530250.
  ms = ((ts.hour * 60 + ts.minute) * 60 + ts.second) * 1000 +
       static_cast<std::int32_t>(ts.fraction / 1000000);
}

// Copies the bytes of value into the slot with memcpy, so the slot needs no alignment. The width
// comes from T, so the caller's cast decides how many bytes are written.
template <class T>
void Put(std::uint8_t* data, T value) {
  std::memcpy(data, &value, sizeof value);
}

}  // namespace

// Gives the id a cached record was numbered with, which FetchCache compares against for kBookmark.
std::int32_t TCustomOEDataSet::RecordId(const TOERecord& record) {
  return BookmarkId(record.bookmark);
}

// ---------------------------------------------------------------- record buffers

std::unique_ptr<TRecordBuffer> TCustomOEDataSet::AllocRecordBuffer() {
  std::unique_ptr<TOERecord> record = NewRecord();
  layout_.InitRecord(*record);
  layout_.ClearCalc(*record);
  return record;
}

void TCustomOEDataSet::InternalInitRecord(TRecordBuffer& buffer) {
  layout_.InitRecord(Rec(buffer));
}

void TCustomOEDataSet::ClearCalcFields(TRecordBuffer& buffer) { layout_.ClearCalc(Rec(buffer)); }

TBookmark TCustomOEDataSet::GetBookmarkData(const TRecordBuffer& buffer) const {
  return Rec(buffer).bookmark;
}

void TCustomOEDataSet::SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) {
  Rec(buffer).bookmark = bookmark;
}

TBookmarkFlag TCustomOEDataSet::GetBookmarkFlag(const TRecordBuffer& buffer) const {
  return Rec(buffer).flag;
}

void TCustomOEDataSet::SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) {
  Rec(buffer).flag = flag;
}

// ---------------------------------------------------------------- the cache

std::unique_ptr<TOERecord> TCustomOEDataSet::NewCacheRecord() {
  // Each cache record gets the next id, so bookmarks stay distinct as long as lastRecordId_ only
  // grows. The flag stays bfInserted until GetRecord loads the record and marks it bfCurrent.
  std::unique_ptr<TOERecord> record = NewRecord();
  record->status = TOEUpdateStatus::usUnmodified;
  record->formerIndex = -1;
  record->flag = TBookmarkFlag::bfInserted;
  record->bookmark = IdBookmark(++lastRecordId_);
  return record;
}

// A negative count means read everything. Once allFetched_ is set, the statement is not read
// again.
void TCustomOEDataSet::FillCache(int count) {
  if (allFetched_) return;
  // Each fetch adds a whole rowset, so the cache can pass count by up to one rowset less one.
  while (count < 0 || CacheCount() < count) {
    if (!statement_->FetchNext()) break;
    const int rows = static_cast<int>(statement_->NumRowsFetched());
    if (rows <= 0) break;
    for (int row = 1; row <= rows; ++row) {
      std::unique_ptr<TOERecord> record = NewCacheRecord();
      ReadRow(row, *record);
      cache_.push_back(std::move(record));
    }
  }
  // Set when everything was asked for or the statement ran out short of count. With count 50,
  // ending at 30 sets it; reaching 50 or more leaves it false even if no rows remain.
  allFetched_ = count < 0 || CacheCount() < count;
}

// Positions are 1-based: 0 lies before the first record and CacheCount()+1 after the last.
// Negative positions count from the end once all rows are read. With 10 records, -1 gives 10, -3
// gives 8 and -11 gives 0.
void TCustomOEDataSet::MoveCache(int position) {
  if (position < 0) {
    FillCache(-1);
    cachePos_ = CacheCount() >= -position ? CacheCount() + position + 1 : 0;
  } else if (position > CacheCount()) {
    FillCache(position);
    // If the statement ran out before position, the cursor stands just past the last record, which
    // FetchCache reports as false.
    cachePos_ = CacheCount() < position ? CacheCount() + 1 : position;
  } else {
    cachePos_ = position;
  }
}

bool TCustomOEDataSet::FetchCache(int orientation, int offset) {
  switch (orientation) {
    case kNext:
      MoveCache(cachePos_ + 1);
      break;
    case kFirst:
      MoveCache(1);
      break;
    case kLast:
      MoveCache(-1);
      break;
    case kPrior:
      // At 0 the position stays 0, which makes the fetch report false.
      if (cachePos_ > 0) MoveCache(cachePos_ - 1);
      break;
    case kAbsolute:
      MoveCache(offset);
      break;
    case kRelative:
      MoveCache(cachePos_ + offset);
      break;
    case kBookmark: {
      // This is a linear search by id, so only records still in cache_ can be found.
      const auto it = std::find_if(cache_.begin(), cache_.end(),
                                   [&](const auto& r) { return RecordId(*r) == offset; });
      if (it == cache_.end()) throw EQuarnelix(oeds_text::kBookmarkNotInCache);
      cachePos_ = static_cast<int>(it - cache_.begin()) + 1;
      break;
    }
    default:
      break;
  }
  // True only when the new position names a record, and false at 0 or past the end.
  return cachePos_ >= 1 && cachePos_ <= CacheCount();
}

// ---------------------------------------------------------------- fetching

bool TCustomOEDataSet::FetchFirst() {
  // Each fetch goes either to the cache or straight to the statement, chosen by cached_.
  return cached_ ? FetchCache(kFirst, 0) : statement_->FetchFirst();
}
bool TCustomOEDataSet::FetchNext() {
  return cached_ ? FetchCache(kNext, 0) : statement_->FetchNext();
}
bool TCustomOEDataSet::FetchLast() {
  return cached_ ? FetchCache(kLast, 0) : statement_->FetchLast();
}
bool TCustomOEDataSet::FetchPrev() {
  return cached_ ? FetchCache(kPrior, 0) : statement_->FetchPrior();
}
bool TCustomOEDataSet::FetchAbsolute(int position) {
  return cached_ ? FetchCache(kAbsolute, position) : statement_->FetchAbsolute(position);
}
bool TCustomOEDataSet::FetchBookmark(const TBookmark& bookmark) {
  return cached_ ? FetchCache(kBookmark, BookmarkId(bookmark))
                 : statement_->FetchBookmark(bookmark);
}

TBookmark TCustomOEDataSet::CurrentBookmark() {
  if (cached_) {
    // Off the records, at 0 or past the end, there is no bookmark, so this throws.
    if (cachePos_ < 1 || cachePos_ > CacheCount()) throw EQuarnelix(oeds_text::kCurrentNotInCache);
    return cache_[static_cast<std::size_t>(cachePos_ - 1)]->bookmark;
  }
  return statement_->Bookmark();
}

bool TCustomOEDataSet::BookmarkDeleted(const TBookmark& bookmark) const {
  // An empty bookmark never counts as deleted.
  if (bookmark.empty()) return false;
  return std::find(deletedBookmarks_.begin(), deletedBookmarks_.end(), bookmark) !=
         deletedBookmarks_.end();
}

bool TCustomOEDataSet::RowHidden(const TBookmark& bookmark) {
  if (cached_) return false;
  // Only an uncached set hides rows: row 1 of the rowset reported invalid, or a bookmark in
  // deletedBookmarks_.
  return !statement_->RowValid(1) || BookmarkDeleted(bookmark);
}

TOERecord* TCustomOEDataSet::SavedByBookmark(const TBookmark& bookmark) const {
  // LoadRecord looks here first, so a record kept in saved_ is shown in place of the statement's
  // row.
  if (bookmark.empty()) return nullptr;
  for (const auto& record : saved_)
    if (record->bookmark == bookmark) return record.get();
  return nullptr;
}

void TCustomOEDataSet::LoadRecord(TOERecord& record, const TBookmark& bookmark) {
  if (cached_) {
    if (cachePos_ < 1 || cachePos_ > CacheCount()) throw EQuarnelix(oeds_text::kCurrentNotInCache);
    // The three sources are tried in order: the cache record at cachePos_, a saved record, then
    // row 1 of the statement.
    layout_.Copy(*cache_[static_cast<std::size_t>(cachePos_ - 1)], record, true);
  } else if (const TOERecord* saved = SavedByBookmark(bookmark)) {
    layout_.Copy(*saved, record, true);
  } else {
    ReadRow(1, record);
    record.bookmark = bookmark;
    // The bookmark is padded with zero bytes to bookmarkSize_, never cut shorter.
    record.bookmark.resize(std::max(bookmark.size(), bookmarkSize_), 0);
    record.status = TOEUpdateStatus::usUnmodified;
    record.formerIndex = -1;
  }
}

bool TCustomOEDataSet::FilterAccepts(const TBookmark& bookmark) {
  // The handler is asked only while filtering or finding, and only when one is set. Otherwise
  // every row passes.
  if (!filtered_ && !findFlag_) return true;
  if (!onFilterRecord_) return true;
  // The row is loaded into filterBuffer_ under dsFilter, so field reads during the handler return
  // this row through CurrentRecord.
  const TDataSetState previous = SetTempState(TDataSetState::dsFilter);
  bool accept = true;
  try {
    LoadRecord(*filterBuffer_, bookmark);
    filterBuffer_->flag = TBookmarkFlag::bfCurrent;
    onFilterRecord_(*this, accept);
  } catch (const std::exception& e) {
    // If the handler throws, accept keeps whatever it held at that point, which is true unless the
    // handler changed it.
    InternalHandleException(e);
  }
  RestoreState(previous);
  return accept;
}

TGetResult TCustomOEDataSet::GetRecord(TRecordBuffer* buffer, TGetMode mode, bool doCheck) {
  TGetResult result = TGetResult::grOK;
  TBookmark bookmark;
  switch (mode) {
    case TGetMode::gmCurrent: {
      const TRecordBuffer* active = ActiveBuffer();
      // With no active buffer, the current record counts as valid.
      const TBookmarkFlag flag = active != nullptr ? Rec(*active).flag : TBookmarkFlag::bfCurrent;
      if (flag == TBookmarkFlag::bfBOF || flag == TBookmarkFlag::bfEOF ||
          (!cached_ && active != nullptr && BookmarkDeleted(Rec(*active).bookmark)) ||
          (cached_ && cache_.empty()))
        result = TGetResult::grError;
      break;
    }
    case TGetMode::gmNext:
    case TGetMode::gmPrior: {
      const bool next = mode == TGetMode::gmNext;
      // A forward-only statement cannot go back unless the rows are cached.
      if (!next && !cached_ && statement_->CursorType() == SQL_CURSOR_FORWARD_ONLY)
        return TGetResult::grError;
      // Fetches on past hidden or filtered-out rows until one is kept or the end is reached.
      for (;;) {
        if (!(next ? FetchNext() : FetchPrev())) {
          result = next ? TGetResult::grEOF : TGetResult::grBOF;
          break;
        }
        bookmark = CurrentBookmark();
        if (!RowHidden(bookmark) && FilterAccepts(bookmark)) break;
      }
      break;
    }
  }
  // On failure the buffer is emptied and flagged bfInserted. A null buffer only probes, so just
  // the result is returned.
  if (result != TGetResult::grOK || buffer == nullptr) {
    if (buffer != nullptr) {
      InternalInitRecord(*buffer);
      ClearCalcFields(*buffer);
      Rec(*buffer).flag = TBookmarkFlag::bfInserted;
    }
    return result;
  }
  TOERecord& record = Rec(*buffer);
  if (mode == TGetMode::gmCurrent) {
    const bool inCache = cachePos_ >= 1 && cachePos_ <= CacheCount();
    // A caller that only probes (doCheck off) gets an answer instead of the failure.
    if (cached_ && !inCache && !doCheck) return TGetResult::grError;
    bookmark = cached_ ? (inCache ? CurrentBookmark() : TBookmark{}) : statement_->Bookmark();
    // An uncached statement without a bookmark gives a copy of the active buffer instead of a
    // read.
    if (bookmark.empty() && !cached_) {
      if (ActiveBuffer() != nullptr) layout_.Copy(Rec(*ActiveBuffer()), record, true);
      return result;
    }
  }
  // In gmNext and gmPrior, bookmark was set by the loop above. Calculated fields are worked out
  // after the load.
  LoadRecord(record, bookmark);
  record.flag = TBookmarkFlag::bfCurrent;
  GetCalcFields(record);
  return result;
}

// ---------------------------------------------------------------- reading a row

TField* TCustomOEDataSet::FieldOfColumn(int column) const { return FieldByNumber(column); }

namespace {

// A driver may hold a binary value longer than the size it describes for its column. Such a
// value is never shown shorter: reading it is an error naming the column.
void CheckWhole(THstmt& q, int col, int row, std::size_t bytes, std::size_t room) {
  if (!q.CellTruncated(col, row) && bytes <= room) return;
  throw EQuarnelix("Column '" + q.ColNames().Strings(col - 1) +
                   "' holds a value longer than its described size (" +
                   std::to_string(q.ColSize(col)) + "); it cannot be read whole.");
}

// A time read as text that is no time of day (a MariaDB interval of 30 hours, or whatever
// text SQLite keeps) would read as midnight: it is an error naming the column instead.
void CheckTimeOfDay(THstmt& q, int col, int row) {
  if (q.ColCType(col) != SQL_C_CHAR) return;
  const std::string text = q.CellString(col, row);
  if (ReadTimeOfDay(text)) return;
  throw EQuarnelix("Column '" + q.ColNames().Strings(col - 1) + "' holds \"" + text +
                   "\", which is no time of day.");
}

}  // namespace

void TCustomOEDataSet::ReadRow(int row, TOERecord& record) {
  // row is 1-based within the fetched rowset, and every column of the layout is read.
  for (int col = 1; col <= layout_.ColumnCount(); ++col) ToField(col, row, record);
}

void TCustomOEDataSet::ToField(int col, int row, TOERecord& record) {
  const TOESlot& slot = layout_.Slot(col);
  THstmt& q = *statement_;
  std::uint8_t* data = layout_.Data(record, col);
  // An ignored cell is treated as null.
  const bool isNull = q.CellNull(col, row) || q.CellIgnore(col, row);
  if (slot.blob) {
    TMemoryStream& stream = layout_.Stream(record, col);
    stream.Clear();
    if (q.ColIsBlob(col)) {
      // Until it is read, a deferred value's cell says nothing about it: its null state is
      // not known yet. A cached set reads it now, as the statement moves on without it.
      if (q.BlobDeferral() && !cached_) {
        layout_.SetDeferred(record, col);
        return;
      }
      // A single-row rowset keeps its value per column, while larger rowsets keep one per cell.
      const TBlobMemory* memory = q.RowSetSize() < 2 ? q.ColMemory(col) : q.CellMemory(col, row);
      if (memory != nullptr && !memory->Empty()) stream.Write(memory->Data(), memory->Size());
    } else if (!isNull) {
      // A text column too long for a field travels as a large object.
      const std::string text = q.CellString(col, row);
      stream.Write(text.data(), text.size());
    }
    stream.SetPosition(0);
    layout_.SetNotNull(record, col, !(q.CellNull(col, row) || q.CellIgnore(col, row)));
    return;
  }
  // The slot is zeroed first, so a null or short value leaves zeros behind.
  std::memset(data, 0, slot.size);
  record.wholeTexts.at(static_cast<std::size_t>(col - 1)).reset();
  record.unreadable.at(static_cast<std::size_t>(col - 1)).reset();
  switch (slot.type) {
    case ftString:
    case ftFixedChar: {
      // Read whole, however long: a driver may keep more than the size it describes.
      const std::string text = q.CellString(col, row);
      // One byte is kept for the closing zero. With slot size 11 and a 15-byte text, held is 10.
      std::size_t held = std::min(text.size(), slot.size - 1);
      // The slot ends at a zero byte: a text holding one is kept whole by the record too.
      if (text.find('\0') != std::string::npos)
        record.wholeTexts.at(static_cast<std::size_t>(col - 1)) = text;
      if (held < text.size()) {
        // The slot keeps the beginning, never cut inside a character; the record the whole.
        while (held > 0 && (static_cast<unsigned char>(text[held]) & 0xC0) == 0x80) --held;
        record.wholeTexts.at(static_cast<std::size_t>(col - 1)) = text;
      }
      std::memcpy(data, text.data(), held);
      break;
    }
    case ftSmallint:
      Put(data, q.CellSmallint(col, row));
      break;
    case ftWord:
    case ftBoolean:
      Put(data, q.CellWord(col, row));
      break;
    case ftInteger:
      Put(data, q.CellInteger(col, row));
      break;
    case ftFloat:
    case ftCurrency:
      Put(data, q.CellDouble(col, row));
      break;
    case ftLargeint: {
      const SQLSMALLINT cType = q.ColCType(col);
      std::int64_t value = 0;
      // 64-bit C types are read directly. Anything else is parsed from text, and unparsable text
      // gives 0.
      if (cType == SQL_C_SBIGINT || cType == SQL_C_UBIGINT)
        value = q.CellLargeint(col, row);
      else
        value = ReadInteger(q.CellString(col, row)).value_or(0);
      Put(data, value);
      break;
    }
    case ftBCD:
      // Decimal text is stored as a scaled integer, and 0 is stored when it cannot be parsed.
      Put(data, DecimalTextToScaled(q.CellString(col, row)).value_or(0));
      break;
    case ftDate:
    case ftTime:
    case ftDateTime: {
      // The check runs before the read, so text that is no time of day raises here rather than
      // becoming midnight.
      if (!isNull && slot.type == ftTime) CheckTimeOfDay(q, col, row);
      TTimeStamp ts = ZeroTimeStamp();
      try {
        if (!isNull) ts = q.CellTimeStamp(col, row);
      } catch (const std::exception& e) {
        // A day the field cannot hold ('infinity', a day before Christ): the record is read
        // on, and this one value raises when it is read.
        record.unreadable.at(static_cast<std::size_t>(col - 1)) = e.what();
        layout_.SetNotNull(record, col, false);
        return;
      }
      std::int32_t day = 0;
      std::int32_t ms = 0;
      SplitTimeStamp(ts, day, ms);
      if (slot.type == ftDate)
        Put(data, day);
      else if (slot.type == ftTime)
        Put(data, ms);
      else
        Put(data, static_cast<double>(day) * kMsPerDay + ms);
      break;
    }
    case ftBytes:
    case ftVarBytes: {
      const SQLLEN length = isNull ? 0 : q.CellLength(col, row);
      const void* value = q.CellValue(col, row);
      // ftVarBytes spends its first 2 bytes on the length, so a 10-byte slot holds 8 data bytes.
      const std::size_t room = slot.type == ftBytes ? slot.size : slot.size - 2;
      if (!isNull)
        CheckWhole(q, col, row, static_cast<std::size_t>(std::max<SQLLEN>(length, 0)), room);
      // A negative length counts as 0, and no more than room bytes are copied.
      const std::size_t n = std::min(static_cast<std::size_t>(std::max<SQLLEN>(length, 0)), room);
      std::uint8_t* target = data;
      if (slot.type == ftVarBytes) {
        Put(data, static_cast<std::uint16_t>(n));
        target += 2;
      }
      if (value != nullptr && n > 0) std::memcpy(target, value, n);
      break;
    }
    default:
      break;
  }
  layout_.SetNotNull(record, col, !isNull);
}

// ---------------------------------------------------------------- positioning

void TCustomOEDataSet::InternalFirst() {
  // Goes to the first record and then one back, so the next gmNext returns the first. In the cache
  // this leaves cachePos_ at 0.
  FetchFirst();
  FetchPrev();
}

void TCustomOEDataSet::InternalLast() {
  // Goes to the last record and then one further, past the end, so the next gmPrior returns the
  // last.
  FetchLast();
  FetchNext();
}

void TCustomOEDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  // An empty bookmark leaves the position unchanged.
  if (!bookmark.empty()) FetchBookmark(bookmark);
}

void TCustomOEDataSet::InternalSetToRecord(TRecordBuffer& buffer) {
  InternalGotoBookmark(Rec(buffer).bookmark);
}

// ---------------------------------------------------------------- field values

TOERecord* TCustomOEDataSet::CurrentRecord() const {
  // A currentSource_ of 1 or 2 takes precedence over the state. With 2, the saved record at
  // savedIndex_ comes first, then the cache record at cacheIndex_, or its before image while old
  // values are read.
  if (!Active()) return nullptr;
  if (currentSource_ == 1) return locateBuffer_.get();
  if (currentSource_ == 2) {
    if (savedIndex_ >= 0) return saved_.at(static_cast<std::size_t>(savedIndex_)).get();
    if (cacheIndex_ >= 0) {
      TOERecord& cacheRecord = *cache_.at(static_cast<std::size_t>(cacheIndex_));
      if (readingOldValues_) return &const_cast<TCustomOEDataSet*>(this)->BeforeImage(cacheRecord);
      return &cacheRecord;
    }
    return nullptr;
  }
  switch (State()) {
    case TDataSetState::dsFilter:
      return filterBuffer_.get();
    case TDataSetState::dsOldValue:
      return oldBuffer_.get();
    case TDataSetState::dsBrowse:
      return IsEmpty() ? nullptr : &Rec(*ActiveBuffer());
    default:
      return ActiveBuffer() != nullptr ? &Rec(*ActiveBuffer()) : nullptr;
  }
}

bool TCustomOEDataSet::GetFieldData(const TField& field, void* buffer) {
  TOERecord* record = CurrentRecord();
  if (record == nullptr) return false;
  const int col = field.FieldNo();
  if (col < 1 || col > layout_.ColumnCount()) return false;
  // A deferred large object is read on first access, which also moves the statement.
  if (layout_.Deferred(*record, col)) ReadDeferredBlob(*record, col);
  // A value that could not be read raises only when it is asked for.
  if (const auto& cause = record->unreadable.at(static_cast<std::size_t>(col - 1)))
    throw EConvertError(*cause);
  const bool notNull = layout_.NotNull(*record, col);
  // Only non-blob values are copied, and never more than the slot holds. The return value says
  // whether the value is not null.
  if (buffer != nullptr && notNull && !layout_.Slot(col).blob) {
    std::size_t size = static_cast<std::size_t>(field.DataSize());
    size = std::min(size, layout_.Slot(col).size);
    std::memcpy(buffer, layout_.Data(*record, col), size);
  }
  return notNull;
}

std::optional<std::string> TCustomOEDataSet::GetFieldWholeText(const TField& field) {
  const TOERecord* record = CurrentRecord();
  const int col = field.FieldNo();
  if (record == nullptr || col < 1 || col > layout_.ColumnCount()) return std::nullopt;
  // Holds a value only where the slot had to be cut or contains a zero byte, and std::nullopt
  // otherwise.
  return record->wholeTexts.at(static_cast<std::size_t>(col - 1));
}

void TCustomOEDataSet::CheckFieldWrite(const TField& field) const {
  switch (State()) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsSetKey:
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsFilter:
    case TDataSetState::dsNewValue:
    case TDataSetState::dsInternalCalc:
      break;
    default:
      throw EQuarnelix(oeds_text::kNotEditing);
  }
  TDataSet::CheckFieldWrite(field);
}

// A write clears the whole text and the read error, so the slot alone then holds the value. A null
// write leaves the old bytes and only marks the field null.
void TCustomOEDataSet::SetFieldData(TField& field, const void* buffer) {
  TOERecord* record = CurrentRecord();
  if (record == nullptr) return;
  const int col = field.FieldNo();
  if (col < 1 || col > layout_.ColumnCount()) return;
  const TOESlot& slot = layout_.Slot(col);
  if (slot.blob) {
    // Only a null write reaches here for a large object: the value itself goes through its
    // stream.
    if (buffer == nullptr) {
      layout_.Stream(*record, col).Clear();
      layout_.SetNotNull(*record, col, false);
    }
    return;
  }
  std::uint8_t* data = layout_.Data(*record, col);
  record->wholeTexts.at(static_cast<std::size_t>(col - 1)).reset();
  record->unreadable.at(static_cast<std::size_t>(col - 1)).reset();
  if (buffer != nullptr) {
    std::memset(data, 0, slot.size);
    std::memcpy(data, buffer, std::min(static_cast<std::size_t>(field.DataSize()), slot.size));
  }
  layout_.SetNotNull(*record, col, buffer != nullptr);
}

std::unique_ptr<TStream> TCustomOEDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  TOERecord* record = CurrentRecord();
  // Falls back to the active buffer when CurrentRecord finds none.
  if (record == nullptr && ActiveBuffer() != nullptr) record = &Rec(*ActiveBuffer());
  // Without any record, the returned stream belongs to no field.
  if (record == nullptr) return std::make_unique<TMemoryStream>();
  const int col = field.FieldNo();
  TMemoryStream& memory = layout_.Stream(*record, col);
  // A write replaces the value, so a deferred one is not read first.
  if (layout_.Deferred(*record, col) && mode != TBlobStreamMode::bmWrite)
    ReadDeferredBlob(*record, col);
  if (mode == TBlobStreamMode::bmWrite) memory.Clear();
  memory.SetPosition(0);
  return std::make_unique<TOEBlobStream>(memory, *this, field, *record, col);
}

void TCustomOEDataSet::ReadDeferredBlob(TOERecord& record, int col) {
  // Moves the statement to this record's bookmark before reading the column, which changes the
  // statement position.
  InternalSetToRecord(record);
  TMemoryStream& memory = layout_.Stream(record, col);
  memory.Clear();
  if (const TBlobMemory* value = statement_->ColMemory(col))
    if (!value->Empty()) memory.Write(value->Data(), value->Size());
  memory.SetPosition(0);
  layout_.SetNotNull(record, col, !statement_->ColNull(col));
}

TOEBlobStream::TOEBlobStream(TMemoryStream& memory, TCustomOEDataSet& dataSet, TField& field,
                             TOERecord& record, int column)
    : memory_(&memory), dataSet_(&dataSet), field_(&field), record_(&record), column_(column) {}

std::size_t TOEBlobStream::Read(void* buffer, std::size_t count) {
  return memory_->Read(buffer, count);
}

// Every write marks the column not null and raises a field change event.
std::size_t TOEBlobStream::Write(const void* buffer, std::size_t count) {
  const std::size_t written = memory_->Write(buffer, count);
  dataSet_->layout_.SetNotNull(*record_, column_, true);
  dataSet_->DataEvent(TDataEvent::deFieldChange, field_);
  return written;
}

std::int64_t TOEBlobStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return memory_->Seek(offset, origin);
}

// ---------------------------------------------------------------- counting and moving

SQLLEN TCustomOEDataSet::DoRowCount() {
  // An uncached set gives -1 and leaves the statement alone. A cached set reads every row before
  // counting.
  if (!cached_) return -1;
  FetchAll();
  return CacheCount();
}

int TCustomOEDataSet::GetRecordCount() { return static_cast<int>(statement_->RowCount()); }

// Moves the cache back to the current record first, so cachePos_ matches what is shown.
int TCustomOEDataSet::GetRecNo() {
  if (!cached_) return TDataSet::GetRecNo();
  CheckActive();
  if (TOERecord* record = CurrentRecord()) InternalSetToRecord(*record);
  return cachePos_;
}

void TCustomOEDataSet::SetRecNo(int value) {
  if (!cached_ || !Active()) return;
  // Brings the cache to the active record first, so value is compared with the right position.
  if (ActiveBuffer() != nullptr && !IsEmpty()) InternalSetToRecord(*ActiveBuffer());
  if (value != cachePos_) MoveAbsolute(value);
}

bool TCustomOEDataSet::MoveAbsolute(int position) {
  if (IsEmpty()) return true;
  CheckBrowseMode();
  DoBeforeScroll();
  bool reached = FetchAbsolute(position);
  // An unreachable target lands on the nearest record. With 10 records, 15 ends past the end and
  // FetchPrev goes to 10, while 0 leads FetchNext to record 1.
  if (!reached) reached = position <= 0 ? FetchNext() : FetchPrev();
  Resync(true, true);
  DoAfterScroll();
  return reached;
}

void TCustomOEDataSet::FetchAll() {
  if (allFetched_) return;
  CheckBrowseMode();
  // In a cached set, FetchLast reads every remaining row through MoveCache(-1) and sets
  // allFetched_.
  FetchLast();
  CursorPosChanged();
}

}  // namespace selvane
