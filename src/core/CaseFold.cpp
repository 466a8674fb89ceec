// The one way text is compared without regard to case (SameText, SameName, FoldNameCase):
// names of tables, fields, aliases and files, search keys and the values a search compares.
// UpperCase and LowerCase stay ASCII: they spell SQL keywords and file extensions.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/Text.h"
#include "core/Utf8.h"

namespace selvane {

namespace {

// How the letters of one stretch of code points map to their folded form.
enum class TFoldRule : std::uint8_t {
  Shift,   // every letter moves by `delta`
  EvenUp,  // upper and lower case alternate, the upper case letter at the even code point
  OddUp,   // the same, the upper case letter at the odd code point
};

struct TFoldRange {
  char32_t first;
  char32_t last;
  TFoldRule rule;
  std::int32_t delta;  // Shift only
};

// Sorted by `first`, without overlaps. Letters without a case and all other code points fold
// to themselves.
constexpr std::array kFoldRanges{
    TFoldRange{0x0041, 0x005A, TFoldRule::Shift, 0x20},     // A-Z
    TFoldRange{0x00B5, 0x00B5, TFoldRule::Shift, 0x307},    // micro sign as Greek mu
    TFoldRange{0x00C0, 0x00D6, TFoldRule::Shift, 0x20},     // À-Ö
    TFoldRange{0x00D8, 0x00DE, TFoldRule::Shift, 0x20},     // Ø-Þ
    TFoldRange{0x0100, 0x012F, TFoldRule::EvenUp, 0},       // Ā-į
    TFoldRange{0x0130, 0x0130, TFoldRule::Shift, -0xC7},    // İ as i
    TFoldRange{0x0132, 0x0137, TFoldRule::EvenUp, 0},       // Ĳ-ķ
    TFoldRange{0x0139, 0x0148, TFoldRule::OddUp, 0},        // Ĺ-ň
    TFoldRange{0x014A, 0x0177, TFoldRule::EvenUp, 0},       // Ŋ-ŷ
    TFoldRange{0x0178, 0x0178, TFoldRule::Shift, -0x79},    // Ÿ
    TFoldRange{0x0179, 0x017E, TFoldRule::OddUp, 0},        // Ź-ž
    TFoldRange{0x017F, 0x017F, TFoldRule::Shift, -0x10C},   // long s
    TFoldRange{0x01C4, 0x01C4, TFoldRule::Shift, 2},        // DŽ
    TFoldRange{0x01C5, 0x01C5, TFoldRule::Shift, 1},        // Dž
    TFoldRange{0x01C7, 0x01C7, TFoldRule::Shift, 2},        // LJ
    TFoldRange{0x01C8, 0x01C8, TFoldRule::Shift, 1},        // Lj
    TFoldRange{0x01CA, 0x01CA, TFoldRule::Shift, 2},        // NJ
    TFoldRange{0x01CB, 0x01CB, TFoldRule::Shift, 1},        // Nj
    TFoldRange{0x01CD, 0x01DC, TFoldRule::OddUp, 0},        // Ǎ-ǜ
    TFoldRange{0x01DE, 0x01EF, TFoldRule::EvenUp, 0},       // Ǟ-ǯ
    TFoldRange{0x01F1, 0x01F1, TFoldRule::Shift, 2},        // DZ
    TFoldRange{0x01F2, 0x01F2, TFoldRule::Shift, 1},        // Dz
    TFoldRange{0x0218, 0x021F, TFoldRule::EvenUp, 0},       // Ș-ȟ
    TFoldRange{0x0386, 0x0386, TFoldRule::Shift, 0x26},     // Ά
    TFoldRange{0x0388, 0x038A, TFoldRule::Shift, 0x25},     // Έ-Ί
    TFoldRange{0x038C, 0x038C, TFoldRule::Shift, 0x40},     // Ό
    TFoldRange{0x038E, 0x038F, TFoldRule::Shift, 0x3F},     // Ύ-Ώ
    TFoldRange{0x0391, 0x03A1, TFoldRule::Shift, 0x20},     // Α-Ρ
    TFoldRange{0x03A3, 0x03AB, TFoldRule::Shift, 0x20},     // Σ-Ϋ
    TFoldRange{0x03C2, 0x03C2, TFoldRule::Shift, 1},        // final sigma as sigma
    TFoldRange{0x0400, 0x040F, TFoldRule::Shift, 0x50},     // Ѐ-Џ
    TFoldRange{0x0410, 0x042F, TFoldRule::Shift, 0x20},     // А-Я
    TFoldRange{0x0460, 0x0481, TFoldRule::EvenUp, 0},       // Ѡ-ҁ
    TFoldRange{0x048A, 0x04BF, TFoldRule::EvenUp, 0},       // Ҋ-ҿ
    TFoldRange{0x04C0, 0x04C0, TFoldRule::Shift, 0x0F},     // Ӏ
    TFoldRange{0x04C1, 0x04CE, TFoldRule::OddUp, 0},        // Ӂ-ӎ
    TFoldRange{0x04D0, 0x052F, TFoldRule::EvenUp, 0},       // Ӑ-ԯ
    TFoldRange{0x1E00, 0x1E95, TFoldRule::EvenUp, 0},       // Ḁ-ẕ
    TFoldRange{0x1E9E, 0x1E9E, TFoldRule::Shift, -0x1DBF},  // capital sharp s as ß
    TFoldRange{0x1EA0, 0x1EFF, TFoldRule::EvenUp, 0},       // Ạ-ỿ
};

constexpr bool SortedWithoutOverlaps() {
  for (std::size_t i = 0; i < kFoldRanges.size(); ++i) {
    if (kFoldRanges[i].first > kFoldRanges[i].last) return false;
    if (i > 0 && kFoldRanges[i - 1].last >= kFoldRanges[i].first) return false;
  }
  return true;
}
static_assert(SortedWithoutOverlaps());

char32_t FoldCodePoint(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  const auto range = std::upper_bound(kFoldRanges.begin(), kFoldRanges.end(), c,
                                      [](char32_t v, const TFoldRange& r) { return v < r.first; });
  if (range == kFoldRanges.begin()) return c;
  const TFoldRange& r = *std::prev(range);
  if (c > r.last) return c;
  switch (r.rule) {
    case TFoldRule::Shift:
      return static_cast<char32_t>(static_cast<std::int64_t>(c) + r.delta);
    case TFoldRule::EvenUp:
      return c % 2 == 0 ? c + 1 : c;
    case TFoldRule::OddUp:
      return c % 2 == 1 ? c + 1 : c;
  }
  return c;
}

// Bytes that are not UTF-8 stand for themselves, one at a time, above every code point, so
// that they only ever equal themselves.
constexpr char32_t kStrayByte = 0x110000;

// The folded code point at s[i] and the bytes it took.
std::pair<char32_t, std::size_t> FoldedAt(std::string_view s, std::size_t i) {
  if (const auto d = DecodeUtf8At(s, i)) return {FoldCodePoint(d->first), d->second};
  return {kStrayByte + static_cast<unsigned char>(s[i]), 1};
}

}  // namespace

std::string FoldNameCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto [folded, length] = FoldedAt(utf8, i);
    if (folded >= kStrayByte)
      out += utf8[i];
    else
      AppendUtf8(out, folded);
    i += length;
  }
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto [x, lx] = FoldedAt(a, i);
    const auto [y, ly] = FoldedAt(b, j);
    if (x != y) return false;
    i += lx;
    j += ly;
  }
  return i == a.size() && j == b.size();
}

bool SameName(std::string_view a, std::string_view b) { return SameText(a, b); }

}  // namespace selvane
