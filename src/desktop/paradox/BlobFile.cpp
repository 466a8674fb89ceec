#include "desktop/paradox/BlobFile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/paradox/Binary.h"

namespace selvane::paradox::detail {
namespace {

constexpr std::size_t kSmallHeader = 12;
constexpr int kSlots = 64;
constexpr std::uint32_t kChunk = 16;
// Data chunks of a type 3 block start after its header and slot table.
constexpr std::uint32_t kFirstChunk = (kSmallHeader + 5 * kSlots + kChunk - 1) / kChunk;
constexpr std::uint32_t kChunksPerBlock = kBlobUnit / kChunk;
constexpr std::size_t kLargeThreshold = 2048;

}  // namespace

BlobRef ReadBlobRef(const std::uint8_t* p) {
  return BlobRef{GetU32(p), GetU32(p + 4), GetU16(p + 8)};
}

void WriteBlobRef(std::uint8_t* p, const BlobRef& ref) {
  PutU32(p, ref.offset);
  PutU32(p + 4, ref.length);
  PutU16(p + 8, ref.modification);
}

BlobReader::BlobReader(File mbFile, std::uint32_t encryptionKey) : file_(std::move(mbFile)) {
  if (encryptionKey != 0) cipher_.emplace(BlobFileCipher(encryptionKey));
  std::uint8_t head[3];
  const bool whole = file_.Size() >= (cipher_ ? kCipherUnit : sizeof head);
  if (whole) Fetch(0, head, sizeof head, "blob file header");
  if (!whole || head[0] != 0) throw EDatabaseError(file_.Name() + ": not a Paradox blob file");
}

void BlobReader::Fetch(std::uint64_t offset, std::uint8_t* out, std::size_t n,
                       const std::string& what) {
  if (!cipher_) {
    file_.ReadExact(offset, out, n, what);
    return;
  }
  // Whole units around the wanted bytes, a bounded stretch at a time.
  constexpr std::size_t kStretch = 64 * kCipherUnit;
  scratch_.resize(kStretch);
  std::array<std::uint8_t, kCipherUnit> plain;
  const std::uint64_t end = offset + n;
  std::uint64_t at = offset;
  while (at < end) {
    const std::uint64_t base = at - at % kCipherUnit;
    const std::uint64_t wanted = (end - base + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
    const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, kStretch));
    file_.ReadExact(base, scratch_.data(), bytes, what);
    for (std::size_t u = 0; u < bytes && at < end; u += kCipherUnit) {
      cipher_->Decrypt(scratch_.data() + u, plain.data());
      const std::uint64_t stop = std::min<std::uint64_t>(base + u + kCipherUnit, end);
      std::memcpy(out + (at - offset), plain.data() + (at - base - u),
                  static_cast<std::size_t>(stop - at));
      at = stop;
    }
  }
}

Bytes BlobReader::Read(const BlobRef& ref, const std::string& where) {
  auto fail = [&](const std::string& fault) {
    throw EDatabaseError(file_.Name() + ": " + PrintableText(where + ": " + fault));
  };
  const std::uint32_t slot = ref.offset & 0xFF;
  const std::uint64_t block = ref.offset & 0xFFFFFF00u;
  if (block == 0 || block % kBlobUnit != 0 || block >= file_.Size())
    fail("blob pointer " + std::to_string(ref.offset) + " lies outside the blob file");
  std::uint8_t head[kSmallHeader];
  Fetch(block, head, sizeof head, where + ": blob block header");
  const int type = head[0];
  const std::uint64_t blockBytes = static_cast<std::uint64_t>(GetU16(head + 1)) * kBlobUnit;
  Bytes data;
  if (slot == 0xFF) {
    if (type != 2) fail("expected a single-blob block, found block type " + std::to_string(type));
    const std::uint32_t length = GetU32(head + 3);
    if (length != ref.length)
      fail("blob length " + std::to_string(length) + " in the blob file disagrees with " +
           std::to_string(ref.length) + " in the record");
    if (9 + static_cast<std::uint64_t>(length) > blockBytes)
      fail("blob of " + std::to_string(length) + " bytes does not fit its block");
    if (block + 9 + length > file_.Size())
      fail("file is truncated: blob of " + std::to_string(length) + " bytes runs past its end");
    data.resize(length);
    Fetch(block + 9, data.data(), length, where + ": blob data");
    return data;
  }
  if (type != 3) fail("expected a shared blob block, found block type " + std::to_string(type));
  if (slot >= kSlots) fail("blob slot " + std::to_string(slot) + " does not exist");
  std::uint8_t entry[5];
  Fetch(block + kSmallHeader + 5 * slot, entry, 5, where + ": blob slot");
  const std::uint32_t start = entry[0] * kChunk;
  const std::uint32_t chunks = entry[1];
  const std::uint32_t tail = entry[4];
  if (start == 0 || chunks == 0 || tail == 0 || tail > kChunk)
    fail("blob slot " + std::to_string(slot) + " is empty (the blob was deleted)");
  const std::uint32_t length = (chunks - 1) * kChunk + tail;
  if (length != ref.length)
    fail("blob length " + std::to_string(length) + " in the blob file disagrees with " +
         std::to_string(ref.length) + " in the record");
  if (start + length > kBlobUnit) fail("blob runs past the end of its block");
  data.resize(length);
  Fetch(block + start, data.data(), length, where + ": blob data");
  return data;
}

BlobWriter::BlobWriter(const std::filesystem::path& mbFile, std::uint32_t encryptionKey)
    : file_(mbFile, File::Mode::CreateWrite) {
  if (encryptionKey != 0) cipher_.emplace(BlobFileCipher(encryptionKey));
  std::vector<std::uint8_t> head(kBlobUnit, 0);
  head[0] = 0;
  PutU16(head.data() + 1, 1);
  PutU16(head.data() + 3, modification_);
  // Allocation figures as other writers leave them in the header.
  PutU16(head.data() + 0x0B, 0x1000);
  PutU16(head.data() + 0x0D, 0x1000);
  head[0x10] = 0x10;
  PutU16(head.data() + 0x11, 0x40);
  PutU16(head.data() + 0x13, 0x0800);
  Put(head.data(), head.size());
}

void BlobWriter::Put(const std::uint8_t* data, std::size_t n) {
  if (!cipher_) {
    file_.Write(data, n);
    return;
  }
  scrambled_.resize(kCipherUnit);
  while (n > 0) {
    const std::size_t take = std::min(n, kCipherUnit - pending_.size());
    pending_.insert(pending_.end(), data, data + take);
    data += take;
    n -= take;
    if (pending_.size() == kCipherUnit) {
      cipher_->Encrypt(pending_.data(), scrambled_.data());
      file_.Write(scrambled_.data(), kCipherUnit);
      pending_.clear();
    }
  }
}

void BlobWriter::PutBlockAt(std::uint64_t offset, const std::vector<std::uint8_t>& block) {
  if (!cipher_) {
    file_.WriteAt(offset, block.data(), block.size());
    return;
  }
  scrambled_.resize(block.size());
  for (std::size_t u = 0; u + kCipherUnit <= block.size(); u += kCipherUnit)
    cipher_->Encrypt(block.data() + u, scrambled_.data() + u);
  file_.WriteAt(offset, scrambled_.data(), block.size());
}

void BlobWriter::FlushSmallBlock() {
  if (small_.empty()) return;
  PutBlockAt(smallOffset_, small_);
  small_.clear();
}

BlobRef BlobWriter::Add(const std::uint8_t* data, std::size_t n) {
  if (n > 0xFFFF0000u) throw EDatabaseError(file_.Name() + ": blob too large");
  if (n > kLargeThreshold) {
    FlushSmallBlock();
    const std::uint64_t total = 9 + static_cast<std::uint64_t>(n);
    const std::uint64_t units = (total + kBlobUnit - 1) / kBlobUnit;
    if (units > 0xFFFF) throw EDatabaseError(file_.Name() + ": blob too large");
    const std::uint64_t offset = Position();
    if (offset > 0xFFFFFF00u) throw EDatabaseError(file_.Name() + ": blob file full");
    std::uint8_t head[9];
    head[0] = 2;
    PutU16(head + 1, static_cast<std::uint16_t>(units));
    PutU32(head + 3, static_cast<std::uint32_t>(n));
    PutU16(head + 7, modification_);
    Put(head, sizeof head);
    Put(data, n);
    const std::vector<std::uint8_t> pad(units * kBlobUnit - total, 0);
    Put(pad.data(), pad.size());
    return BlobRef{static_cast<std::uint32_t>(offset) | 0xFF, static_cast<std::uint32_t>(n),
                   modification_};
  }
  const std::uint32_t chunks = static_cast<std::uint32_t>((n + kChunk - 1) / kChunk);
  if (small_.empty() || smallSlot_ < 0 || smallNextChunk_ + chunks > kChunksPerBlock) {
    FlushSmallBlock();
    smallOffset_ = static_cast<std::uint32_t>(Position());
    if (Position() > 0xFFFFFF00u) throw EDatabaseError(file_.Name() + ": blob file full");
    small_.assign(kBlobUnit, 0);
    small_[0] = 3;
    PutU16(small_.data() + 1, 1);
    Put(small_.data(), small_.size());  // reserve; rewritten when full
    smallSlot_ = kSlots - 1;            // slots are handed out from the last one down
    smallNextChunk_ = kFirstChunk;
  }
  const int slot = smallSlot_--;
  std::uint8_t* e = small_.data() + kSmallHeader + 5 * slot;
  e[0] = static_cast<std::uint8_t>(smallNextChunk_);
  e[1] = static_cast<std::uint8_t>(chunks);
  PutU16(e + 2, modification_);
  e[4] = static_cast<std::uint8_t>(n - (chunks - 1) * kChunk);
  std::memcpy(small_.data() + smallNextChunk_ * kChunk, data, n);
  smallNextChunk_ += chunks;
  return BlobRef{smallOffset_ | static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(n),
                 modification_};
}

void BlobWriter::Close() {
  FlushSmallBlock();
  file_.Close();
}

}  // namespace selvane::paradox::detail
