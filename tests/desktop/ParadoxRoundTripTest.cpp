// Tables of every field type written and read back, by us and by pxlib.

#include <gtest/gtest.h>

#include <algorithm>

#include "ParadoxPxlib.h"
#include "ParadoxTestSupport.h"
#include "core/DateTime.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::paradox {
namespace {

using testing::ReadAll;
using testing::TempDir;

Bytes Pattern(std::size_t n, int seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
  return b;
}

Variant Stamp(int y, int mo, int d, int h, int mi, int s, int ms) {
  return Variant::FromDateTime(CombineDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s, ms)));
}

// Dates and times compare by their calendar reading; the rest exactly.
void ExpectSameValue(FieldKind kind, const Variant& expected, const Variant& actual,
                     const std::string& where) {
  if (!expected.IsNull() && !actual.IsNull() &&
      (kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::Timestamp)) {
    EXPECT_EQ(DateToText(actual.ToDateTime()) + " " + TimeToText(actual.ToDateTime()),
              DateToText(expected.ToDateTime()) + " " + TimeToText(expected.ToDateTime()))
        << where;
    return;
  }
  EXPECT_EQ(actual, expected) << where << ": got " << actual.ToString();
}

std::vector<FieldDef> AllTypes() {
  return {{"Id", FieldKind::Long, 0},
          {"Naziv", FieldKind::Alpha, 20},
          {"Kratko", FieldKind::Short, 0},
          {"Znesek", FieldKind::Currency, 0},
          {"Stevilo", FieldKind::Number, 0},
          {"Da", FieldKind::Logical, 0},
          {"Datum", FieldKind::Date, 0},
          {"Ura", FieldKind::Time, 0},
          {"Trenutek", FieldKind::Timestamp, 0},
          {"Stevec", FieldKind::AutoInc, 0},
          {"Decimalno", FieldKind::BCD, 4},
          {"Bajti", FieldKind::Bytes, 8},
          {"Opomba", FieldKind::Memo, 10},
          {"Oblika", FieldKind::FmtMemo, 5},
          {"Podatki", FieldKind::Blob, 0},
          {"Objekt", FieldKind::Ole, 0},
          {"Slika", FieldKind::Graphic, 16}};
}

std::vector<std::vector<Variant>> AllTypeRows() {
  const std::string slovene = "\xC4\x8C\x65\x73\x6E\x6F \xC5\xA1\xC5\xBE \xC4\x90";  // Česno šž Đ
  std::string longMemo;
  for (int i = 0; i < 300; ++i) longMemo += "vrstica " + std::to_string(i) + " \xC4\x8D\n";
  return {
      // Typical values; blobs in the record, in a shared block and in blocks of their own.
      {Variant::FromInteger(3), Variant::FromString(slovene), Variant::FromInteger(-32767),
       Variant::FromFloat(1234.5678), Variant::FromFloat(3.141592653589793),
       Variant::FromBoolean(true), Variant::FromDateTime(EncodeDate(2024, 2, 29)),
       Variant::FromDateTime(EncodeTime(23, 59, 59, 999)), Stamp(2024, 2, 29, 12, 34, 56, 789),
       Variant::FromInteger(7), Variant::FromString("-12345.6789"),
       Variant::FromBytes(Pattern(8, 1)), Variant::FromString("kratko"),
       Variant::FromBytes(Pattern(300, 2)), Variant::FromBytes(Pattern(5000, 3)),
       Variant::FromBytes(Pattern(100, 4)), Variant::FromBytes(Pattern(3000, 5))},
      // Blank everywhere but the key and the autoincrement.
      {Variant::FromInteger(1), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
       Variant(), Variant(), Variant::FromInteger(1), Variant(), Variant(), Variant(), Variant(),
       Variant(), Variant(), Variant()},
      // Limits: extreme numbers, the first valid date, a long memo, blobs at the 2 KB border.
      {Variant::FromInteger(2), Variant::FromString(std::string(20, 'x')),
       Variant::FromInteger(32767), Variant::FromFloat(-1e300), Variant::FromFloat(5e-324),
       Variant::FromBoolean(false), Variant::FromDateTime(EncodeDate(100, 1, 1)),
       Variant::FromDateTime(EncodeTime(0, 0, 0, 1)), Stamp(1899, 12, 30, 0, 0, 0, 0),
       Variant::FromInteger(2147483647), Variant::FromString("0.0001"),
       Variant::FromBytes(Bytes(8, 0xFF)), Variant::FromString(longMemo),
       Variant::FromBytes(Pattern(2048, 6)), Variant::FromBytes(Pattern(2049, 7)),
       Variant::FromBytes(Pattern(1, 8)), Variant::FromBytes(Pattern(16, 9))},
  };
}

struct RoundTripCase {
  const char* name;
  int fileVersion;
  int blockSize;
  int keyFields;
  std::uint32_t encryptionKey = 0;  // the empty table is encrypted with it before filling
};

bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class ParadoxRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ParadoxRoundTrip, EveryFieldTypeReadsBackEqualByUsAndByPxlib) {
  const RoundTripCase& c = GetParam();
  TempDir dir;
  const auto table = dir / "VSI_TIPI.DB";
  CreateOptions options;
  options.fileVersion = c.fileVersion;
  options.blockSize = c.blockSize;
  const auto fields = AllTypes();
  CreateTable(table, fields, c.keyFields, options);
  if (c.encryptionKey) testing::EncryptTable(table, c.encryptionKey);
  const auto rows = AllTypeRows();
  {
    TableEditor editor(table);
    for (const auto& r : rows) editor.Append(r);
    editor.Commit();
  }
  const auto info = ReadTableInfo(table);
  EXPECT_EQ(info.codePage, 1250);
  EXPECT_EQ(info.fileVersion, c.fileVersion);
  EXPECT_EQ(info.keyFieldCount, c.keyFields);
  EXPECT_EQ(info.encrypted, c.encryptionKey != 0);
  // Text that went in is readable in the files of a plain table only.
  EXPECT_EQ(Contains(testing::ReadFileBytes(table), std::string(20, 'x')), !c.encryptionKey);
  EXPECT_EQ(Contains(testing::ReadFileBytes(dir / "VSI_TIPI.MB"), "vrstica 299"), !c.encryptionKey);
  const auto back = ReadAll(table);
  ASSERT_EQ(back.size(), rows.size());
  // A keyed table holds its records in key order (Id 1, 2, 3); an unkeyed one as appended.
  const std::vector<std::size_t> order =
      c.keyFields ? std::vector<std::size_t>{1, 2, 0} : std::vector<std::size_t>{0, 1, 2};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t f = 0; f < fields.size(); ++f)
      ExpectSameValue(fields[f].kind, rows[order[r]][f], back[r][f],
                      "record " + std::to_string(r) + " field " + fields[f].name);

  const auto px = testing::ReadWithPxlib(table);
  ASSERT_TRUE(px.opened);
  ASSERT_EQ(px.recordCount, static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (IsBlobKind(fields[f].kind)) continue;
      ExpectSameValue(fields[f].kind, back[r][f], px.records[r][f],
                      "pxlib record " + std::to_string(r) + " field " + fields[f].name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ParadoxRoundTrip,
    ::testing::Values(RoundTripCase{"v7_unkeyed", 12, 4096, 0},
                      RoundTripCase{"v7_keyed", 12, 2048, 1},
                      RoundTripCase{"v5_keyed_small_blocks", 11, 1024, 1},
                      RoundTripCase{"v7_large_blocks", 12, 16384, 1},
                      RoundTripCase{"v7_encrypted", 12, 2048, 1, 0x8848F16Eu},
                      RoundTripCase{"v5_encrypted_key_bytes_ff", 11, 1024, 0, 0x0001FFFFu}),
    [](const ::testing::TestParamInfo<RoundTripCase>& p) { return p.param.name; });

TEST(ParadoxRoundTripManyRecords, KeyedTableAcrossManyBlocksKeepsOrderAndIndex) {
  TempDir dir;
  const auto table = dir / "VELIKA.DB";
  CreateTable(table, {{"Kljuc", FieldKind::Long, 0}, {"Ime", FieldKind::Alpha, 40}}, 1);
  const int n = 30000;
  {
    TableEditor editor(table);
    // Appended in an order far from the key's.
    for (int i = 0; i < n; ++i) {
      const int key = (i * 7919) % n - n / 2;
      editor.Append({Variant::FromInteger(key), Variant::FromString("ime " + std::to_string(key))});
    }
    editor.Commit();
  }
  TableReader reader(table);
  std::vector<Variant> v;
  std::int64_t previous = -n;
  int count = 0;
  while (reader.Next(v)) {
    EXPECT_GT(v[0].ToInt64(), previous);
    previous = v[0].ToInt64();
    ++count;
  }
  EXPECT_EQ(count, n);
  // The primary index covers every data block, in a tree of more than one level.
  const auto pxBytes = testing::ReadFileBytes(dir / "VELIKA.PX");
  ASSERT_GT(pxBytes.size(), 2048u);
  EXPECT_EQ(pxBytes[4], 1);     // primary index file
  EXPECT_GE(pxBytes[0x20], 2);  // levels
  const auto px = testing::ReadWithPxlib(table);
  ASSERT_TRUE(px.opened);
  EXPECT_EQ(px.recordCount, n);
  EXPECT_EQ(px.records.front()[0], Variant::FromInteger(-n / 2));
  EXPECT_EQ(px.records.back()[1], Variant::FromString("ime " + std::to_string(n / 2 - 1)));
}

}  // namespace
}  // namespace selvane::paradox
