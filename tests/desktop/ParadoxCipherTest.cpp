// The scrambling of encrypted tables: its constant tables, the unit transform both ways, the
// key in the header, and agreement with files that another program encrypted.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>

#include "ParadoxTestSupport.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/Cipher.h"

namespace selvane::paradox::detail {
namespace {

using testing::ReadFileBytes;
using testing::TestTablesDir;
using Unit = std::array<std::uint8_t, kCipherUnit>;

// The CRC-32 of zlib and PNG, bit by bit.
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::istringstream in(text);
  unsigned v;
  while (in >> std::hex >> v) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

std::vector<std::uint8_t> Head(const std::uint8_t* p, std::size_t n = 16) {
  return std::vector<std::uint8_t>(p, p + n);
}

TEST(ParadoxCipher, ConstantTablesAreTranscribedExactly) {
  struct Case {
    int table;
    std::uint32_t crc;
    int sum;
    bool permutation;
  };
  for (const Case& c : {Case{0, 0x311C2CE1u, 31995, false}, Case{1, 0xBA8FEEFAu, 32640, true},
                        Case{2, 0x67F57ABDu, 32640, true}}) {
    SCOPED_TRACE(c.table);
    const auto& t = CipherTable(c.table);
    EXPECT_EQ(Crc32(t.data(), t.size()), c.crc);
    int sum = 0;
    for (auto b : t) sum += b;
    EXPECT_EQ(sum, c.sum);
    EXPECT_EQ(std::set<std::uint8_t>(t.begin(), t.end()).size() == 256, c.permutation);
  }
}

TEST(ParadoxCipher, UnscramblingAZeroUnitGivesTheKnownBytes) {
  struct Case {
    UnitCipher cipher;
    const char* first16;
  };
  const std::vector<Case> cases = {
      {UnitCipher(0x6E, 0xF1, 0x00, 0x01), "46 25 28 E3 4B 04 16 19 8D DE 53 32 EF 10 26 7B"},
      // The second block of the same table.
      {UnitCipher(0x6E, 0xF1, 0x00, 0x02), "17 5A 18 4D 95 7C A8 8D CE 2B 43 86 11 0F BF A7"},
      // Blob file parameters of key bytes 0xFF 0xFF: the derived ones wrap round to 0.
      {UnitCipher(0xFF, 0xFF, 0x00, 0x00), "64 0A D3 A8 34 29 E5 EC A6 4C A6 66 37 3E 8B FC"},
      {BlobFileCipher(0x1234FFFFu), "64 0A D3 A8 34 29 E5 EC A6 4C A6 66 37 3E 8B FC"},
  };
  const Unit zero{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first16);
    Unit plain;
    c.cipher.Decrypt(zero.data(), plain.data());
    EXPECT_EQ(Head(plain.data()), Hex(c.first16));
  }
  // A data block's first unit by the block's place in the file; only its low byte counts.
  struct BlockCase {
    std::uint32_t block;
    const char* first16;
  };
  for (const BlockCase& c : {BlockCase{1, cases[0].first16}, BlockCase{2, cases[1].first16},
                             BlockCase{258, cases[1].first16}}) {
    SCOPED_TRACE(c.block);
    std::vector<std::uint8_t> block(1024, 0);
    DecryptDataBlock(0x8848F16Eu, c.block, block.data(), block.size());
    EXPECT_EQ(Head(block.data()), Hex(c.first16));
  }
}

TEST(ParadoxCipher, ScramblingAndUnscramblingUndoEachOther) {
  Unit data;
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (const UnitCipher& cipher :
       {UnitCipher(0, 0, 0, 0), UnitCipher(0x6E, 0xF1, 7, 1), UnitCipher(0xFF, 0xFF, 0xFF, 0xFF),
        BlobFileCipher(0x0A25E09Au)}) {
    Unit scrambled, back;
    cipher.Encrypt(data.data(), scrambled.data());
    EXPECT_NE(scrambled, data);
    cipher.Decrypt(scrambled.data(), back.data());
    EXPECT_EQ(back, data);
    cipher.Decrypt(data.data(), scrambled.data());
    cipher.Encrypt(scrambled.data(), back.data());
    EXPECT_EQ(back, data);
  }
  // In a data block each unit takes its own parameters: equal units scramble differently,
  // and so does the same block at another place in the file.
  std::vector<std::uint8_t> block(1024, 0x20);
  EncryptDataBlock(0x8848F16Eu, 3, block.data(), block.size());
  EXPECT_NE(Head(block.data()), Head(block.data() + 256));
  std::vector<std::uint8_t> elsewhere(1024, 0x20);
  EncryptDataBlock(0x8848F16Eu, 4, elsewhere.data(), elsewhere.size());
  EXPECT_NE(Head(block.data()), Head(elsewhere.data()));
  DecryptDataBlock(0x8848F16Eu, 3, block.data(), block.size());
  EXPECT_EQ(block, std::vector<std::uint8_t>(1024, 0x20));
}

TEST(ParadoxCipher, KeyIsFoundWhereTheFileVersionKeepsIt) {
  struct Case {
    const char* name;
    int version;
    std::uint32_t common;    // at 0x25
    std::uint32_t extended;  // at 0x5C
    std::uint32_t key;
  };
  const std::vector<Case> cases = {
      {"4.x and later: marker, key in the extended header", 11, 0xFF00FF00u, 0x0A25E09Au,
       0x0A25E09Au},
      {"4.x and later, not encrypted", 12, 0xFF00FF00u, 0, 0},
      {"4.x written with the key in both places", 9, 0x8848F16Eu, 0x8848F16Eu, 0x8848F16Eu},
      {"3.x: the key in the common header, other data after it", 4, 0x0A25E09Au, 0x6BDFC552u,
       0x0A25E09Au},
      {"3.x has no extended header even after the marker", 4, 0xFF00FF00u, 0x12345678u,
       0xFF00FF00u},
      {"3.x, not encrypted", 3, 0, 0x12345678u, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> header(0x78, 0);
    header[0x39] = static_cast<std::uint8_t>(c.version);
    PutU32(header.data() + 0x25, c.common);
    PutU32(header.data() + 0x5C, c.extended);
    EXPECT_EQ(HeaderKey(header.data(), header.size()), c.key);
  }
  // Written keys are found again, in either kind of header.
  for (int version : {4, 9, 12}) {
    std::vector<std::uint8_t> header(0x78, 0);
    header[0x39] = static_cast<std::uint8_t>(version);
    PutHeaderKey(header.data(), version, 0x8848F16Eu);
    EXPECT_EQ(HeaderKey(header.data(), header.size()), 0x8848F16Eu) << version;
  }
}

// Files protected by other programs: their plain twins, or what they are known to hold.
TEST(ParadoxCipher, AgreesWithFilesEncryptedByAnotherProgram) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  const auto encryptedDb = ReadFileBytes(dir / "rparadox/TypSammlung_encrypted.DB");
  const auto plainDb = ReadFileBytes(dir / "pxlib-testdata/TypSammlung.DB");
  ASSERT_EQ(encryptedDb.size(), 4096u);
  ASSERT_EQ(plainDb.size(), 4096u);
  const std::uint32_t key = HeaderKey(encryptedDb.data(), encryptedDb.size());
  EXPECT_EQ(key, 0x8848F16Eu);
  EXPECT_EQ(HeaderKey(plainDb.data(), plainDb.size()), 0u);
  // The one data block, both ways.
  std::vector<std::uint8_t> block(encryptedDb.begin() + 0x800, encryptedDb.end());
  DecryptDataBlock(key, 1, block.data(), block.size());
  EXPECT_EQ(block, std::vector<std::uint8_t>(plainDb.begin() + 0x800, plainDb.end()));
  EncryptDataBlock(key, 1, block.data(), block.size());
  EXPECT_EQ(block, std::vector<std::uint8_t>(encryptedDb.begin() + 0x800, encryptedDb.end()));

  // Blob files, header block included, both ways.
  struct BlobCase {
    const char* encrypted;
    const char* plain;
  };
  for (const BlobCase& c :
       {BlobCase{"rparadox/TypSammlung_encrypted.MB", "pxlib-testdata/TypSammlung.MB"},
        BlobCase{"rparadox/empty_encrypted.mb", "rparadox/empty.mb"}}) {
    SCOPED_TRACE(c.encrypted);
    const auto encrypted = ReadFileBytes(dir / c.encrypted);
    const auto plain = ReadFileBytes(dir / c.plain);
    ASSERT_EQ(encrypted.size(), plain.size());
    ASSERT_EQ(encrypted.size() % kCipherUnit, 0u);
    std::vector<std::uint8_t> decrypted(encrypted.size()), encryptedAgain(encrypted.size());
    const UnitCipher cipher = BlobFileCipher(key);
    for (std::size_t at = 0; at < encrypted.size(); at += kCipherUnit) {
      cipher.Decrypt(encrypted.data() + at, decrypted.data() + at);
      cipher.Encrypt(plain.data() + at, encryptedAgain.data() + at);
    }
    EXPECT_EQ(decrypted, plain);
    EXPECT_EQ(encryptedAgain, encrypted);
  }

  // A 5.x table whose key sits in the extended header: the start of its only block.
  const auto five = ReadFileBytes(dir / "paradoxdriver/encrypt/encrypted.db");
  ASSERT_GE(five.size(), 0x800 + kCipherUnit);
  EXPECT_EQ(HeaderKey(five.data(), five.size()), 0x0A25E09Au);
  std::vector<std::uint8_t> unit(five.begin() + 0x800, five.begin() + 0x800 + kCipherUnit);
  DecryptDataBlock(0x0A25E09Au, 1, unit.data(), unit.size());
  EXPECT_EQ(Head(unit.data()), Hex("00 00 00 00 66 00 80 00 00 01 56 61 6C 75 65 20"));
}

}  // namespace
}  // namespace selvane::paradox::detail
