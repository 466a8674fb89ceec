#include "desktop/paradox/TextCodec.h"

#include <cerrno>
#include <string>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane::paradox::detail {

namespace {

constexpr const char* kKamenicky = "KAMENICKY";

// Upper half of the Kamenický code page. 0x80..0xAD are the Czech and Slovak letters put in
// place of the CP437 letters they resemble; 0xAC and 0xAE..0xFF are CP437 unchanged (the box
// drawing that made the code page popular). Checked against the character table of the
// article "Kamenický encoding" in the English Wikipedia (KEYBCS2); the CP437 part is checked
// against iconv's CP437 by the tests.
constexpr char32_t kKamenickyHigh[128] = {
    // 0x80
    0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D,  //
    0x011B, 0x011A, 0x0139, 0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1,  //
    // 0x90
    0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA,  //
    0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165,  //
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4,  //
    0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A7, 0x00AB, 0x00BB,  //
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Length of the UTF-8 sequence starting at p (1 for a stray byte).
std::size_t Utf8Length(const char* p, std::size_t left) {
  const auto c = static_cast<unsigned char>(*p);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return n <= left ? n : left;
}

// The code point of a UTF-8 sequence of length n (as Utf8Length gives it); a stray byte
// gives a value no table holds.
char32_t DecodeUtf8(const char* p, std::size_t n) {
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(p[i]));
  };
  switch (n) {
    case 1:
      return b(0) < 0x80 ? b(0) : 0xFFFFFFFF;
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

}  // namespace

const std::array<char32_t, 256>& KamenickyTable() {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 128; ++i) t[static_cast<std::size_t>(i)] = static_cast<char32_t>(i);
    for (int i = 0; i < 128; ++i) t[static_cast<std::size_t>(128 + i)] = kKamenickyHigh[i];
    return t;
  }();
  return table;
}

std::string IconvName(int codePage) {
  switch (codePage) {
    case 0:
      return "CP437";
    case 867:
    case 895:
      return kKamenicky;
    case 65001:
      return "UTF-8";
    default:
      return "CP" + std::to_string(codePage);
  }
}

bool IsKnownEncoding(const std::string& iconvName) {
  if (iconvName == kKamenicky) return true;
  iconv_t cd = iconv_open("UTF-8", iconvName.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

TextCodec::TextCodec(const std::string& iconvName, Direction direction)
    : name_(iconvName), direction_(direction) {
  if (name_ == kKamenicky) {
    table_ = &KamenickyTable();
    return;
  }
  cd_ = direction == Direction::ToUtf8 ? iconv_open("UTF-8", name_.c_str())
                                       : iconv_open(name_.c_str(), "UTF-8");
  if (cd_ == reinterpret_cast<iconv_t>(-1))
    throw EDatabaseError(Format("Code page %s is not known to the text converter", {name_}));
  if (direction == Direction::ToUtf8 && name_ != "UTF-8") LearnSingleBytes();
}

void TextCodec::LearnSingleBytes() {
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[8];
    char* src = &in;
    std::size_t srcLeft = 1;
    char* dst = out;
    std::size_t dstLeft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
      // A byte that begins a longer character: not a code page of single bytes.
      if (errno != EILSEQ) return;
      continue;
    }
    const std::size_t size = sizeof out - dstLeft;
    if (size == 0 || size > 3) return;
    Utf8Form& form = utf8Forms_[static_cast<std::size_t>(b)];
    form.size = static_cast<std::uint8_t>(size);
    for (std::size_t i = 0; i < size; ++i) form.bytes[i] = out[i];
  }
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  singleBytes_ = true;
}

std::string TextCodec::FromSingleBytes(std::string_view in, bool* replaced) const {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.resize(in.size() * 3);
  char* dst = out.data();
  for (const char c : in) {
    const Utf8Form& form = utf8Forms_[static_cast<unsigned char>(c)];
    if (form.size == 0) {
      for (int i = 0; i < 3; ++i) *dst++ = kReplacement[i];
      if (replaced) *replaced = true;
      continue;
    }
    for (std::uint8_t i = 0; i < form.size; ++i) *dst++ = form.bytes[i];
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
  return out;
}

TextCodec::~TextCodec() {
  if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
}

std::string TextCodec::FromTable(std::string_view in, bool*) const {
  std::string out;
  out.reserve(in.size() * 2);
  for (char c : in) AppendUtf8(out, (*table_)[static_cast<unsigned char>(c)]);
  return out;
}

std::string TextCodec::ToTable(std::string_view in) const {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t n = Utf8Length(in.data() + i, in.size() - i);
    const char32_t c = DecodeUtf8(in.data() + i, n);
    int byte = -1;
    for (int b = 0; b < 256 && byte < 0; ++b)
      if ((*table_)[static_cast<std::size_t>(b)] == c) byte = b;
    if (byte < 0)
      throw EConvertError(Format("Character \"%s\" cannot be written in code page %s",
                                 {std::string(in.substr(i, n)), name_}));
    out.push_back(static_cast<char>(byte));
    i += n;
  }
  return out;
}

std::string TextCodec::Convert(std::string_view in, bool* replaced) {
  if (replaced) *replaced = false;
  if (table_) return direction_ == Direction::ToUtf8 ? FromTable(in, replaced) : ToTable(in);
  if (singleBytes_) return FromSingleBytes(in, replaced);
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
      if (replaced) *replaced = true;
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
