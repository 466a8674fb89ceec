#include "desktop/Decimal.h"

#include <limits>

namespace selvane {

std::string ScaledToText(std::int64_t value, int scale) {
  const bool negative = value < 0;
  // Work on the magnitude as unsigned so that the smallest int64 is safe.
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                           : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  const auto places = static_cast<std::size_t>(-scale);
  if (places > 0) {
    if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
    digits.insert(digits.size() - places, 1, '.');
  }
  return negative ? "-" + digits : digits;
}

std::optional<std::int64_t> TextToScaled(const std::string& text, int scale) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string whole, fraction;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') fraction += text[i++];
  }
  if (i != text.size() || (whole.empty() && fraction.empty())) return std::nullopt;
  const auto places = static_cast<std::size_t>(-scale);
  bool roundUp = false;
  if (fraction.size() > places) {
    roundUp = fraction[places] >= '5';  // half away from zero, as the engine rounds
    fraction.resize(places);
  }
  fraction.append(places - fraction.size(), '0');
  const std::string digits = whole + fraction;
  // Accumulate negatively so the full int64 range is reachable.
  std::int64_t v = 0;
  for (char c : digits) {
    const int d = c - '0';
    if (v < (std::numeric_limits<std::int64_t>::min() + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (roundUp) {
    if (v == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    --v;
  }
  if (!negative) {
    if (v == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    v = -v;
  }
  return v;
}

}  // namespace selvane
