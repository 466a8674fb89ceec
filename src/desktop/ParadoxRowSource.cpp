#include "desktop/ParadoxRowSource.h"

#include "core/Exception.h"

namespace selvane::desktop {
namespace {

// Rows kept around the last one asked for. A grid shows a few dozen; a copy needs one.
constexpr std::size_t kWindow = 64;
// Rows read before the one a jump lands on, so that stepping back from it stays cheap.
constexpr std::size_t kBehind = 16;

}  // namespace

ParadoxRowSource::ParadoxRowSource(std::shared_ptr<SharedParadoxTable> table, bool readOnly)
    : table_(std::move(table)), readOnly_(readOnly) {}

ParadoxRowSource::~ParadoxRowSource() = default;

void ParadoxRowSource::FollowGeneration() {
  if (generation_ == table_->Generation()) return;
  reader_.reset();
  window_.clear();
  windowStart_ = 0;
  count_.reset();
  generation_ = table_->Generation();
}

std::size_t ParadoxRowSource::ReaderPosition() const {
  return reader_ ? static_cast<std::size_t>(reader_->Position()) : 0;
}

void ParadoxRowSource::Restart() {
  if (reader_)
    reader_->Rewind();
  else
    reader_ = table_->OpenReader();
  window_.clear();
  windowStart_ = 0;
}

bool ParadoxRowSource::Reach(std::size_t index) {
  FollowGeneration();
  if (index >= windowStart_ && index < windowStart_ + window_.size()) return true;
  if (count_ && index >= *count_) return false;
  if (!reader_ || index < ReaderPosition()) Restart();
  // Far ahead: move there without decoding what lies between.
  if (index > ReaderPosition() + kBehind) {
    window_.clear();
    while (ReaderPosition() + kBehind < index) {
      if (!reader_->Skip()) {
        count_ = ReaderPosition();
        table_->NoteEnd(generation_, reader_->HeaderCountDisagreement());
        windowStart_ = ReaderPosition();
        return false;
      }
    }
    windowStart_ = ReaderPosition();
  }
  while (windowStart_ + window_.size() <= index) {
    if (!reader_->Next(values_)) {
      count_ = ReaderPosition();
      table_->NoteEnd(generation_, reader_->HeaderCountDisagreement());
      return false;
    }
    const auto number = reader_->Position();
    window_.push_back(table_->Canonical(values_, number));
    table_->NoteRecord(generation_, number, reader_->LastRecordFaults());
    if (window_.size() > kWindow) {
      window_.pop_front();
      ++windowStart_;
    }
  }
  return true;
}

bool ParadoxRowSource::Has(std::size_t index) {
  if (Streaming() && table_->StreamedAppends() > 0 && index >= table_->AppendBase()) {
    if (index >= table_->AppendBase() + table_->StreamedAppends()) return false;
    if (table_->AppendedRow(index)) return true;
    // Gone to the new files already: written, it is read from there.
    table_->Flush();
  }
  if (!Streaming()) return index < table_->Count();
  return Reach(index);
}

std::size_t ParadoxRowSource::FetchAll() {
  if (!Streaming()) return table_->Count();
  return static_cast<std::size_t>(table_->RecordCount());
}

const Row& ParadoxRowSource::At(std::size_t index) const {
  if (!Streaming()) return table_->At(index);
  if (table_->StreamedAppends() > 0 && index >= table_->AppendBase()) {
    if (const Row* row = table_->AppendedRow(index)) return *row;
    throw EDatabaseError(table_->File().string() + ": row " + std::to_string(index + 1) +
                         " was asked for before it was read");
  }
  if (index < windowStart_ || index >= windowStart_ + window_.size())
    throw EDatabaseError(table_->File().string() + ": row " + std::to_string(index + 1) +
                         " was asked for before it was read");
  return window_[index - windowStart_];
}

std::uint64_t ParadoxRowSource::IdAt(std::size_t index) const {
  if (!Streaming()) return table_->IdAt(index);
  return table_->IdFor(index);
}

std::optional<std::size_t> ParadoxRowSource::IndexOf(std::uint64_t id) {
  if (!Streaming()) return table_->IndexOf(id);
  FollowGeneration();
  if ((id >> 32) != generation_ || (id & 0xFFFFFFFFu) == 0) return std::nullopt;
  const std::size_t index = static_cast<std::size_t>((id & 0xFFFFFFFFu) - 1);
  // Reaching a row may write appended records, which gives every row a new identity.
  if (!Has(index) || table_->Generation() != (id >> 32)) return std::nullopt;
  return index;
}

}  // namespace selvane::desktop
