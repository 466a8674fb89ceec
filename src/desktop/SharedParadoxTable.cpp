#include "desktop/SharedParadoxTable.h"

#include <algorithm>

#include "core/Exception.h"
#include "desktop/Decimal.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::desktop {
namespace {

// Changes waiting before the file is written at least this many; more for larger tables.
constexpr std::int64_t kMinBatch = 2000;
// Appended rows kept for the data sets that show them (the one just posted, those before it).
constexpr std::size_t kTail = 64;

ColumnInfo Describe(const paradox::FieldDef& def) {
  ColumnInfo c;
  c.name = def.name;
  c.type = def.DataType();
  switch (def.kind) {
    case paradox::FieldKind::Alpha:
    case paradox::FieldKind::Bytes:
    case paradox::FieldKind::Memo:
    case paradox::FieldKind::Blob:
    case paradox::FieldKind::FmtMemo:
    case paradox::FieldKind::Ole:
    case paradox::FieldKind::Graphic:
      c.size = def.size;
      break;
    case paradox::FieldKind::BCD:
      c.precision = 32;
      if (def.size > kBcdPlaces)
        c.type = ftFloat;
      else
        c.size = def.size;
      break;
    default:
      break;
  }
  return c;
}

}  // namespace

SharedParadoxTable::SharedParadoxTable(std::filesystem::path file, std::optional<int> codePage)
    : file_(std::move(file)), codePage_(codePage) {
  info_ = paradox::ReadTableInfo(file_, codePage_);
  for (const auto& def : info_.fields) columns_.push_back(Describe(def));
}

SharedParadoxTable::~SharedParadoxTable() {
  // Data sets and statements write their changes themselves; this is the last chance for
  // those of a data set that was destroyed without closing.
  try {
    if (HasPending()) editor_->Commit();
  } catch (...) {
  }
}

std::unique_ptr<paradox::TableReader> SharedParadoxTable::OpenReader() const {
  paradox::ReadOptions options;
  options.codePage = codePage_;
  return std::make_unique<paradox::TableReader>(file_, options);
}

Row SharedParadoxTable::Canonical(const std::vector<Variant>& values,
                                  std::int64_t recordNumber) const {
  Row row;
  row.reserve(values.size());
  for (std::size_t i = 0; i < values.size() && i < columns_.size(); ++i) {
    try {
      row.push_back(ToCanonical(columns_[i].type, values[i]));
    } catch (const EConvertError& error) {
      throw EDatabaseError(file_.string() + ": record " + std::to_string(recordNumber) +
                           ", field " + columns_[i].name + ": " + error.what());
    }
  }
  return row;
}

void SharedParadoxTable::NoteRecord(std::uint64_t generation, std::int64_t recordNumber,
                                    const paradox::RecordFaults& faults) {
  if (generation != generation_ || recordNumber <= examined_) return;
  examined_ = recordNumber;
  if (faults.undecodableValues == 0) return;
  if (problems_.values == 0) {
    problems_.firstRecord = recordNumber;
    problems_.firstField = faults.firstUndecodableField;
  }
  problems_.values += faults.undecodableValues;
}

void SharedParadoxTable::NoteEnd(std::uint64_t generation,
                                 std::optional<paradox::CountDisagreement> disagreement) {
  if (generation != generation_ || !disagreement) return;
  disagreement_ = RecordCountDisagreement{disagreement->headerCount, disagreement->blockCount};
  fileCount_ = disagreement->blockCount;
}

const Row* SharedParadoxTable::AppendedRow(std::size_t index) const {
  const std::size_t firstKept = appendBase_ + streamed_ - tail_.size();
  if (index < firstKept || index >= appendBase_ + streamed_) return nullptr;
  return &tail_[index - firstKept];
}

void SharedParadoxTable::NewGeneration() {
  ++generation_;
  appendBase_ = 0;
  streamed_ = 0;
  tail_.clear();
  rows_.reset();
  problems_ = {};
  examined_ = 0;
  disagreement_.reset();
  fileCount_.reset();
}

void SharedParadoxTable::Load() {
  if (rows_) return;
  std::vector<Entry> rows;
  auto reader = OpenReader();
  info_ = reader->Info();
  std::vector<Variant> values;
  std::int64_t number = 0;
  while (reader->Next(values)) {
    Entry e;
    e.values = Canonical(values, number + 1);
    NoteRecord(generation_, number + 1, reader->LastRecordFaults());
    e.id = IdFor(static_cast<std::size_t>(number));
    e.recordNumber = number++;
    rows.push_back(std::move(e));
  }
  NoteEnd(generation_, reader->HeaderCountDisagreement());
  rows_ = std::move(rows);
  nextId_ = IdFor(static_cast<std::size_t>(number));
  nextRecordNumber_ = number;
}

paradox::TableEditor& SharedParadoxTable::Editor() {
  // Rows are numbered from the file: appended records must be in it first.
  if (streamed_ > 0) Flush();
  if (!editor_) {
    Load();  // record numbers of the editor follow the rows read
    editor_ = std::make_unique<paradox::TableEditor>(file_, codePage_);
  }
  return *editor_;
}

std::vector<Variant> SharedParadoxTable::ToCodec(const Row& values) const {
  std::vector<Variant> out(values);
  for (std::size_t i = 0; i < out.size() && i < info_.fields.size(); ++i) {
    if (out[i].IsNull() || info_.fields[i].kind != paradox::FieldKind::BCD) continue;
    // The codec takes BCD values as exact decimal text.
    out[i] = Variant::FromString(out[i].VarType() == Variant::Type::Currency
                                     ? ScaledToText(out[i].ToCurrency().scaled, -kBcdPlaces)
                                     : FloatToText(out[i].ToDouble()));
  }
  return out;
}

std::size_t SharedParadoxTable::Count() {
  Load();
  return rows_->size();
}

const Row& SharedParadoxTable::At(std::size_t index) {
  Load();
  return rows_->at(index).values;
}

std::uint64_t SharedParadoxTable::IdAt(std::size_t index) {
  Load();
  return rows_->at(index).id;
}

std::optional<std::size_t> SharedParadoxTable::IndexOf(std::uint64_t id) {
  Load();
  // Identities grow along the rows: new rows go to the end and reading renumbers them all.
  auto it = std::lower_bound(rows_->begin(), rows_->end(), id,
                             [](const Entry& e, std::uint64_t v) { return e.id < v; });
  if (it == rows_->end() || it->id != id) return std::nullopt;
  return static_cast<std::size_t>(it - rows_->begin());
}

std::size_t SharedParadoxTable::Append(const Row& values) {
  if (!rows_) {
    // A copy filling the table: the records go to the new files as they come, and memory
    // does not grow with the table.
    if (streamed_ == 0) appendBase_ = static_cast<std::size_t>(RecordCount());
    if (!editor_) editor_ = std::make_unique<paradox::TableEditor>(file_, codePage_);
    bool streamed = false;
    try {
      streamed = editor_->TryAppendStreamed(ToCodec(values));
    } catch (...) {
      ForgetLostStream();
      throw;
    }
    if (streamed) {
      tail_.push_back(values);
      if (tail_.size() > kTail) tail_.pop_front();
      return appendBase_ + streamed_++;
    }
    // A key below one already in the table: what went so far is written, and this record
    // waits in memory with the changes.
    Flush();
  }
  auto& editor = Editor();
  editor.Append(ToCodec(values));
  Entry e{values, nextId_++, nextRecordNumber_++};
  rows_->push_back(std::move(e));
  ++pendingChanges_;
  ++appendedSinceFlush_;
  if (!FlushWhenLarge()) return rows_->size() - 1;
  // Written and read again: a keyed table has put the record in its key order.
  Load();
  if (info_.keyed)
    for (std::size_t i = 0; i < rows_->size(); ++i)
      if ((*rows_)[i].values == values) return i;
  return rows_->empty() ? 0 : rows_->size() - 1;
}

void SharedParadoxTable::Update(std::size_t index, const Row& values) {
  auto& editor = Editor();
  Entry& e = rows_->at(index);
  editor.Update(e.recordNumber, ToCodec(values));
  e.values = values;
  ++pendingChanges_;
  FlushWhenLarge();
}

void SharedParadoxTable::Remove(std::size_t index) {
  auto& editor = Editor();
  editor.Delete(rows_->at(index).recordNumber);
  rows_->erase(rows_->begin() + static_cast<std::ptrdiff_t>(index));
  ++pendingChanges_;
  FlushWhenLarge();
}

std::int64_t SharedParadoxTable::Clear() {
  const std::int64_t count = RecordCount();
  // Emptying needs no record numbers, so the rows need not be read first.
  if (!editor_) editor_ = std::make_unique<paradox::TableEditor>(file_, codePage_);
  editor_->Clear();
  pendingChanges_ = 1;
  Flush();
  return count;
}

std::int64_t SharedParadoxTable::RecordCount() {
  if (rows_) return static_cast<std::int64_t>(rows_->size());
  if (streamed_ > 0) return static_cast<std::int64_t>(appendBase_ + streamed_);
  if (!fileCount_) {
    // The header's count is only a claim; the blocks are what a copy reads.
    auto reader = OpenReader();
    std::int64_t count = 0;
    while (reader->Skip()) ++count;
    NoteEnd(generation_, reader->HeaderCountDisagreement());
    fileCount_ = count;
  }
  return *fileCount_;
}

bool SharedParadoxTable::NewRowsOutOfOrder() const {
  // Streamed records come after every stored key, in ascending order: they are in place.
  return info_.keyed && streamed_ == 0 && appendedSinceFlush_ > 0;
}

bool SharedParadoxTable::HasPending() const { return editor_ && editor_->HasChanges(); }

bool SharedParadoxTable::FlushWhenLarge() {
  const std::int64_t stored = rows_ ? static_cast<std::int64_t>(rows_->size()) : 0;
  if (!autoFlush_ || pendingChanges_ < std::max(kMinBatch, stored)) return false;
  Flush();
  return true;
}

void SharedParadoxTable::ForgetLostStream() {
  // A write that failed gave the streamed records up with their new files: the table is as
  // last committed, and the rows shown must say so.
  if (streamed_ == 0 || HasPending()) return;
  pendingChanges_ = 0;
  appendedSinceFlush_ = 0;
  editor_.reset();
  NewGeneration();
}

void SharedParadoxTable::Flush() {
  if (HasPending()) {
    try {
      editor_->Commit();
    } catch (...) {
      ForgetLostStream();
      throw;
    }
    info_ = editor_->Info();
  }
  pendingChanges_ = 0;
  appendedSinceFlush_ = 0;
  Reload();
}

void SharedParadoxTable::Discard() {
  if (editor_) editor_->Rollback();
  pendingChanges_ = 0;
  appendedSinceFlush_ = 0;
  editor_.reset();
  NewGeneration();
}

void SharedParadoxTable::Reload() {
  if (HasPending()) {
    // Unwritten changes would be lost by reading the file again.
    Flush();
    return;
  }
  editor_.reset();
  NewGeneration();
}

}  // namespace selvane::desktop
