#include "desktop/paradox/Scanner.h"

#include <cstring>

#include "core/Exception.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/Cipher.h"

namespace selvane::paradox::detail {

HeaderFacts ReadHeader(File& file, std::optional<int> codePage) {
  std::vector<std::uint8_t> head(kFixedHeaderSize);
  head.resize(file.ReadAt(0, head.data(), head.size()));
  if (head.size() >= 4) {
    const std::size_t headerSize = GetU16(head.data() + 2);
    if (headerSize > head.size() && headerSize <= file.Size()) {
      head.resize(headerSize);
      head.resize(file.ReadAt(0, head.data(), headerSize));
    }
  }
  return ParseHeader(head, file.Size(), file.Name(), codePage);
}

RecordScanner::RecordScanner(const std::filesystem::path& dbFile, std::optional<int> codePage)
    : path_(dbFile), file_(dbFile, File::Mode::Read) {
  facts_ = ReadHeader(file_, codePage);
  const std::uint64_t data = file_.Size() - facts_.info.headerSize;
  blocksInFile_ = (data + facts_.info.blockSize - 1) / facts_.info.blockSize;
  block_.resize(static_cast<std::size_t>(facts_.info.blockSize));
  visited_.assign(65536, false);
}

void RecordScanner::Fail(const std::string& fault) const {
  throw EDatabaseError(file_.Name() + ": " + fault);
}

void RecordScanner::Rewind() {
  current_ = 0;
  recordsInBlock_ = 0;
  recordInBlock_ = 0;
  position_ = 0;
  finished_ = false;
  visited_.assign(65536, false);
}

const std::uint8_t* RecordScanner::NextRaw() {
  while (recordInBlock_ >= recordsInBlock_) {
    if (finished_) return nullptr;
    const std::uint16_t next = current_ == 0 ? facts_.firstBlock : GetU16(block_.data());
    if (next == 0) {
      finished_ = true;
      chainCount_ = position_;
      return nullptr;
    }
    LoadBlock(next);
  }
  const std::uint8_t* rec =
      block_.data() + 6 + static_cast<std::size_t>(recordInBlock_) * facts_.info.recordSize;
  ++recordInBlock_;
  ++position_;
  return rec;
}

void RecordScanner::LoadBlock(std::uint16_t number) {
  const std::string which = "block " + std::to_string(number);
  if (number > blocksInFile_)
    Fail("block chain points to " + which + " beyond the end of the file (" +
         std::to_string(blocksInFile_) + " blocks)");
  if (visited_[number]) Fail("block chain loops back to " + which);
  visited_[number] = true;
  const std::uint64_t offset =
      facts_.info.headerSize + static_cast<std::uint64_t>(number - 1) * facts_.info.blockSize;
  std::size_t got = file_.ReadAt(offset, block_.data(), block_.size());
  if (facts_.encryption != 0) {
    // A unit cut short by the end of the file cannot be unscrambled: its bytes are shuffled
    // over the whole unit.
    got -= got % kCipherUnit;
    DecryptDataBlock(facts_.encryption, number, block_.data(), got);
  }
  if (got < 6) Fail("file is truncated in " + which);
  std::memset(block_.data() + got, 0, block_.size() - got);
  const int addDataSize = GetI16(block_.data() + 4);
  const int rs = facts_.info.recordSize;
  int count = 0;
  if (addDataSize >= 0) {
    if (addDataSize % rs != 0)
      Fail(which + " has a record data size (" + std::to_string(addDataSize) +
           ") that is not a whole number of records");
    count = addDataSize / rs + 1;
    const std::size_t end = 6 + static_cast<std::size_t>(count) * rs;
    if (end > block_.size())
      Fail(which + " claims " + std::to_string(count) + " records, more than a block holds");
    if (end > got) Fail("file is truncated in " + which);
  }
  current_ = number;
  recordsInBlock_ = count;
  recordInBlock_ = 0;
}

Bytes RecordScanner::ReadBlob(const FieldDef& field, const std::uint8_t* p,
                              const std::string& where) {
  const std::size_t leader = static_cast<std::size_t>(field.size);
  const BlobRef ref = ReadBlobRef(p + leader);
  if (ref.length == 0) return {};
  if (ref.length <= leader) return Bytes(p, p + ref.length);
  if (!blobs_) {
    const auto mb = FindCompanion(path_, ".MB");
    if (!mb)
      Fail(where + ": the value is kept in the blob file " +
           CompanionPath(path_, ".MB").filename().string() + ", which is missing");
    blobs_.emplace(*mb, facts_.encryption);
  }
  return blobs_->Read(ref, "table " + path_.filename().string() + ", " + where);
}

}  // namespace selvane::paradox::detail
