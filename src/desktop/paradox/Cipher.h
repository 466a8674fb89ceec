#pragma once

// The scrambling of password-protected tables. Files are scrambled in 256-byte units, each on
// its own: the bytes of a unit are shuffled and XORed with masks that depend on four one-byte
// parameters. The parameters come from the key kept in clear in the table's header (its two
// low bytes) and, in a table file, from where the unit lies; so reading needs no password.
// The table header itself is never scrambled, the data blocks are in full (block headers
// included), and a blob file is from its first byte to its last.

#include <array>
#include <cstddef>
#include <cstdint>

namespace selvane::paradox::detail {

constexpr std::size_t kCipherUnit = 256;

// One unit's transform for a fixed set of parameters.
class UnitCipher {
 public:
  UnitCipher(std::uint8_t p, std::uint8_t q, std::uint8_t r, std::uint8_t s);
  // in and out are kCipherUnit bytes each and must not overlap.
  void Decrypt(const std::uint8_t* in, std::uint8_t* out) const;
  void Encrypt(const std::uint8_t* in, std::uint8_t* out) const;

 private:
  std::array<std::uint8_t, kCipherUnit> partner_;  // where the byte of each position is kept
  std::array<std::uint8_t, kCipherUnit> mask_;
};

// The key of a table from its header bytes (at least the fixed part); 0 when the table is
// not encrypted.
std::uint32_t HeaderKey(const std::uint8_t* header, std::size_t size);

// Where the key goes in a header that BuildHeader makes for this file version.
void PutHeaderKey(std::uint8_t* header, int fileVersion, std::uint32_t key);

// A data block of a table file, in place. blockNumber is the block's position in the file
// counted from 1; size is a whole number of units.
void DecryptDataBlock(std::uint32_t key, std::uint32_t blockNumber, std::uint8_t* block,
                      std::size_t size);
void EncryptDataBlock(std::uint32_t key, std::uint32_t blockNumber, std::uint8_t* block,
                      std::size_t size);

// Every unit of a blob file takes the same parameters, whatever its place.
UnitCipher BlobFileCipher(std::uint32_t key);

// The three constant tables of the transform (0, 1, 2), for checking them.
const std::array<std::uint8_t, kCipherUnit>& CipherTable(int which);

}  // namespace selvane::paradox::detail
