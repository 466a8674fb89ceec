// The editing protocol: new records, edits, posting, cancelling and deleting.
#include <algorithm>

#include "dataset/DataSet.h"
#include "dataset/Messages.h"

namespace selvane {
namespace {

bool Editing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

}  // namespace

void TDataSet::UpdateRecord() {
  if (!Editing(state_)) throw EDatabaseError(msg::kNotEditing);
  DataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(TDataEvent::deCheckBrowseMode);
  if (Editing(state_)) {
    UpdateRecord();
    if (modified_)
      Post();
    else
      Cancel();
  }
}

void TDataSet::CheckOperation(const std::function<void()>& operation,
                              const TDataSetErrorEvent& handler) {
  for (;;) {
    try {
      operation();
      return;
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& e) {
      if (!handler) throw;
      TDataAction action = TDataAction::daFail;
      handler(*this, e, action);
      if (action == TDataAction::daFail) throw;
      if (action == TDataAction::daAbort) throw EAbort();
    }
  }
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  if (!CanModify()) throw EDatabaseError(msg::kDataSetReadOnly);
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(TDataSetState::dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    SetState(TDataSetState::dsBrowse);
    Resync(false, false);
    throw;
  }
  // Values set by OnNewRecord are defaults, not a change the operator made.
  modified_ = false;
  DataEvent(TDataEvent::deDataSetChange);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer& buffer = Buffers(0);
  InitRecord(buffer);
  SetBookmarkFlag(buffer, TBookmarkFlag::bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  const TBookmark oldCurrent = Bookmark();
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer& buffer = *ActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0)
    SetBookmarkFlag(buffer, TBookmarkFlag::bfBOF);
  else
    SetBookmarkData(buffer, oldCurrent);
  if (recordCount_ < bufferCount_) ++recordCount_;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Edit() {
  if (Editing(state_)) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  if (!CanModify()) throw EDatabaseError(msg::kDataSetReadOnly);
  DoBeforeEdit();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(*ActiveBuffer());
  SetState(TDataSetState::dsEdit);
  DataEvent(TDataEvent::deRecordChange);
  DoAfterEdit();
}

void TDataSet::CheckRequiredFields() {
  for (const auto& field : fields_) {
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == TFieldKind::fkData &&
        field->IsNull()) {
      DataEvent(TDataEvent::deFocusControl, field.get());
      throw EDatabaseError(Format(msg::kFieldRequired, {field->DisplayName()}));
    }
  }
}

void TDataSet::Post() {
  UpdateRecord();
  DataEvent(TDataEvent::deCheckBrowseMode);
  DoBeforePost();
  CheckRequiredFields();
  UpdateCursorPos();
  CheckOperation([this] { InternalPost(); }, OnPostError);
  SetState(TDataSetState::dsBrowse);
  Resync(false, false);
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (!Editing(state_)) return;
  DataEvent(TDataEvent::deCheckBrowseMode);
  DoBeforeCancel();
  const bool scrolls = state_ == TDataSetState::dsInsert;
  if (scrolls) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(TDataSetState::dsBrowse);
  Resync(false, false);
  DoAfterCancel();
  if (scrolls) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) throw EDatabaseError(msg::kDataSetEmpty);
  DataEvent(TDataEvent::deCheckBrowseMode);
  DoBeforeDelete();
  DoBeforeScroll();
  UpdateCursorPos();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  SetState(TDataSetState::dsBrowse);
  Resync(false, false);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  if (BeforeRefresh) BeforeRefresh(*this);
  UpdateCursorPos();
  try {
    InternalRefresh();
  } catch (...) {
    Resync(false, false);
    throw;
  }
  Resync(false, false);
  if (AfterRefresh) AfterRefresh(*this);
}

void TDataSet::InsertRecordValues(const std::vector<Variant>& values, bool append) {
  BeginInsertAppend();
  TRecordBuffer* buffer = nullptr;
  if (append) {
    ClearBuffers();
    buffer = &Buffers(0);
    InitRecord(*buffer);
    SetBookmarkFlag(*buffer, TBookmarkFlag::bfEOF);
    recordCount_ = 1;
    bof_ = false;
  } else {
    const TBookmark oldCurrent = Bookmark();
    MoveBuffer(recordCount_, activeRecord_);
    buffer = ActiveBuffer();
    InitRecord(*buffer);
    if (recordCount_ == 0)
      SetBookmarkFlag(*buffer, TBookmarkFlag::bfBOF);
    else
      SetBookmarkData(*buffer, oldCurrent);
    if (recordCount_ < bufferCount_) ++recordCount_;
  }
  SetState(TDataSetState::dsInsert);
  try {
    DoOnNewRecord();
    DoAfterInsert();
    const std::size_t n = std::min(values.size(), fields_.size());
    for (std::size_t i = 0; i < n; ++i) fields_[i]->SetAsVariant(values[i]);
    DoBeforePost();
    CheckRequiredFields();
    InternalAddRecord(*buffer, append);
  } catch (...) {
    // The record was never pending for the caller: it is dropped, not left in insert state.
    SetState(TDataSetState::dsBrowse);
    Resync(false, false);
    throw;
  }
  SetState(TDataSetState::dsBrowse);
  Resync(false, false);
  DoAfterPost();
}

}  // namespace selvane
