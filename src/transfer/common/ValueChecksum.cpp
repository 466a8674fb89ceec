/*
 * Hashes each value's canonical text with SHA-256 through OpenSSL's one-shot EVP_Digest, adds the
 * 32-byte digest to a 256-bit running sum, and prints that sum as hex.
 */
#include "transfer/common/ValueChecksum.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace selvane {

void TValueChecksum::Add(std::string_view canonical) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(canonical.data(), canonical.size(), digest, &length, EVP_sha256(), nullptr) != 1 ||
      length != 32)
    throw std::runtime_error("SHA-256 is not available");
  // The digest read as a big-endian number, added limb by limb from the least significant.
  unsigned carry = 0;
  for (int limb = 0; limb < 4; ++limb) {
    std::uint64_t word = 0;
    for (int byte = 0; byte < 8; ++byte) word = (word << 8) | digest[(3 - limb) * 8 + byte];
    const std::uint64_t before = sum_[static_cast<std::size_t>(limb)];
    const std::uint64_t partial = before + word;
    const std::uint64_t total = partial + carry;
    // The carry is 1 when either addition wrapped; both cannot wrap together, since a wrapped
    // partial is at most 2^64-2. The carry out of the top limb is dropped, which keeps the sum
    // modulo 2^256.
    carry = (partial < before || total < partial) ? 1 : 0;
    sum_[static_cast<std::size_t>(limb)] = total;
  }
  ++values_;
}

std::string TValueChecksum::Hex() const {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (int limb = 3; limb >= 0; --limb)
    for (int shift = 60; shift >= 0; shift -= 4)
      text += digits[(sum_[static_cast<std::size_t>(limb)] >> shift) & 0xF];
  return text;
}

}  // namespace selvane
