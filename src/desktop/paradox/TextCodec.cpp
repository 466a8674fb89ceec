#include "desktop/paradox/TextCodec.h"

#include <cerrno>
#include <string>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane::paradox::detail {

std::string IconvName(int codePage) {
  switch (codePage) {
    case 0:
      return "CP437";
    case 65001:
      return "UTF-8";
    default:
      return "CP" + std::to_string(codePage);
  }
}

TextCodec::TextCodec(const std::string& iconvName, Direction direction)
    : name_(iconvName), direction_(direction) {
  cd_ = direction == Direction::ToUtf8 ? iconv_open("UTF-8", name_.c_str())
                                       : iconv_open(name_.c_str(), "UTF-8");
  if (cd_ == reinterpret_cast<iconv_t>(-1))
    throw EDatabaseError(Format("Code page %s is not known to the text converter", {name_}));
}

TextCodec::~TextCodec() { iconv_close(cd_); }

namespace {

// Length of the UTF-8 sequence starting at p (1 for a stray byte).
std::size_t Utf8Length(const char* p, std::size_t left) {
  const auto c = static_cast<unsigned char>(*p);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return n <= left ? n : left;
}

}  // namespace

std::string TextCodec::Convert(std::string_view in) {
  std::string out;
  out.resize(in.size() * 4 + 16);
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (srcLeft > 0) {
    const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      const std::size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: a byte (or character) the other side cannot take.
    if (direction_ == Direction::ToUtf8) {
      static constexpr char kReplacement[] = "\xEF\xBF\xBD";
      if (dstLeft < 3) {
        const std::size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
      }
      for (int i = 0; i < 3; ++i) *dst++ = kReplacement[i];
      dstLeft -= 3;
      ++src;
      --srcLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    } else {
      const std::string bad(src, Utf8Length(src, srcLeft));
      throw EConvertError(Format("Character \"%s\" cannot be written in code page %s",
                                 {PrintableText(bad), name_}));
    }
  }
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace selvane::paradox::detail
