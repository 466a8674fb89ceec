#include "dataset/DataSet.h"

#include <algorithm>

#include "core/Text.h"
#include "core/UiSeams.h"
#include "dataset/Messages.h"

namespace selvane {

TDataLink::~TDataLink() { SetDataSet(nullptr); }

void TDataLink::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_ != nullptr) {
    auto& links = dataSet_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) dataSet_->links_.push_back(this);
}

TDataSet::TDataSet() : fieldDefs_(this), indexDefs_(this) {}

TDataSet::~TDataSet() {
  for (TDataLink* link : links_) link->dataSet_ = nullptr;
  links_.clear();
  state_ = TDataSetState::dsInactive;
  buffers_.clear();
  fields_.clear();
}

// ---------------------------------------------------------------- opening and closing

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError(msg::kDataSetClosed);
}

void TDataSet::CheckInactive() const {
  if (Active()) throw EDatabaseError(msg::kDataSetOpen);
}

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    DoBeforeOpen();
    try {
      OpenCursor();
      SetState(TDataSetState::dsBrowse);
    } catch (...) {
      SetState(TDataSetState::dsInactive);
      CloseCursor();
      throw;
    }
    if (disableCount_ > 0) enableEvent_ = TDataEvent::deLayoutChange;
    DoAfterOpen();
  } else {
    DoBeforeClose();
    SetState(TDataSetState::dsInactive);
    CloseCursor();
    DoAfterClose();
  }
}

void TDataSet::OpenCursor() {
  defaultFields_ = fields_.empty();
  InternalOpen();
  ClearBuffers();
  SetBufListSize(requestedBufferCount_ + 1);
  bufferCount_ = requestedBufferCount_;
  GetNextRecords();
}

void TDataSet::CloseCursor() {
  ClearBuffers();
  SetBufListSize(0);
  bufferCount_ = 0;
  InternalClose();
  if (defaultFields_) DestroyFields();
}

void TDataSet::SetBufListSize(int size) {
  const auto wanted = static_cast<std::size_t>(std::max(size, 0));
  while (buffers_.size() > wanted) buffers_.pop_back();
  while (buffers_.size() < wanted) buffers_.push_back(AllocRecordBuffer());
}

void TDataSet::SetBufferCount(int count) {
  count = std::clamp(count, 1, 1024);
  requestedBufferCount_ = count;
  if (buffers_.empty() || count == bufferCount_) return;
  if (recordCount_ > count) {
    // Keep the active record inside the smaller window: drop records before it first.
    const int drop = std::max(0, activeRecord_ - (count - 1));
    std::rotate(buffers_.begin(), buffers_.begin() + drop, buffers_.begin() + recordCount_);
    activeRecord_ -= drop;
    recordCount_ = count;
    CursorPosChanged();
  }
  if (count > bufferCount_) {
    // The spare buffer stays last.
    for (int i = bufferCount_; i < count; ++i)
      buffers_.insert(buffers_.begin() + i, AllocRecordBuffer());
  } else {
    buffers_.erase(buffers_.begin() + count, buffers_.end() - 1);
  }
  bufferCount_ = count;
  GetNextRecords();
}

TRecordBuffer& TDataSet::Buffers(int index) const {
  return *buffers_.at(static_cast<std::size_t>(index));
}

TRecordBuffer* TDataSet::ActiveBuffer() const {
  if (buffers_.empty()) return nullptr;
  return buffers_[static_cast<std::size_t>(activeRecord_)].get();
}

TRecordBuffer* TDataSet::CurrentRecordBuffer() const {
  switch (state_) {
    case TDataSetState::dsInactive:
      return nullptr;
    case TDataSetState::dsBrowse:
      return IsEmpty() ? nullptr : ActiveBuffer();
    default:
      return ActiveBuffer();
  }
}

// ---------------------------------------------------------------- state and controls

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  modified_ = false;
  DataEvent(TDataEvent::deUpdateState);
}

TDataSetState TDataSet::SetTempState(TDataSetState state) {
  const TDataSetState old = state_;
  state_ = state;
  ++disableCount_;
  return old;
}

void TDataSet::RestoreState(TDataSetState state) {
  state_ = state;
  if (disableCount_ > 0) --disableCount_;
}

void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = TDataEvent::deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  // One update for everything held back: a layout change when the data set opened, closed
  // or changed its fields meanwhile, otherwise a data change.
  TDataEvent event = enableEvent_;
  if ((disableState_ == TDataSetState::dsInactive) != (state_ == TDataSetState::dsInactive))
    event = TDataEvent::deLayoutChange;
  NotifyLinks(event, nullptr);
}

void TDataSet::DataEvent(TDataEvent event, const TField* field) {
  if (event == TDataEvent::deFieldChange && field != nullptr &&
      (field->FieldKind() == TFieldKind::fkData ||
       field->FieldKind() == TFieldKind::fkInternalCalc) &&
      (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert))
    modified_ = true;
  if (disableCount_ == 0) {
    NotifyLinks(event, field);
  } else if (event == TDataEvent::deLayoutChange || event == TDataEvent::deFieldListChange ||
             (event == TDataEvent::deUpdateState && state_ == TDataSetState::dsInactive)) {
    enableEvent_ = TDataEvent::deLayoutChange;
  }
}

void TDataSet::NotifyLinks(TDataEvent event, const TField* field) {
  const std::vector<TDataLink*> links = links_;  // a link may detach while being told
  for (TDataLink* link : links) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
    if (event == TDataEvent::deUpdateRecord || event == TDataEvent::deCheckBrowseMode) {
      // A control that cannot hand over its value must stop the post.
      link->DataEvent(event, field);
      continue;
    }
    try {
      link->DataEvent(event, field);
    } catch (const std::exception& e) {
      InternalHandleException(e);
    }
  }
}

void TDataSet::InternalHandleException(const std::exception& error) { ShowException(error.what()); }

// ---------------------------------------------------------------- fields

TField& TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EDatabaseError(msg::kFieldIndexError);
  return *fields_[static_cast<std::size_t>(index)];
}

TField* TDataSet::FindField(const std::string& name) const {
  for (const auto& f : fields_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError(Format(msg::kFieldNotFound, {name}));
}

TField* TDataSet::FieldByNumber(int fieldNo) const {
  for (const auto& f : fields_)
    if (f->FieldNo() == fieldNo) return f.get();
  return nullptr;
}

std::vector<std::string> TDataSet::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& f : fields_) names.push_back(f->FieldName());
  return names;
}

void TDataSet::CreateFields() {
  for (const auto& def : fieldDefs_) {
    std::unique_ptr<TField> field = CreateFieldOfType(*this, def->DataType(), def->Size());
    if (!field) continue;  // the column keeps its number, it just has no field
    field->SetFieldName(def->Name());
    field->SetRequired(def->Required());
    field->SetFieldNo(def->FieldNo());
    field->SetPrecision(def->Precision());
    fields_.push_back(std::move(field));
  }
  DataEvent(TDataEvent::deFieldListChange);
}

void TDataSet::DestroyFields() {
  if (fields_.empty()) return;
  fields_.clear();
  DataEvent(TDataEvent::deFieldListChange);
}

TField& TDataSet::AddField(std::unique_ptr<TField> field) {
  field->dataSet_ = this;
  fields_.push_back(std::move(field));
  DataEvent(TDataEvent::deFieldListChange);
  return *fields_.back();
}

bool TDataSet::ReadField(const TField& field, void* buffer) { return GetFieldData(field, buffer); }

void TDataSet::CheckFieldWrite(const TField& field) const {
  switch (state_) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsSetKey:
    case TDataSetState::dsCalcFields:
    case TDataSetState::dsFilter:
    case TDataSetState::dsNewValue:
    case TDataSetState::dsInternalCalc:
      break;
    default:
      throw EDatabaseError(msg::kNotEditing);
  }
  if (field.ReadOnly() && state_ != TDataSetState::dsSetKey && state_ != TDataSetState::dsFilter)
    throw EDatabaseError(Format(msg::kFieldReadOnly, {field.DisplayName()}));
}

void TDataSet::WriteField(TField& field, const void* buffer) {
  CheckFieldWrite(field);
  SetFieldData(field, buffer);
  if (state_ != TDataSetState::dsCalcFields && state_ != TDataSetState::dsFilter &&
      state_ != TDataSetState::dsNewValue)
    DataEvent(TDataEvent::deFieldChange, &field);
}

std::unique_ptr<TStream> TDataSet::OpenBlobStream(TField& field, TBlobStreamMode mode) {
  if (!field.IsBlob()) throw EDatabaseError(Format(msg::kNotBlobField, {field.DisplayName()}));
  if (mode != TBlobStreamMode::bmRead) CheckFieldWrite(field);
  std::unique_ptr<TStream> stream = CreateBlobStream(field, mode);
  if (mode != TBlobStreamMode::bmRead) DataEvent(TDataEvent::deFieldChange, &field);
  return stream;
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField& field, TBlobStreamMode) {
  throw EDatabaseError(Format(msg::kFieldAccessError, {field.DisplayName(), "Blob"}));
}

// ---------------------------------------------------------------- defaults

void TDataSet::InternalRefresh() {}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) { return !bookmark.empty(); }

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  if (a.empty() && b.empty()) return 0;
  if (a.empty() || b.empty()) return 1;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int TDataSet::GetRecNo() { return -1; }
void TDataSet::SetRecNo(int) {}
int TDataSet::GetRecordCount() { return -1; }

void TDataSet::InitRecord(TRecordBuffer& buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, TBookmarkFlag::bfInserted);
}

namespace {
void Run(const TDataSet::TDataSetNotifyEvent& event, TDataSet& dataSet) {
  if (event) event(dataSet);
}
}  // namespace

void TDataSet::DoBeforeOpen() { Run(BeforeOpen, *this); }
void TDataSet::DoAfterOpen() { Run(AfterOpen, *this); }
void TDataSet::DoBeforeClose() { Run(BeforeClose, *this); }
void TDataSet::DoAfterClose() { Run(AfterClose, *this); }
void TDataSet::DoBeforeInsert() { Run(BeforeInsert, *this); }
void TDataSet::DoAfterInsert() { Run(AfterInsert, *this); }
void TDataSet::DoBeforeEdit() { Run(BeforeEdit, *this); }
void TDataSet::DoAfterEdit() { Run(AfterEdit, *this); }
void TDataSet::DoBeforePost() { Run(BeforePost, *this); }
void TDataSet::DoAfterPost() { Run(AfterPost, *this); }
void TDataSet::DoBeforeCancel() { Run(BeforeCancel, *this); }
void TDataSet::DoAfterCancel() { Run(AfterCancel, *this); }
void TDataSet::DoBeforeDelete() { Run(BeforeDelete, *this); }
void TDataSet::DoAfterDelete() { Run(AfterDelete, *this); }
void TDataSet::DoBeforeScroll() { Run(BeforeScroll, *this); }
void TDataSet::DoAfterScroll() { Run(AfterScroll, *this); }
void TDataSet::DoOnNewRecord() { Run(OnNewRecord, *this); }

}  // namespace selvane
