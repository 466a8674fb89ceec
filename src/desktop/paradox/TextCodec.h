#pragma once

// Conversion of table text between a code page and UTF-8 through iconv.

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace selvane::paradox::detail {

// iconv's name of a Paradox code page number ("CP1250", "CP437", ...).
std::string IconvName(int codePage);

// One direction of conversion; throws EDatabaseError when iconv does not know the code page.
class TextCodec {
 public:
  enum class Direction { ToUtf8, FromUtf8 };
  // iconvName as IconvName gives it; label names the code page in messages.
  TextCodec(const std::string& iconvName, Direction direction);
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  // ToUtf8: bytes the code page cannot map are replaced by U+FFFD so that nothing is dropped
  // silently. FromUtf8: throws EConvertError naming the first character the code page lacks.
  std::string Convert(std::string_view in);

 private:
  std::string name_;
  Direction direction_;
  iconv_t cd_;
};

}  // namespace selvane::paradox::detail
