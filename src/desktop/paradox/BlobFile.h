#pragma once

// The .MB file that holds blob values too long for their record.
//
// It is made of 4 KB units. Block 0 is the header. A blob of more than 2 KB gets a block of
// its own (type 2: 9-byte header, then the data); shorter ones share a 4 KB block (type 3:
// 12-byte header, 64 five-byte slots, data in 16-byte chunks). The record keeps the leader,
// then the blob's offset in the file (low byte: slot number, 0xFF for a type 2 block), its
// length and a modification number.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "desktop/paradox/Cipher.h"
#include "desktop/paradox/File.h"

namespace selvane::paradox::detail {

constexpr std::uint32_t kBlobUnit = 4096;

struct BlobRef {
  std::uint32_t offset = 0;  // block offset | slot
  std::uint32_t length = 0;
  std::uint16_t modification = 0;
};

BlobRef ReadBlobRef(const std::uint8_t* tenBytes);
void WriteBlobRef(std::uint8_t* tenBytes, const BlobRef& ref);

// The blob file of an encrypted table is scrambled with the table's key (non-zero); the
// reader and writer unscramble and scramble it on the way.
class BlobReader {
 public:
  BlobReader(File mbFile, std::uint32_t encryptionKey);
  // Reads the blob a record points at; throws EDatabaseError naming the file, the record and
  // the field when the pointer or the block is not sound.
  Bytes Read(const BlobRef& ref, const std::string& where);

 private:
  // Reads exactly n plain bytes at offset, or throws naming `what`.
  void Fetch(std::uint64_t offset, std::uint8_t* out, std::size_t n, const std::string& what);
  File file_;
  std::optional<UnitCipher> cipher_;
  std::vector<std::uint8_t> scratch_;
};

// Writes a new .MB file; blobs are appended and their references returned.
class BlobWriter {
 public:
  BlobWriter(const std::filesystem::path& mbFile, std::uint32_t encryptionKey);
  BlobRef Add(const std::uint8_t* data, std::size_t n);
  void Close();

 private:
  void FlushSmallBlock();
  // Appends to the file; everything appended adds up to whole blocks.
  void Put(const std::uint8_t* data, std::size_t n);
  // Rewrites a whole block already written.
  void PutBlockAt(std::uint64_t offset, const std::vector<std::uint8_t>& block);
  std::uint64_t Position() const { return file_.WritePosition() + pending_.size(); }
  File file_;
  std::optional<UnitCipher> cipher_;
  std::vector<std::uint8_t> pending_;  // scrambling: the start of a unit not yet complete
  std::vector<std::uint8_t> scrambled_;
  std::uint16_t modification_ = 1;
  // The type 3 block being filled.
  std::vector<std::uint8_t> small_;
  int smallSlot_ = 0;
  std::uint32_t smallNextChunk_ = 0;
  std::uint32_t smallOffset_ = 0;
};

}  // namespace selvane::paradox::detail
