#include "dataset/MemDataSet.h"

#include <algorithm>
#include <cstring>

#include "core/Exception.h"
#include "dataset/NativeValues.h"

namespace selvane::testing {
namespace {

struct MemRecord : TRecordBuffer {
  std::vector<MemValue> values;
  std::int32_t id = 0;
  TBookmarkFlag flag = TBookmarkFlag::bfInserted;
};

MemRecord& Rec(TRecordBuffer& buffer) { return static_cast<MemRecord&>(buffer); }
const MemRecord& Rec(const TRecordBuffer& buffer) { return static_cast<const MemRecord&>(buffer); }

template <class T>
Bytes Raw(T value) {
  Bytes out(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

template <class T>
T Unraw(const Bytes& bytes) {
  T value{};
  std::memcpy(&value, bytes.data(), std::min(sizeof value, bytes.size()));
  return value;
}

// A large object of the current record: writes go straight into the record's value, and
// the first byte written makes a null value non-null.
class MemBlobStream : public TStream {
 public:
  MemBlobStream(MemValue& target, TBlobStreamMode mode)
      : target_(target), data_(mode == TBlobStreamMode::bmWrite || !target ? Bytes() : *target) {
    if (mode == TBlobStreamMode::bmWrite && target_) target_->clear();
  }
  std::size_t Read(void* buffer, std::size_t count) override { return data_.Read(buffer, count); }
  std::size_t Write(const void* buffer, std::size_t count) override {
    const std::size_t n = data_.Write(buffer, count);
    target_ = data_.Memory();
    return n;
  }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    return data_.Seek(offset, origin);
  }
  std::int64_t Size() const override { return data_.Size(); }

 private:
  MemValue& target_;
  TMemoryStream data_;
};

}  // namespace

MemDataSet::MemDataSet(std::vector<MemColumn> columns) : columns_(std::move(columns)) {}

MemDataSet::~MemDataSet() { Close(); }

void MemDataSet::AddRow(const std::vector<Variant>& values) {
  MemRow row;
  row.id = ++lastId_;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const Variant v = c < values.size() ? values[c] : Variant::Null();
    if (v.IsNull()) {
      row.values.emplace_back();
      continue;
    }
    switch (columns_[c].type) {
      case ftString: {
        Bytes text = v.ToBytes();
        text.resize(columns_[c].size * 4u + 1u, 0);
        row.values.emplace_back(std::move(text));
        break;
      }
      case ftSmallint:
        row.values.emplace_back(Raw(static_cast<std::int16_t>(v.ToInt64())));
        break;
      case ftInteger:
      case ftAutoInc:
        row.values.emplace_back(Raw(static_cast<std::int32_t>(v.ToInt64())));
        break;
      case ftLargeint:
        row.values.emplace_back(Raw(v.ToInt64()));
        break;
      case ftFloat:
        row.values.emplace_back(Raw(v.ToDouble()));
        break;
      case ftBoolean:
        row.values.emplace_back(Raw(static_cast<std::uint16_t>(v.ToBoolean() ? 1 : 0)));
        break;
      case ftDate:
        row.values.emplace_back(Raw(DateTimeToDayNumber(v.ToDateTime())));
        break;
      case ftDateTime:
        row.values.emplace_back(Raw(DateTimeToMsStamp(v.ToDateTime())));
        break;
      default:  // large objects
        row.values.emplace_back(v.ToBytes());
        break;
    }
  }
  rows_.push_back(std::move(row));
}

Variant MemDataSet::Stored(std::size_t row, std::size_t column) const {
  const MemValue& value = rows_.at(row).values.at(column);
  if (!value) return Variant::Null();
  switch (columns_[column].type) {
    case ftString:
      return Variant::FromString(std::string(reinterpret_cast<const char*>(value->data())));
    case ftSmallint:
      return Variant::FromInteger(Unraw<std::int16_t>(*value));
    case ftInteger:
    case ftAutoInc:
      return Variant::FromInteger(Unraw<std::int32_t>(*value));
    case ftLargeint:
      return Variant::FromInteger(Unraw<std::int64_t>(*value));
    case ftFloat:
      return Variant::FromFloat(Unraw<double>(*value));
    case ftBoolean:
      return Variant::FromBoolean(Unraw<std::uint16_t>(*value) != 0);
    case ftDate:
      return Variant::FromDateTime(DayNumberToDateTime(Unraw<std::int32_t>(*value)));
    case ftDateTime:
      return Variant::FromDateTime(MsStampToDateTime(Unraw<double>(*value)));
    default:
      return Variant::FromBytes(*value);
  }
}

void MemDataSet::InternalInitFieldDefs() {
  ++initFieldDefsCount;
  FieldDefs().Clear();
  for (const MemColumn& c : columns_) FieldDefs().Add(c.name, c.type, c.size, c.required);
}

void MemDataSet::InternalOpen() {
  if (!openFailure_.empty()) throw EDatabaseError(openFailure_);
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  position_ = -1;
  open_ = true;
}

void MemDataSet::InternalClose() {
  open_ = false;
  if (DefaultFields()) DestroyFields();
}

TGetResult MemDataSet::GetRecord(TRecordBuffer* buffer, TGetMode mode, bool) {
  const int count = static_cast<int>(rows_.size());
  switch (mode) {
    case TGetMode::gmNext:
      if (position_ < count) ++position_;
      if (position_ >= count) return TGetResult::grEOF;
      break;
    case TGetMode::gmPrior:
      if (position_ >= 0) --position_;
      if (position_ < 0) return TGetResult::grBOF;
      break;
    case TGetMode::gmCurrent:
      if (position_ < 0 || position_ >= count) return TGetResult::grError;
      break;
  }
  if (buffer != nullptr) {
    MemRecord& rec = Rec(*buffer);
    const MemRow& row = rows_[static_cast<std::size_t>(position_)];
    rec.values = row.values;
    rec.id = row.id;
    rec.flag = TBookmarkFlag::bfCurrent;
  }
  return TGetResult::grOK;
}

std::unique_ptr<TRecordBuffer> MemDataSet::AllocRecordBuffer() {
  auto rec = std::make_unique<MemRecord>();
  rec->values.resize(columns_.size());
  return rec;
}

int MemDataSet::GetRecordSize() const {
  int size = 0;
  for (int i = 0; i < FieldCount(); ++i) size += Fields(i).DataSize() + 1;
  return size;
}

void MemDataSet::InternalInitRecord(TRecordBuffer& buffer) {
  MemRecord& rec = Rec(buffer);
  rec.values.assign(columns_.size(), std::nullopt);
  rec.id = 0;
}

bool MemDataSet::GetFieldData(const TField& field, void* buffer) {
  TRecordBuffer* current = CurrentRecordBuffer();
  if (current == nullptr) return false;
  const MemValue& value = Rec(*current).values.at(static_cast<std::size_t>(field.FieldNo() - 1));
  if (!value) return false;
  if (buffer != nullptr && !field.IsBlob())
    std::memcpy(buffer, value->data(), std::min<std::size_t>(value->size(), field.DataSize()));
  return true;
}

void MemDataSet::SetFieldData(TField& field, const void* buffer) {
  TRecordBuffer* current = CurrentRecordBuffer();
  if (current == nullptr) return;
  MemValue& value = Rec(*current).values.at(static_cast<std::size_t>(field.FieldNo() - 1));
  if (buffer == nullptr) {
    value.reset();
  } else {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    value = Bytes(bytes, bytes + field.DataSize());
  }
}

std::unique_ptr<TStream> MemDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  TRecordBuffer* current = CurrentRecordBuffer();
  if (current == nullptr) current = ActiveBuffer();
  MemValue& value = Rec(*current).values.at(static_cast<std::size_t>(field.FieldNo() - 1));
  return std::make_unique<MemBlobStream>(value, mode);
}

int MemDataSet::IndexOfId(std::int32_t id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].id == id) return static_cast<int>(i);
  return -1;
}

void MemDataSet::CheckUnique(const std::vector<MemValue>& values, int skipIndex) const {
  if (uniqueColumn_ < 0) return;
  const auto c = static_cast<std::size_t>(uniqueColumn_);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (static_cast<int>(i) != skipIndex && rows_[i].values[c] == values[c])
      throw EDatabaseError("Key violation.");
}

void MemDataSet::StoreNewRow(const std::vector<MemValue>& values, TBookmarkFlag flag,
                             const TBookmark& bookmark, bool append) {
  CheckUnique(values, -1);
  std::size_t at = rows_.size();
  if (!append && flag == TBookmarkFlag::bfBOF) at = 0;
  if (!append && flag == TBookmarkFlag::bfInserted && bookmark.size() == 4) {
    const int before = IndexOfId(Unraw<std::int32_t>(bookmark));
    if (before >= 0) at = static_cast<std::size_t>(before);
  }
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), MemRow{++lastId_, values});
  position_ = static_cast<int>(at);
}

void MemDataSet::InternalPost() {
  ++postCount;
  MemRecord& rec = Rec(*ActiveBuffer());
  if (State() == TDataSetState::dsInsert) {
    StoreNewRow(rec.values, rec.flag, GetBookmarkData(rec), false);
    return;
  }
  CheckUnique(rec.values, position_);
  rows_.at(static_cast<std::size_t>(position_)).values = rec.values;
}

void MemDataSet::InternalAddRecord(TRecordBuffer& buffer, bool append) {
  MemRecord& rec = Rec(buffer);
  StoreNewRow(rec.values, rec.flag, GetBookmarkData(rec), append);
}

void MemDataSet::InternalDelete() { rows_.erase(rows_.begin() + position_); }

void MemDataSet::InternalSetToRecord(TRecordBuffer& buffer) {
  const int index = IndexOfId(Rec(buffer).id);
  if (index >= 0) position_ = index;
}

TBookmark MemDataSet::GetBookmarkData(const TRecordBuffer& buffer) const {
  const std::int32_t id = Rec(buffer).id;
  return id == 0 ? TBookmark{} : Raw(id);
}

void MemDataSet::SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) {
  Rec(buffer).id = bookmark.size() == 4 ? Unraw<std::int32_t>(bookmark) : 0;
}

TBookmarkFlag MemDataSet::GetBookmarkFlag(const TRecordBuffer& buffer) const {
  return Rec(buffer).flag;
}

void MemDataSet::SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) {
  Rec(buffer).flag = flag;
}

void MemDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  // A record that is gone leaves the cursor on no record.
  const int index = bookmark.size() == 4 ? IndexOfId(Unraw<std::int32_t>(bookmark)) : -1;
  position_ = index >= 0 ? index : static_cast<int>(rows_.size());
}

int MemDataSet::GetRecNo() {
  TRecordBuffer* active = CurrentRecordBuffer();
  if (active == nullptr) return -1;
  const int index = IndexOfId(Rec(*active).id);
  return index < 0 ? -1 : index + 1;
}

}  // namespace selvane::testing
