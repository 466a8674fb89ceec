#include "odbcdataset/OERecord.h"

#include <cstring>

namespace selvane {

std::size_t SlotDataSize(TFieldType type, bool blob, std::uint16_t size) {
  if (blob) return 0;
  switch (type) {
    case ftString:
    case ftFixedChar:
      // UTF-8: up to four bytes a character, and the terminating zero.
      return std::size_t{size} * 4 + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftLargeint:
      return 8;
    case ftBytes:
      return size;
    case ftVarBytes:
      return std::size_t{size} + 2;
    default:
      return 0;
  }
}

void TOERecordLayout::Clear() {
  slots_.clear();
  dataSize_ = 0;
  calcSize_ = 0;
}

void TOERecordLayout::AddColumn(TFieldType type, bool blob, std::uint16_t size) {
  TOESlot slot;
  slot.type = type;
  slot.blob = blob;
  slot.offset = dataSize_;
  slot.size = SlotDataSize(type, blob, size);
  dataSize_ += slot.size + 1;
  slots_.push_back(slot);
}

std::unique_ptr<TOERecord> TOERecordLayout::Allocate() const {
  auto record = std::make_unique<TOERecord>();
  record->data.assign(dataSize_, 0);
  record->streams.resize(slots_.size());
  record->wholeTexts.resize(slots_.size());
  record->unreadable.resize(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].blob) record->streams[i] = std::make_unique<TMemoryStream>();
  record->calc.assign(calcSize_, 0);
  return record;
}

void TOERecordLayout::InitRecord(TOERecord& record) const {
  std::fill(record.data.begin(), record.data.end(), 0);
  for (auto& stream : record.streams)
    if (stream) stream->Clear();
  for (auto& text : record.wholeTexts) text.reset();
  for (auto& cause : record.unreadable) cause.reset();
}

void TOERecordLayout::ClearCalc(TOERecord& record) const {
  std::fill(record.calc.begin(), record.calc.end(), 0);
}

void TOERecordLayout::Copy(const TOERecord& from, TOERecord& to, bool withBookmark) const {
  if (&from == &to) return;
  to.data = from.data;
  to.wholeTexts = from.wholeTexts;
  to.unreadable = from.unreadable;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].blob) continue;
    TMemoryStream& target = *to.streams[i];
    target.Clear();
    if (from.streams[i]) {
      const Bytes& bytes = from.streams[i]->Memory();
      if (!bytes.empty()) target.Write(bytes.data(), bytes.size());
      target.SetPosition(0);
    }
  }
  if (withBookmark) {
    to.bookmark = from.bookmark;
    to.flag = from.flag;
  }
  to.calc = from.calc;
}

std::uint8_t* TOERecordLayout::Data(TOERecord& record, int column) const {
  return record.data.data() + Slot(column).offset;
}

const std::uint8_t* TOERecordLayout::Data(const TOERecord& record, int column) const {
  return record.data.data() + Slot(column).offset;
}

namespace {

enum TSlotState : std::uint8_t { kNull = 0, kValue = 1, kDeferred = 2 };

}  // namespace

bool TOERecordLayout::NotNull(const TOERecord& record, int column) const {
  const TOESlot& slot = Slot(column);
  return record.data[slot.offset + slot.size] == kValue;
}

void TOERecordLayout::SetNotNull(TOERecord& record, int column, bool notNull) const {
  const TOESlot& slot = Slot(column);
  record.data[slot.offset + slot.size] = notNull ? kValue : kNull;
}

bool TOERecordLayout::Deferred(const TOERecord& record, int column) const {
  const TOESlot& slot = Slot(column);
  return record.data[slot.offset + slot.size] == kDeferred;
}

void TOERecordLayout::SetDeferred(TOERecord& record, int column) const {
  const TOESlot& slot = Slot(column);
  record.data[slot.offset + slot.size] = kDeferred;
}

TMemoryStream& TOERecordLayout::Stream(TOERecord& record, int column) const {
  return *record.streams.at(static_cast<std::size_t>(column - 1));
}

const TMemoryStream& TOERecordLayout::Stream(const TOERecord& record, int column) const {
  return *record.streams.at(static_cast<std::size_t>(column - 1));
}

}  // namespace selvane
