// Encrypted tables: read without a password, changed without losing their protection, and
// damaged ones reported like plain ones.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ParadoxPxlib.h"
#include "ParadoxTestSupport.h"
#include "core/Exception.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/Cipher.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::paradox {
namespace {

using testing::EncryptTable;
using testing::ReadAll;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using Rows = std::vector<std::vector<Variant>>;

constexpr std::uint32_t kKey = 0x0A25E09Au;
constexpr int kRecords = 200;  // 17 blocks of 1 KB, the last one partly filled

std::string Memo(int i) {
  // In the record, in a shared blob block, or in a block of its own.
  const std::size_t length = i % 3 == 0 ? 5 : i % 3 == 1 ? 100 + i : 2500 + i;
  std::string s;
  while (s.size() < length) s += "opis " + std::to_string(i) + "; ";
  return s.substr(0, length);
}

std::vector<Variant> Row(int id, const std::string& memo) {
  return {Variant::FromInteger(id), Variant::FromString("ime " + std::to_string(id)),
          Variant::FromString(memo)};
}

void MakeTable(const std::filesystem::path& table) {
  CreateOptions options;
  options.blockSize = 1024;
  CreateTable(
      table,
      {{"Id", FieldKind::Long, 0}, {"Ime", FieldKind::Alpha, 60}, {"Opis", FieldKind::Memo, 8}}, 1,
      options);
  TableEditor editor(table);
  for (int i = 0; i < kRecords; ++i) editor.Append(Row(i * 10, Memo(i)));
  editor.Commit();
}

void Edit(const std::filesystem::path& table) {
  TableEditor editor(table);
  editor.Update(5, Row(50, Memo(1000)));
  editor.Update(150, Row(1500, "kratko"));
  editor.Delete(77);
  editor.Append(Row(15, Memo(1001)));
  editor.Append(Row(1235, Memo(1002)));
  editor.Append(Row(99999, Memo(1003)));
  editor.Commit();
}

// Whether pxlib reads the table's non-blob fields as expected; mismatches go to stderr.
bool PxlibAgrees(const std::filesystem::path& table, const Rows& expected) {
  const auto px = testing::ReadWithPxlib(table);
  if (!px.opened || px.recordCount != static_cast<int>(expected.size())) {
    std::fprintf(stderr, "pxlib: opened %d, %d records\n", px.opened, px.recordCount);
    return false;
  }
  bool same = true;
  for (std::size_t r = 0; r < expected.size(); ++r)
    for (std::size_t f = 0; f < 2; ++f)
      if (!(px.records[r][f] == expected[r][f])) {
        std::fprintf(stderr, "pxlib: record %zu field %zu: %s instead of %s\n", r, f,
                     px.records[r][f].ToString().c_str(), expected[r][f].ToString().c_str());
        same = false;
      }
  return same;
}

TEST(ParadoxEncrypted, ChangingAnEncryptedTableOfManyBlocksKeepsItEncrypted) {
  TempDir plainDir, encryptedDir, expectedDir;
  const auto plain = plainDir / "ZASCITA.DB";
  const auto encrypted = encryptedDir / "ZASCITA.DB";
  MakeTable(plain);
  MakeTable(encrypted);
  EncryptTable(encrypted, kKey);
  ASSERT_GT(ReadFileBytes(encrypted).size(), 16u * 1024);
  EXPECT_TRUE(ReadTableInfo(encrypted).encrypted);
  EXPECT_FALSE(ReadTableInfo(plain).encrypted);
  EXPECT_EQ(ReadAll(encrypted), ReadAll(plain));

  // The same changes to both.
  Edit(plain);
  Edit(encrypted);
  const Rows expected = ReadAll(plain);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kRecords + 2));
  EXPECT_EQ(ReadAll(encrypted), expected);
  EXPECT_TRUE(ReadTableInfo(encrypted).encrypted);

  // Byte for byte what scrambling the plain result gives: the header keeps the whole key,
  // every block is scrambled by its place and the blob file throughout; the index is plain.
  for (const char* name : {"ZASCITA.DB", "ZASCITA.MB", "ZASCITA.PX"})
    std::filesystem::copy_file(plainDir / name, expectedDir / name);
  EncryptTable(expectedDir / "ZASCITA.DB", kKey);
  for (const char* name : {"ZASCITA.DB", "ZASCITA.MB", "ZASCITA.PX"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadFileBytes(encryptedDir / name), ReadFileBytes(expectedDir / name));
  }
  EXPECT_NE(ReadFileBytes(encryptedDir / "ZASCITA.DB"), ReadFileBytes(plainDir / "ZASCITA.DB"));

  // Another program reads what was written. It runs in a child process with a time limit:
  // given blocks it cannot unscramble, it may follow their garbage for good.
  EXPECT_EXIT(
      {
        alarm(60);
        std::exit(PxlibAgrees(encrypted, expected) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ParadoxEncrypted, ChangingATableEncryptedByAnotherProgram) {
  const auto dir = testing::TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  TempDir work;
  const auto table = work / "TypSammlung_encrypted.DB";
  for (const char* name : {"TypSammlung_encrypted.DB", "TypSammlung_encrypted.MB"}) {
    std::filesystem::copy_file(dir / "rparadox" / name, work / name);
    std::filesystem::permissions(work / name, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  const auto keyOf = [](const std::filesystem::path& file) {
    const auto bytes = ReadFileBytes(file);
    return detail::HeaderKey(bytes.data(), bytes.size());
  };
  const std::uint32_t key = keyOf(table);
  ASSERT_EQ(key, 0x8848F16Eu);
  Rows expected = ReadAll(dir / "pxlib-testdata/TypSammlung.DB");
  ASSERT_EQ(expected.size(), 5u);
  {
    TableEditor editor(table);
    // Sorted by its key (Alpha, Numerisch) between "AAA Irgendein Text" and "Erste Zeile".
    std::vector<Variant> added = expected[1];
    added[0] = Variant::FromString("Ergänzung");
    added[9] = Variant::FromString(std::string(3000, 'm'));  // a blob block of its own
    editor.Append(added);
    expected.insert(expected.begin() + 1, added);
    std::vector<Variant> changed = expected[0];
    changed[9] = Variant::FromString("neue Memo, länger als ihr Anfang im Datensatz");
    editor.Update(0, changed);
    expected[0] = changed;
    editor.Commit();
  }
  // The whole key stays: its high half is what other programs check a password against.
  EXPECT_EQ(keyOf(table), key);
  EXPECT_TRUE(ReadTableInfo(table).encrypted);
  EXPECT_EQ(ReadAll(table), expected);
  const auto px = testing::ReadWithPxlib(table);
  ASSERT_TRUE(px.opened);
  EXPECT_EQ(px.recordCount, 6);
  EXPECT_EQ(px.records[1][0], Variant::FromString("Ergänzung"));

  // A 3.5 table keeps its key in the common header; rewritten as a 4.x table, the key moves
  // to the extended header.
  const auto old = work / "encrypted35.db";
  std::filesystem::copy_file(dir / "paradoxdriver/encrypt/encrypted35.db", old);
  std::filesystem::permissions(old, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  Rows oldRows = ReadAll(old);
  ASSERT_EQ(oldRows.size(), 2u);
  {
    TableEditor editor(old);
    editor.Append({Variant::FromFloat(3), Variant::FromString("Test 3")});
    editor.Commit();
  }
  oldRows.push_back({Variant::FromFloat(3), Variant::FromString("Test 3")});
  EXPECT_EQ(keyOf(old), 0x0A25E09Au);
  EXPECT_EQ(ReadTableInfo(old).fileVersion, 9);
  EXPECT_EQ(ReadAll(old), oldRows);
  const auto pxOld = testing::ReadWithPxlib(old);
  ASSERT_TRUE(pxOld.opened);
  EXPECT_EQ(pxOld.records, oldRows);
}

struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>& db, std::vector<std::uint8_t>& mb)> apply;
  const char* fault;  // part of the message; nullptr: every record reads
};

TEST(ParadoxEncrypted, DamagedEncryptedTablesGiveClearErrorsOrWhatIsSound) {
  TempDir dir;
  const auto sound = dir / "ZASCITA.DB";
  MakeTable(sound);
  EncryptTable(sound, kKey);
  const auto db = ReadFileBytes(sound);
  const auto mb = ReadFileBytes(dir / "ZASCITA.MB");
  const std::size_t header = detail::GetU16(db.data() + 2);
  const std::size_t lastBlock = header + 16 * 1024;
  ASSERT_EQ(db.size(), lastBlock + 1024);
  // The last block holds 8 records of 82 bytes after its 6-byte header: units 0 to 2.
  const std::size_t lastRecordEnd = lastBlock + 6 + 8 * 82;
  ASSERT_EQ(lastRecordEnd / detail::kCipherUnit, (lastBlock + 512) / detail::kCipherUnit);

  const std::vector<Damage> cases = {
      {"cut after the units that hold records",
       [&](auto& d, auto&) { d.resize(lastBlock + 3 * detail::kCipherUnit); }, nullptr},
      {"cut inside a unit that holds records", [&](auto& d, auto&) { d.resize(lastRecordEnd); },
       "truncated"},
      {"cut inside the first unit of a block", [&](auto& d, auto&) { d.resize(lastBlock + 100); },
       "truncated"},
      {"key changed in the header", [](auto& d, auto&) { d[0x5C] ^= 0x01; }, "ZASCITA.DB"},
      {"blob file cut inside a unit", [](auto&, auto& m) { m.resize(4096 + 100); }, "ZASCITA.MB"},
      {"blob file shorter than one unit", [](auto&, auto& m) { m.resize(100); }, "ZASCITA.MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir broken;
    const auto table = broken / "ZASCITA.DB";
    auto d = db;
    auto m = mb;
    c.apply(d, m);
    WriteFileBytes(table, d);
    WriteFileBytes(broken / "ZASCITA.MB", m);
    try {
      const auto rows = ReadAll(table);
      EXPECT_EQ(c.fault, nullptr) << "read without error";
      EXPECT_EQ(rows.size(), static_cast<std::size_t>(kRecords));
      EXPECT_EQ(rows.back()[2], Variant::FromString(Memo(kRecords - 1)));
    } catch (const EDatabaseError& e) {
      ASSERT_NE(c.fault, nullptr) << e.Message();
      EXPECT_NE(e.Message().find(c.fault), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace selvane::paradox
