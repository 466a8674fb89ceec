#pragma once

// An order-independent checksum of a column: the SHA-256 of each value's canonical text,
// added up as 256-bit numbers (modulo 2^256). Equal multisets of values give equal sums in
// whatever order the rows come; a value changed, added or taken away changes the sum, and
// unlike an exclusive or, a value twice is not the same as no value.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace selvane {

class TValueChecksum {
 public:
  void Add(std::string_view canonical);
  // The sum as 64 lower-case hex digits, most significant first.
  std::string Hex() const;
  std::int64_t Values() const { return values_; }

 private:
  // Little-endian limbs of the sum.
  std::array<std::uint64_t, 4> sum_{};
  std::int64_t values_ = 0;
};

}  // namespace selvane
