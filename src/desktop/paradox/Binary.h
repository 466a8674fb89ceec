#pragma once

// Byte-order helpers. Control structures (headers, block headers, blob pointers) are little
// endian; field values in records are big endian with the sign bit flipped.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace selvane::paradox::detail {

inline std::uint16_t GetU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t GetI16(const std::uint8_t* p) { return static_cast<std::int16_t>(GetU16(p)); }
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Big-endian unsigned value of n bytes (n <= 8).
inline std::uint64_t GetBig(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
inline void PutBig(std::uint8_t* p, std::size_t n, std::uint64_t v) {
  for (std::size_t i = n; i-- > 0;) {
    p[i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

inline bool AllZero(const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Signed integers of n bytes: big endian, sign bit flipped (so that bytes sort like values).
inline std::int64_t GetSignedField(const std::uint8_t* p, std::size_t n) {
  const std::uint64_t raw = GetBig(p, n) ^ (std::uint64_t{1} << (8 * n - 1));
  const std::uint64_t signBit = std::uint64_t{1} << (8 * n - 1);
  if (raw & signBit) return static_cast<std::int64_t>(raw | ~((signBit << 1) - 1));
  return static_cast<std::int64_t>(raw);
}
inline void PutSignedField(std::uint8_t* p, std::size_t n, std::int64_t v) {
  PutBig(p, n, static_cast<std::uint64_t>(v) ^ (std::uint64_t{1} << (8 * n - 1)));
}

// Doubles: big endian; positive values with the sign bit set, negative values complemented.
inline double GetDoubleField(const std::uint8_t* p) {
  std::uint64_t raw = GetBig(p, 8);
  if (raw & 0x8000000000000000ULL)
    raw &= 0x7FFFFFFFFFFFFFFFULL;
  else
    raw = ~raw;
  double d;
  std::memcpy(&d, &raw, 8);
  return d;
}
inline void PutDoubleField(std::uint8_t* p, double d) {
  std::uint64_t raw;
  std::memcpy(&raw, &d, 8);
  if (raw & 0x8000000000000000ULL)
    raw = ~raw;
  else
    raw |= 0x8000000000000000ULL;
  PutBig(p, 8, raw);
}

}  // namespace selvane::paradox::detail
