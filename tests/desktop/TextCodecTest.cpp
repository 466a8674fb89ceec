// Text of a code page read through the table of single bytes gives what iconv gives for the
// same bytes, every byte of every code page Paradox tables name, and a byte the code page has
// no character for is still replaced and reported; code pages of longer characters still go
// through iconv.

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "desktop/paradox/TextCodec.h"

namespace selvane::paradox {
namespace {

// iconv's own answer for one string, byte by byte where it fails (as the codec promises).
std::string ByIconv(const std::string& name, const std::string& in, bool& replaced) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  std::string out;
  replaced = false;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char buffer[16];
    char* src = const_cast<char*>(in.data() + i);
    std::size_t left = 1;
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) {
      out += "\xEF\xBF\xBD";
      replaced = true;
    } else {
      out.append(buffer, sizeof buffer - room);
    }
  }
  iconv_close(cd);
  return out;
}

TEST(TextCodecTest, EveryByteOfASingleByteCodePageReadsAsIconvReadsIt) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  for (const char* name : {"CP1250", "CP1252", "CP437", "CP850", "CP852", "CP866", "CP1251",
                           "CP1253", "CP1257", "CP874"}) {
    detail::TextCodec codec(name, detail::TextCodec::Direction::ToUtf8);
    bool expectedReplaced = false;
    const std::string expected = ByIconv(name, everyByte, expectedReplaced);
    bool replaced = false;
    EXPECT_EQ(codec.Convert(everyByte, &replaced), expected) << name;
    EXPECT_EQ(replaced, expectedReplaced) << name;
    EXPECT_FALSE((codec.Convert("abc", &replaced), replaced)) << name;
  }
  // Windows-1250 has no character for 0x81 (and 0x83, 0x88, ...).
  detail::TextCodec slovene("CP1250", detail::TextCodec::Direction::ToUtf8);
  bool replaced = false;
  EXPECT_EQ(slovene.Convert("\x8A\x9A\xC8\xE8\x8E\x9E\x81", &replaced), "ŠšČčŽž\xEF\xBF\xBD");
  EXPECT_TRUE(replaced);
}

TEST(TextCodecTest, CodePagesOfLongerCharactersStillReadWhole) {
  // Shift-JIS: two bytes for one kanji; UTF-8 as it is.
  detail::TextCodec japanese("CP932", detail::TextCodec::Direction::ToUtf8);
  EXPECT_EQ(japanese.Convert("\x93\xFA\x96\x7B"), "日本");
  detail::TextCodec utf8("UTF-8", detail::TextCodec::Direction::ToUtf8);
  EXPECT_EQ(utf8.Convert("čšž"), "čšž");
}

}  // namespace
}  // namespace selvane::paradox
