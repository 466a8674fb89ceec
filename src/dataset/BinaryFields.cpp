// Byte fields held in the record, and large objects held behind blob streams.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Exception.h"
#include "dataset/DataSet.h"
#include "dataset/Fields.h"

namespace selvane {

// ---------------------------------------------------------------- bytes in the record

Bytes TBinaryField::AsBytes() const {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()), 0);
  if (!GetData(buffer.data())) return {};
  if (DataType() != ftVarBytes) return buffer;
  std::uint16_t length = 0;
  std::memcpy(&length, buffer.data(), sizeof length);
  length = std::min<std::uint16_t>(length, Size());
  return Bytes(buffer.begin() + 2, buffer.begin() + 2 + length);
}

void TBinaryField::SetAsBytes(const Bytes& value) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(DataSize()), 0);
  const std::size_t length = std::min<std::size_t>(value.size(), Size());
  if (DataType() == ftVarBytes) {
    const auto prefix = static_cast<std::uint16_t>(length);
    std::memcpy(buffer.data(), &prefix, sizeof prefix);
    std::copy_n(value.begin(), length, buffer.begin() + 2);
  } else {
    std::copy_n(value.begin(), length, buffer.begin());
  }
  SetData(buffer.data());
}

std::string TBinaryField::GetAsString() const {
  const Bytes bytes = AsBytes();
  return std::string(bytes.begin(), bytes.end());
}

void TBinaryField::SetAsStringValue(const std::string& value) {
  SetAsBytes(Bytes(value.begin(), value.end()));
}

Variant TBinaryField::GetAsVariantValue() const {
  if (IsNull()) return Variant::Null();
  return Variant::FromBytes(AsBytes());
}

void TBinaryField::SetVarValue(const Variant& value) { SetAsBytes(value.ToBytes()); }

// ---------------------------------------------------------------- large objects

TBlobField::TBlobField(TDataSet& dataSet, std::uint16_t size, TFieldType type)
    : TField(dataSet, type, size) {}

std::int64_t TBlobField::BlobSize() const {
  if (IsNull()) return 0;
  return DataSet()
      .CreateBlobStream(const_cast<TBlobField&>(*this), TBlobStreamMode::bmRead)
      ->Size();
}

Bytes TBlobField::AsBytes() const {
  if (IsNull()) return {};
  return DataSet()
      .CreateBlobStream(const_cast<TBlobField&>(*this), TBlobStreamMode::bmRead)
      ->ReadAll();
}

void TBlobField::WriteContent(const void* data, std::size_t size) {
  TDataSet& dataSet = DataSet();
  dataSet.CheckFieldWrite(*this);
  {
    std::unique_ptr<TStream> stream = dataSet.CreateBlobStream(*this, TBlobStreamMode::bmWrite);
    // Written even when empty: an empty value is a value, and only Clear makes the field null.
    stream->Write(data, size);
  }
  dataSet.DataEvent(TDataEvent::deFieldChange, this);
}

void TBlobField::SetAsBytes(const Bytes& value) { WriteContent(value.data(), value.size()); }

void TBlobField::LoadFromStream(TStream& source) { SetAsBytes(source.ReadAll()); }

void TBlobField::SaveToStream(TStream& target) const {
  if (IsNull()) return;
  std::unique_ptr<TStream> stream =
      DataSet().CreateBlobStream(const_cast<TBlobField&>(*this), TBlobStreamMode::bmRead);
  target.CopyFrom(*stream);
}

void TBlobField::Clear() { TField::Clear(); }

std::string TBlobField::GetAsString() const {
  const Bytes bytes = AsBytes();
  return std::string(bytes.begin(), bytes.end());
}

void TBlobField::SetAsStringValue(const std::string& value) {
  WriteContent(value.data(), value.size());
}

Variant TBlobField::GetAsVariantValue() const {
  if (IsNull()) return Variant::Null();
  if (DataType() == ftMemo || DataType() == ftFmtMemo) return Variant::FromString(GetAsString());
  return Variant::FromBytes(AsBytes());
}

void TBlobField::SetVarValue(const Variant& value) {
  if (DataType() == ftMemo || DataType() == ftFmtMemo)
    SetAsString(value.ToString());
  else
    SetAsBytes(value.ToBytes());
}

}  // namespace selvane
