#pragma once

// Conversion of table text between a code page and UTF-8: through iconv, or through a table
// of our own for the code pages iconv does not carry (Kamenický).

#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace selvane::paradox::detail {

// The converter's name of a Paradox code page number ("CP1250", "CP437", "KAMENICKY", ...).
std::string IconvName(int codePage);
// True when a TextCodec can be made for the name.
bool IsKnownEncoding(const std::string& iconvName);

// Czech and Slovak DOS text (Kamenický, KEYBCS2), which tables mark as code page 867 or 895:
// the Unicode code point of each byte.
const std::array<char32_t, 256>& KamenickyTable();

// One direction of conversion; throws EDatabaseError when the code page is not known.
class TextCodec {
 public:
  enum class Direction { ToUtf8, FromUtf8 };
  TextCodec(const std::string& iconvName, Direction direction);
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  // ToUtf8: a byte the code page cannot map becomes U+FFFD, and `replaced` (when given) is
  // set, so that the caller can say so: nothing may be altered silently. FromUtf8: throws
  // EConvertError naming the first character the code page lacks.
  std::string Convert(std::string_view in, bool* replaced = nullptr);

 private:
  std::string FromTable(std::string_view in, bool* replaced) const;
  std::string ToTable(std::string_view in) const;
  // A code page of one byte per character reads through a table of each byte's UTF-8 form,
  // filled from iconv once: a call of iconv per field costs more than the field.
  void LearnSingleBytes();
  std::string FromSingleBytes(std::string_view in, bool* replaced) const;

  struct Utf8Form {
    std::uint8_t size = 0;  // 0: the code page has no character for the byte
    char bytes[3] = {};
  };

  std::string name_;
  Direction direction_;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  const std::array<char32_t, 256>* table_ = nullptr;
  bool singleBytes_ = false;
  std::array<Utf8Form, 256> utf8Forms_{};
};

}  // namespace selvane::paradox::detail
