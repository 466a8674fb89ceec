#include "desktop/DesktopDataSet.h"

#include <map>

#include "core/Exception.h"
#include "dataset/Messages.h"
#include "desktop/Database.h"

namespace selvane {

using desktop::Row;

// A record buffer: the values of one record and where it stands. Large objects being
// written through a stream collect their bytes on the side and become values when read.
class TDesktopDataSet::Record : public TRecordBuffer {
 public:
  Row values;
  std::uint64_t id = 0;
  std::int64_t index = -1;
  TBookmarkFlag flag = TBookmarkFlag::bfCurrent;
  std::map<std::size_t, std::pair<TFieldType, std::shared_ptr<Bytes>>> writing;

  Variant& ValueAt(std::size_t column) {
    auto w = writing.find(column);
    if (w != writing.end()) {
      const auto& [type, bytes] = w->second;
      values[column] = bytes->empty() ? Variant::Null() : desktop::BlobValue(type, *bytes);
      writing.erase(w);
    }
    return values.at(column);
  }
  const Row& AllValues() {
    while (!writing.empty()) ValueAt(writing.begin()->first);
    return values;
  }
  void Clear(std::size_t columns) {
    values.assign(columns, Variant::Null());
    writing.clear();
    id = 0;
    index = -1;
  }
};

namespace {

// Appends to bytes the record keeps for a large-object field being written.
class BlobWriter : public TStream {
 public:
  explicit BlobWriter(std::shared_ptr<Bytes> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    const std::size_t n = std::min(count, bytes_->size() - std::min(position_, bytes_->size()));
    std::copy_n(bytes_->data() + position_, n, static_cast<std::uint8_t*>(buffer));
    position_ += n;
    return n;
  }
  std::size_t Write(const void* buffer, std::size_t count) override {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    if (position_ + count > bytes_->size()) bytes_->resize(position_ + count);
    std::copy_n(p, count, bytes_->data() + position_);
    position_ += count;
    return count;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                        : origin == TSeekOrigin::soCurrent ? static_cast<std::int64_t>(position_)
                                                           : Size();
    const std::int64_t target = std::clamp<std::int64_t>(base + offset, 0, Size());
    position_ = static_cast<std::size_t>(target);
    return target;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_->size()); }

 private:
  std::shared_ptr<Bytes> bytes_;
  std::size_t position_ = 0;
};

TBookmark EncodeId(std::uint64_t id) {
  TBookmark b(8);
  for (int i = 7; i >= 0; --i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id & 0xFF);
    id >>= 8;
  }
  return b;
}

std::uint64_t DecodeId(const TBookmark& b) {
  if (b.size() != 8) return 0;
  std::uint64_t id = 0;
  for (auto byte : b) id = (id << 8) | byte;
  return id;
}

}  // namespace

TDesktopDataSet::TDesktopDataSet() = default;

TDesktopDataSet::~TDesktopDataSet() { CloseQuietly(); }

void TDesktopDataSet::CloseQuietly() {
  closingQuietly_ = true;
  try {
    Close();
  } catch (...) {
    // The data set is closed all the same: the source went with InternalClose.
  }
  closingQuietly_ = false;
  AttachDatabase(nullptr);
}

void TDesktopDataSet::FlushChanges() {
  if (source_) source_->Flush();
}

void TDesktopDataSet::AttachDatabase(TDatabase* database) {
  if (database_ == database) return;
  if (database_) database_->DataSetClosed(*this);
  database_ = database;
  if (database_) database_->DataSetOpened(*this);
}

TDesktopDataSet::Record* TDesktopDataSet::RecordOf(TRecordBuffer* buffer) const {
  return static_cast<Record*>(buffer);
}

// ---------------------------------------------------------------- opening

desktop::DecodeProblems TDesktopDataSet::DecodeProblems() const {
  return source_ ? source_->Undecodable() : closedProblems_;
}

std::optional<desktop::RecordCountDisagreement> TDesktopDataSet::RecordCountDisagreement() const {
  return source_ ? source_->CountDisagreement() : closedDisagreement_;
}

void TDesktopDataSet::InternalOpen() {
  closedProblems_ = {};
  closedDisagreement_.reset();
  source_ = OpenSource();
  source_->SetForwardOnly(forwardOnly_);
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  cursor_ = kBof;
  cursorId_ = 0;
}

void TDesktopDataSet::InternalClose() {
  if (source_) {
    closedProblems_ = source_->Undecodable();
    closedDisagreement_ = source_->CountDisagreement();
  }
  source_.reset();
  cursor_ = kBof;
  cursorId_ = 0;
  AttachDatabase(nullptr);
}

void TDesktopDataSet::DoBeforeClose() {
  TDataSet::DoBeforeClose();
  // A record still being edited is dropped with the close; what was posted is written.
  if (!closingQuietly_ && source_) source_->Flush();
}

void TDesktopDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  for (const auto& c : source_->Columns()) {
    auto& def = FieldDefs().Add(c.name, c.type, static_cast<std::uint16_t>(c.size), c.required);
    def.SetPrecision(c.precision);
  }
}

// ---------------------------------------------------------------- positions

std::int64_t TDesktopDataSet::Sync() {
  if (cursor_ == kBof || cursor_ == kEof) return cursor_;
  const auto at = static_cast<std::size_t>(cursor_);
  if (source_->Has(at) && source_->IdAt(at) == cursorId_) return cursor_;
  // Rows were added or removed before ours; find it again. When it is gone, the row now at
  // its old place counts as the one that followed it.
  if (auto found = source_->IndexOf(cursorId_)) cursor_ = static_cast<std::int64_t>(*found);
  return cursor_;
}

void TDesktopDataSet::SetCursor(std::int64_t index) {
  cursor_ = index;
  const bool row = index != kBof && index != kEof && source_->Has(static_cast<std::size_t>(index));
  cursorId_ = row ? source_->IdAt(static_cast<std::size_t>(index)) : 0;
}

void TDesktopDataSet::InternalFirst() {
  source_->BeforeSeek();
  SetCursor(kBof);
}

void TDesktopDataSet::InternalLast() {
  source_->BeforeSeek();
  SetCursor(kEof);
}

TGetResult TDesktopDataSet::GetRecord(TRecordBuffer* buffer, TGetMode mode, bool doCheck) {
  try {
    switch (mode) {
      case TGetMode::gmNext: {
        if (cursor_ == kEof) return TGetResult::grEOF;
        const std::int64_t next = cursor_ == kBof ? 0 : Sync() + 1;
        if (!source_->Has(static_cast<std::size_t>(next))) {
          SetCursor(kEof);
          return TGetResult::grEOF;
        }
        SetCursor(next);
        break;
      }
      case TGetMode::gmPrior: {
        if (cursor_ == kBof) return TGetResult::grBOF;
        const std::int64_t at =
            cursor_ == kEof ? static_cast<std::int64_t>(source_->FetchAll()) : Sync();
        if (at <= 0) {
          SetCursor(kBof);
          return TGetResult::grBOF;
        }
        std::int64_t prior = at - 1;
        if (!source_->Has(static_cast<std::size_t>(prior)))
          prior = static_cast<std::int64_t>(source_->FetchAll()) - 1;
        if (prior < 0) {
          SetCursor(kBof);
          return TGetResult::grBOF;
        }
        SetCursor(prior);
        break;
      }
      case TGetMode::gmCurrent: {
        if (cursor_ == kBof || cursor_ == kEof) return TGetResult::grError;
        const std::int64_t at = Sync();
        if (!source_->Has(static_cast<std::size_t>(at))) return TGetResult::grError;
        SetCursor(at);
        break;
      }
    }
  } catch (...) {
    if (doCheck) throw;
    return TGetResult::grError;
  }
  if (buffer) Fill(*RecordOf(buffer));
  return TGetResult::grOK;
}

void TDesktopDataSet::Fill(Record& record) {
  const auto at = static_cast<std::size_t>(cursor_);
  record.writing.clear();
  record.values = source_->At(at);
  record.id = source_->IdAt(at);
  record.index = cursor_;
  record.flag = TBookmarkFlag::bfCurrent;
}

void TDesktopDataSet::InternalSetToRecord(TRecordBuffer& buffer) {
  Record& record = *RecordOf(&buffer);
  if (record.id == 0) return;  // a new record that is not stored yet
  cursor_ = record.index;
  cursorId_ = record.id;
  Sync();
}

TBookmark TDesktopDataSet::GetBookmarkData(const TRecordBuffer& buffer) const {
  return EncodeId(static_cast<const Record&>(buffer).id);
}

void TDesktopDataSet::SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) {
  Record& record = *RecordOf(&buffer);
  record.id = DecodeId(bookmark);
  record.index = -1;
  if (record.id != 0)
    if (auto found = source_->IndexOf(record.id)) record.index = static_cast<std::int64_t>(*found);
}

TBookmarkFlag TDesktopDataSet::GetBookmarkFlag(const TRecordBuffer& buffer) const {
  return static_cast<const Record&>(buffer).flag;
}

void TDesktopDataSet::SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) {
  RecordOf(&buffer)->flag = flag;
}

void TDesktopDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  const auto found = source_->IndexOf(DecodeId(bookmark));
  if (!found) throw EDatabaseError(msg::kRecordNotFound);
  SetCursor(static_cast<std::int64_t>(*found));
}

int TDesktopDataSet::GetRecNo() {
  if (!source_ || BufferedRecordCount() == 0) return -1;
  const Record& record = *RecordOf(ActiveBuffer());
  if (record.flag != TBookmarkFlag::bfCurrent) return -1;
  if (auto found = source_->IndexOf(record.id)) return static_cast<int>(*found) + 1;
  return -1;
}

int TDesktopDataSet::GetRecordCount() {
  if (!source_) return -1;
  return static_cast<int>(source_->FetchAll());
}

// ---------------------------------------------------------------- buffers and values

std::unique_ptr<TRecordBuffer> TDesktopDataSet::AllocRecordBuffer() {
  auto record = std::make_unique<Record>();
  record->Clear(source_ ? source_->Columns().size() : 0);
  return record;
}

int TDesktopDataSet::GetRecordSize() const {
  return source_ ? static_cast<int>(source_->Columns().size() * sizeof(Variant)) : 0;
}

void TDesktopDataSet::InternalInitRecord(TRecordBuffer& buffer) {
  RecordOf(&buffer)->Clear(source_->Columns().size());
}

Variant& TDesktopDataSet::Value(const TField& field, TRecordBuffer* buffer) const {
  const int column = field.FieldNo() - 1;
  Record& record = *RecordOf(buffer);
  if (column < 0 || static_cast<std::size_t>(column) >= record.values.size())
    throw EDatabaseError(msg::kFieldIndexError);
  return record.ValueAt(static_cast<std::size_t>(column));
}

bool TDesktopDataSet::GetFieldData(const TField& field, void* buffer) {
  TRecordBuffer* current = CurrentRecordBuffer();
  if (!current) return false;
  const Variant& value = Value(field, current);
  if (value.IsNull()) return false;
  if (buffer && !field.IsBlob()) desktop::CanonicalToNative(field, value, buffer);
  return true;
}

void TDesktopDataSet::SetFieldData(TField& field, const void* buffer) {
  Variant& value = Value(field, ActiveBuffer());
  value = buffer ? desktop::NativeToCanonical(field, buffer) : Variant::Null();
}

std::unique_ptr<TStream> TDesktopDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  TRecordBuffer* current = mode == TBlobStreamMode::bmRead ? CurrentRecordBuffer() : ActiveBuffer();
  if (!current) return std::make_unique<TMemoryStream>();
  Variant& value = Value(field, current);
  if (mode == TBlobStreamMode::bmRead)
    return std::make_unique<TMemoryStream>(desktop::BlobBytes(value));
  auto bytes = std::make_shared<Bytes>(
      mode == TBlobStreamMode::bmReadWrite ? desktop::BlobBytes(value) : Bytes{});
  RecordOf(current)->writing[static_cast<std::size_t>(field.FieldNo() - 1)] = {field.DataType(),
                                                                               bytes};
  return std::make_unique<BlobWriter>(std::move(bytes));
}

// ---------------------------------------------------------------- changes

bool TDesktopDataSet::GetCanModify() const { return source_ && source_->CanModify(); }

void TDesktopDataSet::InternalEdit() {
  // Fail at Edit, before anything is typed, rather than at Post.
  source_->CheckUpdate();
}

void TDesktopDataSet::InternalPost() {
  Record& record = *RecordOf(ActiveBuffer());
  const Row& values = record.AllValues();
  if (State() == TDataSetState::dsInsert) {
    SetCursor(static_cast<std::int64_t>(source_->Insert(values)));
  } else {
    const std::int64_t at = Sync();
    if (at == kBof || at == kEof) throw EDatabaseError(msg::kRecordNotFound);
    source_->Update(static_cast<std::size_t>(at), values);
    SetCursor(at);
  }
}

void TDesktopDataSet::InternalAddRecord(TRecordBuffer& buffer, bool) {
  SetCursor(static_cast<std::int64_t>(source_->Insert(RecordOf(&buffer)->AllValues())));
}

void TDesktopDataSet::InternalDelete() {
  const std::int64_t at = Sync();
  if (at == kBof || at == kEof) throw EDatabaseError(msg::kRecordNotFound);
  source_->Remove(static_cast<std::size_t>(at));
  SetCursor(at);  // the following record, when there is one
}

void TDesktopDataSet::InternalRefresh() {
  const std::int64_t at = Sync();
  const std::uint64_t id = cursorId_;
  source_->Reload();
  if (auto found = source_->IndexOf(id)) {
    SetCursor(static_cast<std::int64_t>(*found));
  } else {
    SetCursor(at);
  }
}

}  // namespace selvane
