// Writing records: posting, adding, deleting and re-reading through the statement's row
// operations, the questions the statement asks before each, and held-back changes.
#include <algorithm>
#include <cstring>

#include "dataset/NativeValues.h"
#include "odbc/RowStatementText.h"
#include "odbcdataset/ColumnTypes.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {

namespace {

// memcpy reads a T from record bytes at any alignment, without breaking the aliasing rules a
// pointer cast would.
template <class T>
T Get(const std::uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// Builds an ODBC timestamp from a day number and milliseconds into that day: ms 45296789 gives
// 12:34:56 with a fraction of 789000000.
TTimeStamp MakeTimeStamp(std::int32_t day, std::int32_t ms) {
  const DateParts date = DecodeDate(DayNumberToDateTime(day));
  TTimeStamp ts = ZeroTimeStamp();
  ts.year = static_cast<SQLSMALLINT>(date.year);
  ts.month = static_cast<SQLUSMALLINT>(date.month);
  ts.day = static_cast<SQLUSMALLINT>(date.day);
  ts.hour = static_cast<SQLUSMALLINT>(ms / 3600000);
  ts.minute = static_cast<SQLUSMALLINT>(ms / 60000 % 60);
  ts.second = static_cast<SQLUSMALLINT>(ms / 1000 % 60);
  // The fraction field counts nanoseconds, so milliseconds are multiplied by a million.
  ts.fraction = static_cast<SQLUINTEGER>(ms % 1000) * 1000000u;
  return ts;
}

// Puts bytes into a cell as they are: binary values and doubles must not pass through the
// statement's text forms, which trim blanks and zeros and keep 15 digits.
void WriteCellBytes(THstmt& q, int col, const void* bytes, std::size_t size) {
  // Writes into row 1's cell of the column; a column without a cell is left as it is.
  void* cell = q.CellValue(col, 1);
  if (cell == nullptr) return;
  const SQLSMALLINT cType = q.ColCType(col);
  // Only binary cells are limited to the column's size: 20 bytes into a 16-byte binary column keep
  // the first 16; for other C types the whole size given is copied.
  const std::size_t room = cType == SQL_C_BINARY ? static_cast<std::size_t>(q.ColSize(col)) : size;
  const std::size_t n = std::min(size, room);
  if (n > 0) std::memcpy(cell, bytes, n);
  // The length indicator is set to the bytes copied, so an empty value records length 0.
  q.SetColLength(col, static_cast<SQLLEN>(n));
}

// Dates and times go into their cells as the ODBC structures: the statement's text forms
// cannot carry years before 1000.
void WriteTimeStamp(THstmt& q, int col, const TTimeStamp& ts) {
  // The cell's C type decides which ODBC structure is written; any other C type goes through the
  // statement's own timestamp setter.
  switch (q.ColCType(col)) {
    case SQL_C_TYPE_DATE: {
      const SQL_DATE_STRUCT date{ts.year, ts.month, ts.day};
      WriteCellBytes(q, col, &date, sizeof date);
      break;
    }
    case SQL_C_TYPE_TIME: {
      // The time structure has no fraction, so milliseconds are dropped for TIME cells.
      const SQL_TIME_STRUCT time{ts.hour, ts.minute, ts.second};
      WriteCellBytes(q, col, &time, sizeof time);
      break;
    }
    case SQL_C_TYPE_TIMESTAMP:
      WriteCellBytes(q, col, &ts, sizeof ts);
      break;
    default:
      q.SetColTimeStamp(col, ts);
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------- old values

void TCustomOEDataSet::InitOldValues() {
  // Old values live in one spare buffer; without it there is nothing to reset.
  if (!oldBuffer_) return;
  layout_.InitRecord(*oldBuffer_);
  layout_.ClearCalc(*oldBuffer_);
  oldBuffer_->flag = TBookmarkFlag::bfInserted;
}

void TCustomOEDataSet::DoBeforeEdit() {
  // The record as it stands before editing is copied into the old-value buffer; InternalCancel
  // copies it back if the edit is abandoned.
  if (oldBuffer_ && ActiveBuffer() != nullptr)
    layout_.Copy(Rec(*ActiveBuffer()), *oldBuffer_, true);
  TDataSet::DoBeforeEdit();
}

void TCustomOEDataSet::DoBeforeDelete() {
  // A record about to be deleted is copied aside the same way.
  if (oldBuffer_ && ActiveBuffer() != nullptr)
    layout_.Copy(Rec(*ActiveBuffer()), *oldBuffer_, true);
  TDataSet::DoBeforeDelete();
}

void TCustomOEDataSet::InternalCancel() {
  // The active record holds the abandoned (perhaps refused) values; a set that cannot read
  // its row again keeps the record it shows, so it gets the record as it was before editing.
  if (State() == TDataSetState::dsEdit && oldBuffer_ && ActiveBuffer() != nullptr)
    layout_.Copy(*oldBuffer_, Rec(*ActiveBuffer()), true);
}

void TCustomOEDataSet::DoAfterCancel() {
  // After a cancel, delete or post the old-value buffer is reset, so the next edit starts from an
  // initialized record.
  InitOldValues();
  TDataSet::DoAfterCancel();
}

void TCustomOEDataSet::DoAfterDelete() {
  InitOldValues();
  TDataSet::DoAfterDelete();
}

void TCustomOEDataSet::DoAfterPost() {
  InitOldValues();
  TDataSet::DoAfterPost();
  // After an insert, InternalPost stored the new row's key values; the results are read again and
  // the keys located, bringing the set back to the new row.
  if (locateInsert_ && !locateKeyNames_.empty()) {
    // Copied and cleared before RefreshResults and Locate, so the keys are used once even if
    // either call throws.
    const std::string names = locateKeyNames_;
    const std::vector<Variant> values = locateKeyValues_;
    locateKeyNames_.clear();
    locateKeyValues_.clear();
    RefreshResults();
    Locate(names, values);
  }
}

Variant TCustomOEDataSet::OldValue(const TField& field) {
  // The field is read in the dsOldValue state with readingOldValues_ set; both are undone on
  // either exit, the catch restoring them before rethrowing.
  const TDataSetState previous = SetTempState(TDataSetState::dsOldValue);
  readingOldValues_ = true;
  Variant value;
  try {
    value = field.AsVariant();
  } catch (...) {
    readingOldValues_ = false;
    RestoreState(previous);
    throw;
  }
  readingOldValues_ = false;
  RestoreState(previous);
  return value;
}

// ---------------------------------------------------------------- sending a record

void TCustomOEDataSet::FromField(int col, const TOERecord& record, bool insert) {
  // Copies one column of a record into the statement's row 1, column numbers counting from 1.
  THstmt& q = *statement_;
  const TOESlot& slot = layout_.Slot(col);
  const std::uint8_t* data = layout_.Data(record, col);
  const bool notNull = layout_.NotNull(record, col);
  if (layout_.Deferred(record, col)) {
    // Never read, so never changed: the row keeps the value it holds.
    q.SetColIgnore(col, true);
    return;
  }
  // Blob fields are sent from their stream; a column the statement does not treat as a blob gets
  // the same bytes as a string.
  if (slot.blob) {
    const Bytes& bytes = layout_.Stream(record, col).Memory();
    if (q.ColIsBlob(col))
      q.SetColMemory(col, bytes.data(), bytes.size());
    else
      q.SetColString(col, std::string(bytes.begin(), bytes.end()));
  } else {
    switch (slot.type) {
      case ftString:
      case ftFixedChar: {
        // A full text slot holds no terminating null, so strnlen caps the length at slot.size.
        const std::string text(reinterpret_cast<const char*>(data),
                               strnlen(reinterpret_cast<const char*>(data), slot.size));
        // wholeTexts is indexed from 0, hence col - 1; at() throws for a column past its end.
        const auto& whole = record.wholeTexts.at(static_cast<std::size_t>(col - 1));
        // Only a non-null value in a GUID column is checked; text that does not parse as a GUID
        // raises before the row is sent.
        if (q.ColSqlType(col) == SQL_GUID && notNull && !GuidTextToBytes(text)) {
          throw EQuarnelix("Column '" + q.ColNames().Strings(col - 1) + "' takes a GUID; \"" +
                           text + "\" is none.");
        } else if (whole) {
          q.SetColString(col, *whole);
          // CellLength tells what the cell took of the text (a negative length counts as 0); if
          // that is shorter than the whole text after the statement's trimming, the text was cut,
          // as with 300 characters in a cell of 255.
          if (static_cast<std::size_t>(std::max<SQLLEN>(q.CellLength(col, 1), 0)) <
              TrimText(*whole, q.StringTrimming()).size()) {
            // Longer than the statement's cell can carry. The value was read and never
            // changed since (a write forgets the whole text): an update leaves it as the row
            // holds it; anywhere else it cannot be sent whole.
            if (!insert) {
              q.SetColIgnore(col, true);
              return;
            }
            throw EQuarnelix("Column '" + q.ColNames().Strings(col - 1) +
                             "' holds a value longer than its described size (" +
                             std::to_string(q.ColSize(col)) + "); it cannot be sent whole.");
          }
        } else {
          q.SetColString(col, text);
        }
        break;
      }
      case ftSmallint:
        q.SetColSmallint(col, Get<std::int16_t>(data));
        break;
      case ftInteger:
        q.SetColInteger(col, Get<std::int32_t>(data));
        break;
      case ftWord:
      case ftBoolean:
        // Booleans share the 16-bit word setter, their slot holding a 16-bit value.
        q.SetColWord(col, Get<std::uint16_t>(data));
        break;
      case ftFloat:
      case ftCurrency: {
        const double value = Get<double>(data);
        // A SQL_C_DOUBLE cell gets the double's own bytes; other cells go through SetColDouble.
        if (q.ColCType(col) == SQL_C_DOUBLE)
          WriteCellBytes(q, col, &value, sizeof value);
        else
          q.SetColDouble(col, value);
        break;
      }
      case ftLargeint:
        q.SetColLargeint(col, Get<std::int64_t>(data));
        break;
      case ftBCD:
        // A BCD slot holds a scaled 64-bit integer, sent as decimal text.
        q.SetColString(col, ScaledToDecimalText(Get<std::int64_t>(data)));
        break;
      case ftDate:
        // A date slot holds a day number; the time part is midnight.
        WriteTimeStamp(q, col, MakeTimeStamp(Get<std::int32_t>(data), 0));
        break;
      case ftTime:
        // A time slot holds milliseconds since midnight; kDateDelta supplies the day, which only
        // TIMESTAMP cells keep.
        WriteTimeStamp(q, col, MakeTimeStamp(kDateDelta, Get<std::int32_t>(data)));
        break;
      case ftDateTime: {
        const double stamp = Get<double>(data);
        // The slot holds milliseconds as a double: whole days are split off and the rest becomes
        // ms, so 2.5 times kMsPerDay gives day 2 and half a day's milliseconds, 12:00:00.
        const auto day = static_cast<std::int32_t>(stamp / kMsPerDay);
        const auto ms = static_cast<std::int32_t>(stamp - static_cast<double>(day) * kMsPerDay);
        WriteTimeStamp(q, col, MakeTimeStamp(day, ms));
        break;
      }
      case ftBytes:
        // Fixed bytes send the whole slot; var bytes keep a 16-bit length in their first two
        // bytes, so that many bytes after them are sent.
        WriteCellBytes(q, col, data, slot.size);
        break;
      case ftVarBytes:
        WriteCellBytes(q, col, data + 2, Get<std::uint16_t>(data));
        break;
      default:
        break;
    }
  }
  // In an update, or an insert where empty fields become null, a null field is written as NULL and
  // a non-null one is no longer ignored.
  if (!insert || emptyFieldToNull_) {
    if (notNull)
      q.SetColIgnore(col, false);
    else
      q.SetColNull(col, true);
  } else {
    // A null field is left out of the INSERT, so the database gives the column its default.
    q.SetColIgnore(col, !notNull);
  }
}

// Fills every column from the record, marks row 1 with the operation, then has the target apply
// with the insert flag.
void TCustomOEDataSet::SendRow(const TOERecord& record, bool insert, int operation) {
  for (int col = 1; col <= layout_.ColumnCount(); ++col) FromField(col, record, insert);
  statement_->SetRowFlags(1, static_cast<std::uint16_t>(operation));
  hstmt_->Target().Apply(insert);
  if (insert) {
    // The INSERT names exactly the columns this record sends. It is built again when that set
    // differs from the previous record's; preparing it anew for every record would cost the
    // server a statement per record.
    // Some drivers (SQLite's) take the length of a short binary value when it is bound, not
    // when the statement runs: a record that sends one gets its statement built afresh.
    std::vector<bool> sent(static_cast<std::size_t>(layout_.ColumnCount()));
    bool binary = false;
    for (int col = 1; col <= layout_.ColumnCount(); ++col) {
      // A column counts as sent when FromField left it not ignored.
      sent[static_cast<std::size_t>(col - 1)] = !statement_->CellIgnore(col, 1);
      // binary notes any sent column that is not a blob and is bound as SQL_C_BINARY.
      binary = binary || (sent[static_cast<std::size_t>(col - 1)] && !statement_->ColIsBlob(col) &&
                          statement_->ColCType(col) == SQL_C_BINARY);
    }
    // Unpreparing makes the row statements build again on their next use; insertColumns_ keeps the
    // column set they are built for.
    if (binary || sent != insertColumns_) {
      statement_->UnprepareRowStatements();
      insertColumns_ = std::move(sent);
    }
  }
}

// currentSource_ holds the given source for the duration of walk and gets its previous value back
// on return or exception.
void TCustomOEDataSet::WithCurrentSource(int source, const std::function<void()>& walk) {
  const int previous = currentSource_;
  currentSource_ = source;
  try {
    walk();
  } catch (...) {
    currentSource_ = previous;
    throw;
  }
  currentSource_ = previous;
}

// ---------------------------------------------------------------- row workers

void TCustomOEDataSet::UpdateRecords(TOERecord& buffer, bool apply) {
  // Without cached updates the given record is sent at once; with them, buffer is not used and the
  // whole cache is worked through.
  if (!cachedUpdates_) {
    // Sending writes the record into the statement's row, which an uncached set reads its
    // current record from: should the update be refused, the row as it was is kept where
    // reading finds it first, so that the refused values are never read back as data.
    std::unique_ptr<TOERecord> asItWas;
    // The row is copied before SendRow overwrites it, only for a set that is not cached and has no
    // saved record under this bookmark.
    if (!cached_ && SavedByBookmark(buffer.bookmark) == nullptr) {
      asItWas = NewRecord();
      ReadRow(1, *asItWas);
      asItWas->bookmark = buffer.bookmark;
    }
    SendRow(buffer, false, roUpdate);
    try {
      statement_->UpdateRows();
    } catch (...) {
      // On failure the copy joins saved_; on success it is dropped.
      if (asItWas) saved_.push_back(std::move(asItWas));
      throw;
    }
    return;
  }
  WithCurrentSource(2, [&] {
    for (std::size_t i = 0; i < cache_.size(); ++i) {
      TOERecord& record = *cache_[i];
      if (record.status != TOEUpdateStatus::usModified) continue;
      // Applying sends each modified record with cacheIndex_ pointing at it; if DoUpdateError
      // clears raise, the error is passed over and the record is still marked unmodified below.
      if (apply) {
        try {
          SendRow(record, false, roUpdate);
          savedIndex_ = -1;
          cacheIndex_ = static_cast<int>(i);
          statement_->UpdateRows();
        } catch (const EODBC& e) {
          bool raise = true;
          DoUpdateError(e, ukModify, raise);
          if (raise) throw;
        }
      } else {
        // Cancelling copies the before image back over the record.
        layout_.Copy(BeforeImage(record), record, false);
      }
    }
    // Every modified record becomes unmodified and its before image leaves saved_, whether applied
    // or cancelled.
    for (std::size_t i = cache_.size(); i-- > 0;) {
      TOERecord& record = *cache_[i];
      if (record.status != TOEUpdateStatus::usModified) continue;
      record.status = TOEUpdateStatus::usUnmodified;
      const int saved = SavedIndexById(RecordId(record));
      if (saved >= 0) saved_.erase(saved_.begin() + saved);
    }
  });
}

void TCustomOEDataSet::InsertRecords(TOERecord& buffer, bool apply) {
  if (!cachedUpdates_) {
    // Without cached updates the single record is inserted at once.
    SendRow(buffer, true, roInsert);
    statement_->InsertRows();
    return;
  }
  WithCurrentSource(2, [&] {
    if (apply) {
      for (std::size_t i = 0; i < cache_.size(); ++i) {
        TOERecord& record = *cache_[i];
        if (record.status != TOEUpdateStatus::usInserted) continue;
        try {
          SendRow(record, true, roInsert);
          savedIndex_ = -1;
          cacheIndex_ = static_cast<int>(i);
          statement_->InsertRows();
        } catch (const EODBC& e) {
          bool raise = true;
          DoUpdateError(e, ukInsert, raise);
          if (raise) throw;
        }
      }
    }
    // Backwards, so erasing a cancelled insert does not skip the record after it.
    for (std::size_t i = cache_.size(); i-- > 0;) {
      TOERecord& record = *cache_[i];
      if (record.status != TOEUpdateStatus::usInserted) continue;
      if (apply)
        record.status = TOEUpdateStatus::usUnmodified;
      else
        cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Erasing may leave cachePos_ past the end; it is clamped to the new count.
    cachePos_ = std::min(cachePos_, CacheCount());
  });
}

void TCustomOEDataSet::DeleteRecords(TOERecord& buffer, bool apply) {
  if (!cachedUpdates_) {
    SendRow(buffer, false, roDelete);
    statement_->DeleteRows();
    return;
  }
  WithCurrentSource(2, [&] {
    // Deleted records live only in saved_, as before images that InternalDelete marked usDeleted.
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      TOERecord& record = *saved_[i];
      if (record.status != TOEUpdateStatus::usDeleted) continue;
      if (apply) {
        try {
          SendRow(record, false, roDelete);
          savedIndex_ = static_cast<int>(i);
          cacheIndex_ = -1;
          statement_->DeleteRows();
        } catch (const EODBC& e) {
          bool raise = true;
          DoUpdateError(e, ukDelete, raise);
          if (raise) throw;
        }
      } else {
        // Cancelling puts a copy back at the cache position it had when deleted, or at the end if
        // the cache is now shorter: formerIndex 3 in a cache of 2 goes to the end.
        std::unique_ptr<TOERecord> back = NewCacheRecord();
        layout_.Copy(record, *back, false);
        const auto at = record.formerIndex >= 0 && record.formerIndex < CacheCount()
                            ? cache_.begin() + record.formerIndex
                            : cache_.end();
        cache_.insert(at, std::move(back));
      }
    }
    // Applied or cancelled, every deleted image is then removed from saved_, backwards so erasing
    // keeps the indexes still to visit valid.
    for (std::size_t i = saved_.size(); i-- > 0;)
      if (saved_[i]->status == TOEUpdateStatus::usDeleted)
        saved_.erase(saved_.begin() + static_cast<std::ptrdiff_t>(i));
  });
}

void TCustomOEDataSet::RefreshRecords(TOERecord& buffer) {
  // The record is sent as a refresh operation, the row refreshed, and row 1 read back into the
  // same buffer.
  SendRow(buffer, false, roRefresh);
  statement_->RefreshRows();
  ReadRow(1, buffer);
}

// ---------------------------------------------------------------- the statement asks

void TCustomOEDataSet::DoUpdateRecord(TUpdateKind kind, bool& applyUpdate) {
  // Apply defaults to true; the handler may clear it.
  applyUpdate = true;
  if (OnUpdateRecord) OnUpdateRecord(*this, kind, applyUpdate);
}

void TCustomOEDataSet::DoUpdateError(const EODBC& error, TUpdateKind kind, bool& raiseError) {
  // Raising defaults to true; the handler may clear it to pass over the error.
  raiseError = true;
  if (OnUpdateError) OnUpdateError(*this, error, kind, raiseError);
}

namespace {
bool Confirm(TCustomOEDataSet& dataSet, TUpdateKind kind, bool applyUpdate) {
  TOEUpdateObject* object = dataSet.UpdateObject();
  // An update object that handles the kind performs it itself and the statement is told not to
  // apply; a handler that already cleared applyUpdate keeps the object from running too.
  if (applyUpdate && object != nullptr && object->HandlesUpdate(kind)) {
    object->PerformUpdate(kind);
    applyUpdate = false;
  }
  return applyUpdate;
}
}  // namespace

bool TCustomOEDataSet::DoInsert() {
  bool apply = true;
  DoUpdateRecord(ukInsert, apply);
  return Confirm(*this, ukInsert, apply);
}

bool TCustomOEDataSet::DoUpdate() {
  bool apply = true;
  DoUpdateRecord(ukModify, apply);
  return Confirm(*this, ukModify, apply);
}

bool TCustomOEDataSet::DoDelete() {
  bool apply = true;
  DoUpdateRecord(ukDelete, apply);
  return Confirm(*this, ukDelete, apply);
}

bool TCustomOEDataSet::DoRefresh(THstmt& sender) {
  // Returns true whatever the handler does.
  if (OnRefreshRecord) OnRefreshRecord(sender);
  return true;
}

// ---------------------------------------------------------------- posting

int TCustomOEDataSet::SavedIndexById(std::int32_t id) const {
  // Linear search by record id; -1 when none matches.
  for (std::size_t i = 0; i < saved_.size(); ++i)
    if (RecordId(*saved_[i]) == id) return static_cast<int>(i);
  return -1;
}

// Returns the saved copy of a cached record, made from its current values the first time, so later
// edits leave that first image as it was.
TOERecord& TCustomOEDataSet::BeforeImage(TOERecord& cacheRecord) {
  const int index = SavedIndexById(RecordId(cacheRecord));
  if (index >= 0) return *saved_[static_cast<std::size_t>(index)];
  std::unique_ptr<TOERecord> image = NewRecord();
  layout_.Copy(cacheRecord, *image, true);
  saved_.push_back(std::move(image));
  return *saved_.back();
}

void TCustomOEDataSet::InsertIntoCache(const TOERecord& source) {
  std::unique_ptr<TOERecord> record = NewCacheRecord();
  // Only cached updates mark the copy as a pending insert; otherwise the database already holds
  // the record.
  if (cachedUpdates_) record->status = TOEUpdateStatus::usInserted;
  layout_.Copy(source, *record, false);
  // Inserts before the current record: cachePos_ counts from 1, so position 3 inserts at index 2;
  // with no current record (0) it goes to the end.
  const int index = cachePos_ > 0 ? std::min(cachePos_ - 1, CacheCount()) : CacheCount();
  cache_.insert(cache_.begin() + index, std::move(record));
}

void TCustomOEDataSet::StoreLocateKeys(const TOERecord&) {
  // Key columns come from the target's primary columns, else from the statement's; none at all
  // raises.
  std::string names = TTarget::JoinList(hstmt_->Target().PrimaryCols());
  if (names.empty()) names = statement_->PrimaryCols();
  if (names.empty()) throw EQuarnelix(oeds_text::kNoPrimaryColumns);
  // The last character is dropped before splitting on ';', so a list "ID;CODE;" becomes "ID;CODE".
  names.pop_back();
  locateKeyNames_ = names;
  locateKeyValues_.clear();
  std::size_t start = 0;
  // One value per key name in order: "ID;CODE" records the ID field's value, then CODE's, the last
  // name ending where find returns npos.
  for (;;) {
    const std::size_t semicolon = names.find(';', start);
    locateKeyValues_.push_back(FieldByName(names.substr(start, semicolon - start)).AsVariant());
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
}

// Posts the active record: written to the database now unless updates are cached, then copied into
// the cache or saved_ so later reads see the new values.
void TCustomOEDataSet::InternalPost() {
  TOERecord& active = Rec(*ActiveBuffer());
  const bool editing = State() == TDataSetState::dsEdit;
  if (editing) InternalSetToRecord(active);
  // With cached updates nothing is written here; a later UpdateRecords or InsertRecords call with
  // apply sends the cache.
  if (!cachedUpdates_) {
    if (editing)
      UpdateRecords(active, true);
    else
      InsertRecords(active, true);
  }
  if (editing) {
    if (cached_) {
      // cachePos_ counts from 1; any position outside 1 to CacheCount() means the current record
      // is not in the cache, which raises.
      if (cachePos_ < 1 || cachePos_ > CacheCount())
        throw EQuarnelix(oeds_text::kCurrentNotInCache);
      TOERecord& record = *cache_[static_cast<std::size_t>(cachePos_ - 1)];
      // The first edit of an unmodified record saves its before image and marks it modified; later
      // edits keep that first image, and an inserted record stays usInserted.
      if (cachedUpdates_ && record.status == TOEUpdateStatus::usUnmodified) {
        BeforeImage(record);
        record.status = TOEUpdateStatus::usModified;
      }
      layout_.Copy(active, record, false);
    } else {
      // A set that is not cached keeps edited rows in saved_ by bookmark, adding an entry the
      // first time.
      TOERecord* saved = SavedByBookmark(active.bookmark);
      if (saved == nullptr) {
        saved_.push_back(NewRecord());
        saved = saved_.back().get();
      }
      layout_.Copy(active, *saved, true);
    }
    return;
  }
  // A new record joins the cache, and its keys are stored for DoAfterPost to locate.
  if (cached_) InsertIntoCache(active);
  if (locateInsert_) StoreLocateKeys(active);
}

void TCustomOEDataSet::InternalAddRecord(TRecordBuffer& buffer, bool) {
  TOERecord& record = Rec(buffer);
  if (!cachedUpdates_) InsertRecords(record, true);
  if (cached_) InsertIntoCache(record);
  if (locateInsert_) StoreLocateKeys(record);
}

void TCustomOEDataSet::InternalDelete() {
  TOERecord& active = Rec(*ActiveBuffer());
  InternalSetToRecord(active);
  TBookmark bookmark;
  // Only a set that is not cached keeps the bookmark, taken before the row is deleted.
  if (!cached_) bookmark = active.bookmark;
  if (!cachedUpdates_) DeleteRecords(active, true);
  if (cached_) {
    if (cachePos_ < 1 || cachePos_ > CacheCount()) throw EQuarnelix(oeds_text::kCurrentNotInCache);
    TOERecord& record = *cache_[static_cast<std::size_t>(cachePos_ - 1)];
    // Inserted records get no image, so a cached insert that is deleted leaves nothing to send.
    if (cachedUpdates_ && (record.status == TOEUpdateStatus::usUnmodified ||
                           record.status == TOEUpdateStatus::usModified)) {
      TOERecord& image = BeforeImage(record);
      image.status = TOEUpdateStatus::usDeleted;
      // formerIndex counts from 0, so a cancelled delete goes back where it was.
      image.formerIndex = cachePos_ - 1;
    }
    cache_.erase(cache_.begin() + (cachePos_ - 1));
    // Deleting the last record moves the position to the new last one: 5 of 5 becomes 4; an empty
    // cache leaves 0.
    if (CacheCount() < cachePos_) cachePos_ = CacheCount();
  } else {
    // A set that is not cached remembers deleted rows by bookmark instead.
    deletedBookmarks_.push_back(std::move(bookmark));
  }
}

void TCustomOEDataSet::InternalRefresh() {
  TOERecord& active = Rec(*ActiveBuffer());
  InternalSetToRecord(active);
  // With cached updates the database is not asked; the active buffer is copied as it stands.
  if (!cachedUpdates_) RefreshRecords(active);
  if (cached_) {
    if (cachePos_ >= 1 && cachePos_ <= CacheCount())
      layout_.Copy(active, *cache_[static_cast<std::size_t>(cachePos_ - 1)], false);
  } else if (TOERecord* saved = SavedByBookmark(active.bookmark)) {
    layout_.Copy(active, *saved, true);
  }
}

TOEUpdateStatus TCustomOEDataSet::UpdateStatus() {
  // Without cached updates every record reads as unmodified.
  if (!cachedUpdates_) return TOEUpdateStatus::usUnmodified;
  // The position is brought to the current record before the cache is indexed.
  if (TOERecord* record = CurrentRecord()) InternalSetToRecord(*record);
  if (cachePos_ < 1 || cachePos_ > CacheCount()) throw EQuarnelix(oeds_text::kCurrentNotInCache);
  return cache_[static_cast<std::size_t>(cachePos_ - 1)]->status;
}

}  // namespace selvane
