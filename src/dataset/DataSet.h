#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Exception.h"
#include "core/Variant.h"
#include "dataset/Field.h"
#include "dataset/FieldDefs.h"
#include "dataset/IndexDefs.h"
#include "dataset/Stream.h"

namespace selvane {

class TDataSet;
class TBlobField;

enum class TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
};

// How GetRecord moves before reading.
enum class TGetMode { gmCurrent, gmNext, gmPrior };
enum class TGetResult { grOK, grBOF, grEOF, grError };
// Where a record buffer stands; the codes are what record buffers store.
enum class TBookmarkFlag : std::uint8_t { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };
enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
// What an error handler asks for after a failed Post, Edit or Delete.
enum class TDataAction { daFail, daAbort, daRetry };

// Record position as the implementation encodes it; empty means none.
using TBookmark = Bytes;

// One record as an implementation holds it. The data set only allocates, keeps and rotates
// buffers; everything inside them belongs to the implementation, which derives its own
// record type and frees what it holds in its destructor.
class TRecordBuffer {
 public:
  TRecordBuffer() = default;
  virtual ~TRecordBuffer() = default;
  TRecordBuffer(const TRecordBuffer&) = delete;
  TRecordBuffer& operator=(const TRecordBuffer&) = delete;
};

// Notifications to attached controls.
enum class TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
};

// An attached control (grid, navigator, edit). It is told of changes unless controls are
// disabled, and is asked to hand over what the operator typed before a record is posted.
class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  // Attaches to `dataSet`, or detaches with nullptr.
  void SetDataSet(TDataSet* dataSet);

  // `field` is set for deFieldChange, deRecordChange (when one field changed) and
  // deFocusControl.
  virtual void DataEvent(TDataEvent event, const TField* field) = 0;

 private:
  friend class TDataSet;
  TDataSet* dataSet_ = nullptr;
};

// Silent failure: stops an operation without a message (a handler chose daAbort).
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// The record-set model: states, navigation, the editing protocol, fields and the messages of
// its failures. It holds no rows: every access to data goes through the implementation
// operations below, which desktop tables and queries and the ODBC data set supply.
//
// Record buffers: the data set keeps a window of BufferCount() buffers (one unless controls
// ask for more) plus one spare, allocated after InternalOpen and freed before InternalClose.
// ActiveBuffer() is the current record. A buffer's bookmark flag tells where it stands: a
// record read by GetRecord is bfCurrent; a new record is bfInserted, or bfEOF when appended
// (positioning on it then goes through InternalLast) or bfBOF when inserted into an empty
// data set (InternalFirst).
//
// An implementation calls Close() in its own destructor: by the time this base is destroyed
// the implementation operations can no longer run, so only buffers and fields are freed.
class TDataSet : public TComponent {
 public:
  TDataSet();
  ~TDataSet() override;

  // ---- state ----
  TDataSetState State() const { return state_; }
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return BufferedRecordCount() == 0; }
  // A field of the pending record has been written since Append, Insert or Edit.
  bool Modified() const { return modified_; }
  bool CanModify() const { return GetCanModify(); }

  // ---- navigation ----
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to `distance` records (negative: backwards); returns how far it went.
  int MoveBy(int distance);
  // -1 when the implementation does not count or number its records.
  int RecordCount() { return GetRecordCount(); }
  int RecNo() { return GetRecNo(); }
  // Default: nothing (the data set does not number its records).
  virtual void SetRecNo(int value);
  // Bookmark of the current record; empty when it has none (no record, a new record).
  TBookmark Bookmark();
  void GotoBookmark(const TBookmark& bookmark);
  // Default: any non-empty bookmark.
  virtual bool BookmarkValid(const TBookmark& bookmark);
  // Default: both empty 0, one empty 1, otherwise unsigned byte order.
  virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b);

  // ---- editing ----
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  // Adds a whole record at once, given field values in field order (missing ones null).
  void AppendRecord(const std::vector<Variant>& values) { InsertRecordValues(values, true); }
  void InsertRecord(const std::vector<Variant>& values) { InsertRecordValues(values, false); }
  // Finishes a pending change: posts it when modified, cancels it otherwise.
  void CheckBrowseMode();
  // Hands over values edited in attached controls; fails unless editing or inserting.
  void UpdateRecord();

  // ---- controls ----
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  // Sends an event to attached controls (held back while controls are disabled) and keeps
  // the modified flag; a field change marks the pending record modified.
  void DataEvent(TDataEvent event, const TField* field = nullptr);

  // ---- fields ----
  // Fields made at opening (no fields existed before) are destroyed at closing: look them up
  // again after each Open.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const;
  TField* FindField(const std::string& name) const;
  // Case-insensitive; fails with "Field '%s' not found".
  TField& FieldByName(const std::string& name) const;
  // nullptr when no field has that column number.
  TField* FieldByNumber(int fieldNo) const;
  std::vector<std::string> FieldNames() const;
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  TIndexDefs& IndexDefs() { return indexDefs_; }
  const TIndexDefs& IndexDefs() const { return indexDefs_; }

  // ---- large objects ----
  // A stream over a large-object field of the current record. For writing, the data set
  // must be in edit or insert state; the stream writes into the record buffer.
  std::unique_ptr<TStream> OpenBlobStream(TField& field, TBlobStreamMode mode);

  // ---- events ----
  using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
  using TDataSetErrorEvent =
      std::function<void(TDataSet&, const std::exception& error, TDataAction& action)>;
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
      BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
      AfterDelete, BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh, OnNewRecord;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

  // "Cannot perform this operation on a closed dataset" unless active.
  void CheckActive() const;
  // "Cannot perform this operation on an open dataset" when active.
  void CheckInactive() const;

 protected:
  // ================= implementation operations =================
  // Open the table or result: describe the columns (InternalInitFieldDefs), create the
  // fields when DefaultFields() (CreateFields) and bind them, and stand before the first
  // record. A failure leaves the data set closed.
  virtual void InternalOpen() = 0;
  // Close it; the data set has freed its record buffers already. Default fields left by the
  // implementation are destroyed by the data set afterwards. Also called after a failed
  // InternalOpen, so it must cope with a half-opened state.
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  // Fill FieldDefs() from the columns without reading rows.
  virtual void InternalInitFieldDefs() = 0;
  // Stand before the first record / after the last one.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  // Read the next, prior or current record into `buffer` (which may be null: then only
  // move). `doCheck` asks the implementation to raise its own failures instead of answering
  // grError.
  virtual TGetResult GetRecord(TRecordBuffer* buffer, TGetMode mode, bool doCheck) = 0;
  // A new record buffer, initialised as InitRecord does; freeing is its destructor.
  virtual std::unique_ptr<TRecordBuffer> AllocRecordBuffer() = 0;
  // Bytes of field data in a record (the implementation's own measure).
  virtual int GetRecordSize() const = 0;
  // Clear a buffer for a new record: every field null.
  virtual void InternalInitRecord(TRecordBuffer& buffer) = 0;
  // Native form of `field` in the current record (see TField); false when null or when
  // there is no current record. `buffer` null asks only for the null state.
  virtual bool GetFieldData(const TField& field, void* buffer) = 0;
  // The whole text of a string field whose current value is longer than its native form
  // holds (a driver may keep more than a column's declared size); nothing for every other
  // value, whose native form is whole.
  virtual std::optional<std::string> GetFieldWholeText(const TField&) { return std::nullopt; }
  // Store a native value (nullptr: null) into the current record. The data set has checked
  // the state and the field already and tells the controls afterwards.
  virtual void SetFieldData(TField& field, const void* buffer) = 0;
  // A stream over a large-object field of the current record; for writing, bmWrite starts
  // from an empty value.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode);
  // Write the pending record: State() tells whether it is new (dsInsert) or changed (dsEdit);
  // the cursor has been positioned on it (UpdateCursorPos). A failure leaves everything as
  // it was.
  virtual void InternalPost() = 0;
  // Add `buffer` as a new record (AppendRecord, InsertRecord).
  virtual void InternalAddRecord(TRecordBuffer& buffer, bool append) = 0;
  virtual void InternalDelete() = 0;
  // Read the data again; the cursor stands on the active record.
  virtual void InternalRefresh();
  // Make the record held in `buffer` the cursor's current row.
  virtual void InternalSetToRecord(TRecordBuffer& buffer) = 0;
  virtual TBookmark GetBookmarkData(const TRecordBuffer& buffer) const = 0;
  virtual void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) = 0;
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  // Defaults: -1 (not numbered, not counted). SetRecNo is public above.
  virtual int GetRecNo();
  virtual int GetRecordCount();
  // Report a failure raised while the data set serves a control; default: the
  // application's error report.
  virtual void InternalHandleException(const std::exception& error);
  // ---- further hooks, with defaults ----
  virtual bool GetCanModify() const { return true; }
  // Called by Edit before the state changes, by Insert and Append after the new record is
  // set up, and by Cancel before the pending change is dropped.
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  // Prepares a record buffer for a new record: InternalInitRecord, ClearCalcFields and the
  // flag bfInserted.
  virtual void InitRecord(TRecordBuffer& buffer);
  virtual void ClearCalcFields(TRecordBuffer&) {}
  virtual void GetCalcFields(TRecordBuffer&) {}
  // The checks a field write makes: edit or insert state ("Dataset not in edit or insert
  // mode") and a writable field ("Field '%s' cannot be modified").
  virtual void CheckFieldWrite(const TField& field) const;
  // Before/after steps of the protocol; each runs the event of the same name.
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoOnNewRecord();

  // ================= services for implementations =================
  // True when the fields are made at opening (no fields existed before).
  bool DefaultFields() const { return defaultFields_; }
  // One field per definition of a type that has a field class, in definition order.
  void CreateFields();
  void DestroyFields();
  // Adds a field made elsewhere (the data set owns it).
  TField& AddField(std::unique_ptr<TField> field);
  // The active record buffer; nullptr while closed.
  TRecordBuffer* ActiveBuffer() const;
  // The record buffer a field read or write goes to in the current state: the active
  // buffer while browsing a non-empty data set or editing; nullptr otherwise.
  TRecordBuffer* CurrentRecordBuffer() const;
  int BufferCount() const { return bufferCount_; }
  // Number of buffers holding records (0 for an empty data set).
  int BufferedRecordCount() const { return recordCount_; }
  void SetBufferCount(int count);
  TRecordBuffer& Buffers(int index) const;
  int ActiveRecord() const { return activeRecord_; }
  // Positions the cursor on the active record when it may stand elsewhere.
  void UpdateCursorPos();
  // Tells the data set that the cursor no longer stands on any of its buffers.
  void CursorPosChanged() { currentRecord_ = -1; }
  // Reads the buffer window again around the cursor. exact: the current record must still
  // be there (else "Record not found"); center: the current record goes to the middle.
  void Resync(bool exact, bool center);
  void ClearBuffers();
  void SetState(TDataSetState state);
  // Enter a passing state (filter, calculate) and back.
  TDataSetState SetTempState(TDataSetState state);
  void RestoreState(TDataSetState state);
  void SetModified(bool modified) { modified_ = modified; }
  void SetEof(bool eof) { eof_ = eof; }
  void SetBof(bool bof) { bof_ = bof; }

 private:
  friend class TField;
  friend class TBlobField;
  friend class TDataLink;

  void OpenCursor();
  void CloseCursor();
  void SetBufListSize(int size);
  void ActivateBuffers();
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void SetCurrentRecord(int index);
  void MoveBuffer(int from, int to);
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckRequiredFields();
  void InsertRecordValues(const std::vector<Variant>& values, bool append);
  // Runs `operation`, offering a failure to `handler` (retry, fail or abort).
  void CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& handler);
  void NotifyLinks(TDataEvent event, const TField* field);
  // Field access for TField.
  bool ReadField(const TField& field, void* buffer);
  std::optional<std::string> ReadFieldWholeText(const TField& field) {
    return GetFieldWholeText(field);
  }
  void WriteField(TField& field, const void* buffer);

  TDataSetState state_ = TDataSetState::dsInactive;
  bool eof_ = true;
  bool bof_ = true;
  bool modified_ = false;
  bool defaultFields_ = true;
  int disableCount_ = 0;
  TDataSetState disableState_ = TDataSetState::dsInactive;
  TDataEvent enableEvent_ = TDataEvent::deDataSetChange;
  std::vector<std::unique_ptr<TField>> fields_;
  TFieldDefs fieldDefs_;
  TIndexDefs indexDefs_;
  std::vector<TDataLink*> links_;  // not owning: a link detaches itself when destroyed
  std::vector<std::unique_ptr<TRecordBuffer>> buffers_;
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;
  int requestedBufferCount_ = 1;
};

}  // namespace selvane
