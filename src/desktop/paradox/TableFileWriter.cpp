#include "desktop/paradox/TableFileWriter.h"

#include <cstring>

#include "core/Exception.h"
#include "core/WriteFailed.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/Cipher.h"
#include "desktop/paradox/Header.h"

namespace selvane::paradox::detail {
namespace {

constexpr int kIndexBlockCode = 2;  // index blocks of 2 KB
constexpr std::size_t kIndexHeaderSize = 2048;

}  // namespace

std::size_t KeySize(const TableInfo& info) {
  std::size_t n = 0;
  for (int i = 0; i < info.keyFieldCount; ++i)
    n += static_cast<std::size_t>(info.fields[static_cast<std::size_t>(i)].StoredSize());
  return n;
}

TableFileWriter::TableFileWriter(const TableInfo& info, const std::filesystem::path& dbFile,
                                 const std::optional<std::filesystem::path>& mbFile,
                                 const std::optional<std::filesystem::path>& pxFile,
                                 std::uint32_t encryptionKey)
    : info_(info), key_(encryptionKey), db_(dbFile, File::Mode::CreateWrite), pxPath_(pxFile) {
  if (mbFile) mb_.emplace(*mbFile, key_);
  block_.assign(static_cast<std::size_t>(info_.blockSize), 0);
  record_.resize(static_cast<std::size_t>(info_.recordSize));
  perBlock_ = (info_.blockSize - 6) / info_.recordSize;
  keySize_ = info_.keyed ? KeySize(info_) : 0;
  const std::vector<std::uint8_t> placeholder(static_cast<std::size_t>(info_.headerSize), 0);
  db_.Write(placeholder.data(), placeholder.size());
}

void TableFileWriter::Add(const std::uint8_t* record, const std::vector<const Bytes*>& blobs) {
  std::memcpy(record_.data(), record, record_.size());
  std::size_t off = 0;
  for (std::size_t i = 0; i < info_.fields.size(); ++i) {
    const FieldDef& f = info_.fields[i];
    if (i < blobs.size() && blobs[i]) {
      if (!mb_) throw EDatabaseError(db_.Name() + ": blob value but no blob file");
      BlobRef ref = mb_->Add(blobs[i]->data(), blobs[i]->size());
      WriteBlobRef(record_.data() + off + static_cast<std::size_t>(f.size), ref);
    }
    off += static_cast<std::size_t>(f.StoredSize());
  }
  if (inBlock_ == perBlock_) FlushBlock(false);
  if (inBlock_ == 0) {
    // The format's limit, like a full disk: nothing more fits, whichever record comes next.
    if (blocks_ == 0xFFFF)
      throw EWriteFailed(db_.Name() +
                           ": table is full (65535 blocks); create it with a larger "
                           "block size");
    ++blocks_;
    if (info_.keyed)
      blockKeys_.push_back(
          {std::string(reinterpret_cast<const char*>(record_.data()), keySize_), blocks_, 0});
  }
  std::memcpy(block_.data() + 6 + static_cast<std::size_t>(inBlock_) * info_.recordSize,
              record_.data(), record_.size());
  ++inBlock_;
  ++count_;
  if (info_.keyed) ++blockKeys_.back().records;
}

void TableFileWriter::FlushBlock(bool last) {
  if (inBlock_ == 0) return;
  PutU16(block_.data(), last ? 0 : static_cast<std::uint16_t>(blocks_ + 1));
  PutU16(block_.data() + 2, static_cast<std::uint16_t>(blocks_ - 1));
  PutU16(block_.data() + 4, static_cast<std::uint16_t>((inBlock_ - 1) * info_.recordSize));
  std::memset(block_.data() + 6 + static_cast<std::size_t>(inBlock_) * info_.recordSize, 0,
              block_.size() - 6 - static_cast<std::size_t>(inBlock_) * info_.recordSize);
  // Blocks are written in their order, so the block's number is its place in the file.
  if (key_ != 0) EncryptDataBlock(key_, blocks_, block_.data(), block_.size());
  db_.Write(block_.data(), block_.size());
  inBlock_ = 0;
}

void TableFileWriter::Finish(std::int32_t nextAutoInc) {
  FlushBlock(true);
  info_.recordCount = count_;
  info_.nextAutoInc = nextAutoInc;
  const auto header =
      BuildHeader(info_, info_.keyed ? 0 : 2, blocks_, blocks_ ? 1 : 0, blocks_, key_);
  db_.WriteAt(0, header.data(), header.size());
  db_.Close();
  if (mb_) mb_->Close();
  if (pxPath_) WriteIndex();
}

void TableFileWriter::WriteIndex() {
  File px(*pxPath_, File::Mode::CreateWrite);
  const std::size_t blockSize = 1024 * kIndexBlockCode;
  const std::size_t entrySize = keySize_ + 6;
  const std::size_t perBlock = (blockSize - 6) / entrySize;
  if (perBlock < 2) throw EDatabaseError(px.Name() + ": primary key too long for an index");
  std::vector<std::uint8_t> header(kIndexHeaderSize, 0);
  px.Write(header.data(), header.size());

  std::uint16_t pxBlocks = 0;
  std::int64_t entries = 0;
  int levels = 0;
  std::vector<BlockKey> level = blockKeys_;
  std::vector<std::uint8_t> block(blockSize);
  while (!level.empty()) {
    ++levels;
    std::vector<BlockKey> upper;
    for (std::size_t start = 0; start < level.size(); start += perBlock) {
      const std::size_t n = std::min(perBlock, level.size() - start);
      if (pxBlocks == 0xFFFF) throw EDatabaseError(px.Name() + ": index is full");
      ++pxBlocks;
      std::fill(block.begin(), block.end(), 0);
      // Blocks are chained in the order they are written, every level included.
      const bool lastOfAll = level.size() <= perBlock && start + n == level.size();
      PutU16(block.data(), lastOfAll ? 0 : static_cast<std::uint16_t>(pxBlocks + 1));
      PutU16(block.data() + 2, static_cast<std::uint16_t>(pxBlocks - 1));
      PutU16(block.data() + 4, static_cast<std::uint16_t>((n - 1) * entrySize));
      std::int64_t sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const BlockKey& e = level[start + i];
        std::uint8_t* p = block.data() + 6 + i * entrySize;
        std::memcpy(p, e.key.data(), keySize_);
        PutSignedField(p + keySize_, 2, e.block);
        PutSignedField(p + keySize_ + 2, 2, e.records > 32767 ? 32767 : e.records);
        PutSignedField(p + keySize_ + 4, 2, 0);
        sum += e.records;
      }
      px.Write(block.data(), block.size());
      entries += static_cast<std::int64_t>(n);
      upper.push_back({level[start].key, pxBlocks, sum});
    }
    if (upper.size() == 1) break;
    level = std::move(upper);
  }
  if (blockKeys_.empty()) levels = 0;

  std::uint8_t* b = header.data();
  PutU16(b + 0x00, static_cast<std::uint16_t>(entrySize));
  PutU16(b + 0x02, static_cast<std::uint16_t>(kIndexHeaderSize));
  b[0x04] = 1;
  b[0x05] = kIndexBlockCode;
  PutU32(b + 0x06, static_cast<std::uint32_t>(entries));
  PutU16(b + 0x0A, pxBlocks);
  PutU16(b + 0x0C, pxBlocks);
  PutU16(b + 0x0E, pxBlocks ? 1 : 0);
  PutU16(b + 0x10, pxBlocks);
  PutU16(b + 0x1E, pxBlocks ? pxBlocks : 1);  // root: the last block written
  b[0x20] = static_cast<std::uint8_t>(levels);
  PutU16(b + 0x21, static_cast<std::uint16_t>(info_.keyFieldCount));
  b[0x39] = static_cast<std::uint8_t>(info_.fileVersion);
  PutU16(b + 0x3A, pxBlocks);
  std::size_t p = 0x58;
  for (int i = 0; i < info_.keyFieldCount; ++i) {
    const FieldDef& f = info_.fields[static_cast<std::size_t>(i)];
    b[p++] = static_cast<std::uint8_t>(f.kind);
    b[p++] = static_cast<std::uint8_t>(f.kind == FieldKind::BCD ? f.size : f.StoredSize());
  }
  px.WriteAt(0, header.data(), header.size());
  px.Close();
}

}  // namespace selvane::paradox::detail
