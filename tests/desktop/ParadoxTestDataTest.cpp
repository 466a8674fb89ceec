// Reading the shared collection of Paradox tables written by other programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ParadoxPxlib.h"
#include "ParadoxTestSupport.h"
#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/TextCodec.h"

namespace selvane::paradox {
namespace {

using testing::ReadAll;
using testing::TestTablesDir;

struct ListedTable {
  std::string path;
  std::int64_t records = 0;
  std::string types;
  std::string notes;
};

std::vector<ListedTable> ListedTables(const std::filesystem::path& dir) {
  std::ifstream in(dir / "tables.tsv");
  std::vector<ListedTable> out;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    const auto cols = Split(line, '\t');
    if (cols.size() < 17) continue;
    out.push_back({cols[0], *ParseInt64(cols[4]), cols[7], cols[16]});
  }
  return out;
}

bool Encrypted(const ListedTable& t) { return t.notes.find("encrypted") != std::string::npos; }
bool BlobFileMissing(const ListedTable& t) {
  return t.notes.find(".MB file missing") != std::string::npos;
}

std::string TypeLetters(const TableInfo& info) {
  std::string s;
  for (const auto& f : info.fields) s += FieldKindLetter(f.kind);
  return s;
}

TEST(ParadoxTestData, EveryListedTableReadsWithItsRecordCountOrAClearError) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  const auto tables = ListedTables(dir);
  ASSERT_GT(tables.size(), 80u);
  for (const auto& t : tables) {
    SCOPED_TRACE(t.path);
    const auto file = dir / t.path;
    EXPECT_EQ(TypeLetters(ReadTableInfo(file)), t.types);
    EXPECT_EQ(ReadTableInfo(file).encrypted, Encrypted(t));
    if (BlobFileMissing(t)) {
      try {
        ReadAll(file);
        ADD_FAILURE() << "table read although its blob file is missing";
      } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("MEMBRE.MB"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("missing"), std::string::npos) << e.Message();
      }
      ReadOptions noBlobs;
      noBlobs.readBlobs = false;
      EXPECT_EQ(static_cast<std::int64_t>(ReadAll(file, noBlobs).size()), t.records);
      continue;
    }
    EXPECT_EQ(static_cast<std::int64_t>(ReadAll(file).size()), t.records);
  }
}

// pxlib decodes a blank BCD field (only its scale byte set) as a negative number of '?'
// digits; the reader's null is right there.
bool PxlibBlankForm(const Variant& px) {
  return px.VarType() == Variant::Type::String && px.ToString().rfind("-?", 0) == 0;
}

TEST(ParadoxTestData, NonBlobValuesAgreeWithPxlib) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  int tablesCompared = 0;
  int encryptedCompared = 0;
  for (const auto& t : ListedTables(dir)) {
    SCOPED_TRACE(t.path);
    const auto file = dir / t.path;
    const auto px = testing::ReadWithPxlib(file);
    if (!px.opened) continue;
    ReadOptions options;
    options.readBlobs = false;
    const auto ours = ReadAll(file, options);
    ASSERT_EQ(static_cast<int>(ours.size()), px.recordCount);
    const auto info = ReadTableInfo(file);
    // HP Roman-8 has no code page number in the header; pxlib cannot convert it.
    if (info.sortOrder.rfind("BLROM8", 0) == 0) continue;
    ++tablesCompared;
    if (Encrypted(t)) ++encryptedCompared;
    detail::TextCodec dos437("CP437", detail::TextCodec::Direction::ToUtf8);
    for (std::size_t r = 0; r < ours.size(); ++r) {
      for (std::size_t f = 0; f < info.fields.size(); ++f) {
        if (IsBlobKind(info.fields[f].kind)) continue;
        const Variant& a = ours[r][f];
        const Variant& b = px.records[r][f];
        if (a.IsNull() && PxlibBlankForm(b)) continue;
        if (info.fields[f].kind == FieldKind::Alpha && !a.IsNull() && info.codePage == 0) {
          // Without a code page in the header pxlib hands out the stored bytes; the reader
          // takes them as code page 437.
          EXPECT_EQ(a.ToString(), dos437.Convert(b.ToString())) << "record " << r << " field " << f;
          continue;
        }
        EXPECT_EQ(a, b) << "record " << r << " field " << info.fields[f].name << ": ours "
                        << a.ToString() << ", pxlib " << b.ToString();
      }
    }
  }
  EXPECT_GT(tablesCompared, 70);
  EXPECT_EQ(encryptedCompared, 6);
}

struct SpotCheck {
  const char* table;
  std::size_t record;
  std::size_t field;
  Variant expected;
  int codePage = 0;
};

TEST(ParadoxTestData, KnownValues) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  auto date = [](int y, int m, int d) { return Variant::FromDateTime(EncodeDate(y, m, d)); };
  auto stamp = [](int y, int m, int d, int h, int mi, int s) {
    return Variant::FromDateTime(CombineDateTime(EncodeDate(y, m, d), EncodeTime(h, mi, s, 0)));
  };
  auto time = [](int h, int m, int s) { return Variant::FromDateTime(EncodeTime(h, m, s, 0)); };
  auto text = [](const char* s) { return Variant::FromString(s); };
  const std::vector<SpotCheck> checks = {
      {"pxlib-testdata/TypSammlung.DB", 0, 0, text("AAA Irgendein Text")},
      {"pxlib-testdata/TypSammlung.DB", 0, 1, Variant::FromFloat(40)},
      {"pxlib-testdata/TypSammlung.DB", 0, 6, date(1970, 1, 1)},
      {"pxlib-testdata/TypSammlung.DB", 0, 8, stamp(1970, 1, 1, 11, 0, 0)},
      {"pxlib-testdata/TypSammlung.DB", 0, 11, Variant::FromInteger(1)},
      {"pxlib-testdata/TypSammlung.DB", 1, 5, Variant::Null()},  // blank BCD
      {"pxlib-testdata/TypSammlung.DB", 2, 0, text("F\xC3\xBCnfter Datensatz")},
      {"pxlib-testdata/TypSammlung.DB", 2, 2, Variant::FromFloat(13.002)},
      {"pxlib-testdata/TypSammlung.DB", 2, 5, text("13.123457")},
      {"pxlib-testdata/TypSammlung.DB", 2, 7, time(1, 10, 12)},
      {"pxlib-testdata/TypSammlung.DB", 4, 1, Variant::FromFloat(-40)},
      {"pxlib-testdata/TypSammlung.DB", 4, 3, Variant::FromInteger(-40)},
      {"pxlib-testdata/TypSammlung.DB", 4, 10, Variant::FromBoolean(true)},
      {"paradoxdriver/fields/bcd.db", 0, 0, text("1.23")},
      {"paradoxdriver/fields/bcd.db", 1, 0, text("-1.23")},
      {"paradoxdriver/fields/bcd.db", 1, 1, text("-1")},
      {"paradoxdriver/fields/bcd.db", 2, 1, Variant::Null()},
      {"paradoxdriver/fields/date7.db", 0, 0, date(2018, 1, 1)},
      {"paradoxdriver/fields/date7.db", 0, 1, time(10, 0, 0)},
      {"paradoxdriver/fields/date7.db", 3, 0, Variant::Null()},
      {"paradoxdriver/fields/timestamp.db", 1, 0, stamp(2020, 2, 1, 1, 0, 1)},
      {"paradoxdriver/fields/logical.db", 1, 0, Variant::FromBoolean(false)},
      {"paradoxdriver/fields/long.db", 0, 0, Variant::FromInteger(1)},
      {"paradoxdriver/db/GENERAL.DB", 2, 0, Variant::FromInteger(333333333)},
      {"paradoxdriver/areas/ZIPCODES.DB", 43184, 0, text("99950")},
      {"paradoxdriver/areas/ZIPCODES.DB", 43184, 2, text("Ketchikan")},
      {"rparadox/of_cp866.db", 0, 3,
       text("\xD0\x90\xD0\x9F-\xD0\xA2 \xD0\xA3\xD0\x97\xD0\xA2-\xD0\x9F\xD0\x95\xD0\xA0\xD0\x95"
            "\xD0\x9D\xD0\x9E\xD0\xA1\xD0\x9D\xD0\x9E\xD0\x99")},  // АП-Т УЗТ-ПЕРЕНОСНОЙ
      {"rparadox/of.db", 0, 3,
       text("\xD0\x90\xD0\x9F-\xD0\xA2 \xD0\xA3\xD0\x97\xD0\xA2-\xD0\x9F\xD0\x95\xD0\xA0\xD0\x95"
            "\xD0\x9D\xD0\x9E\xD0\xA1\xD0\x9D\xD0\x9E\xD0\x99"),
       866},
      {"pyparadox/test.db", 1, 2, text("\xD0\x9E\xD1\x84\xD0\xB8\xD1\x81"), 1251},  // Офис
      {"paradoxdriver/fields/memo.db", 1, 1, text("01234567890\n")},
      {"paradoxdriver/encrypt/encrypted.db", 3, 0, Variant::FromInteger(4)},
      {"paradoxdriver/encrypt/encrypted.db", 3, 1, text("Last one")},
      {"paradoxdriver/encrypt/encrypted35.db", 1, 1, text("Test2")},
      {"rparadox/country_encrypted.db", 0, 1, text("Buenos Aires")},
      {"rparadox/country_encrypted.db", 17, 0, text("Venezuela")},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(std::string(c.table) + " record " + std::to_string(c.record) + " field " +
                 std::to_string(c.field));
    ReadOptions options;
    if (c.codePage) options.codePage = c.codePage;
    const auto rows = ReadAll(dir / c.table, options);
    ASSERT_LT(c.record, rows.size());
    EXPECT_EQ(rows[c.record][c.field], c.expected) << rows[c.record][c.field].ToString();
  }
}

TEST(ParadoxTestData, BlobValuesFromRecordAndBlobFile) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  // A memo longer than its leader: the record holds the start, the .MB the whole.
  const auto memo = ReadAll(dir / "paradoxdriver/fields/memo.db");
  const std::string text = memo[0][1].ToString();
  EXPECT_EQ(text.size(), 555u);
  EXPECT_EQ(text.substr(0, 20), "01234567890012345678");
  // Graphic blobs in blocks of their own keep their 8-byte stored header before the bitmap.
  const auto graphic = ReadAll(dir / "paradoxdriver/fields/graphic.db");
  const Bytes picture = graphic[0][1].ToBytes();
  ASSERT_EQ(picture.size(), 20086u);
  EXPECT_EQ(picture[8], 'B');
  EXPECT_EQ(picture[9], 'M');
  EXPECT_EQ(graphic[2][1].ToBytes().size(), 2074686u);
  // Memo text in a code page other than the header's.
  ReadOptions cp1251;
  cp1251.codePage = 1251;
  const auto note = ReadAll(dir / "paradoxdriver/db/NOTE1251.DB", cp1251);
  EXPECT_EQ(
      note[1][1].ToString().substr(0, 22),
      "\xD0\xA3\xD0\xB4\xD0\xB8\xD0\xB2\xD0\xB8\xD1\x82\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xBE");
  // A formatted memo is a binary structure and comes back as its stored bytes, the text
  // "123" inside.
  const auto fields = ReadAll(dir / "paradoxdriver/db/fields.db");
  ASSERT_EQ(fields.size(), 1u);
  const Bytes fmt = fields[0][0].ToBytes();
  ASSERT_EQ(fmt.size(), 169u);
  EXPECT_NE(std::string(fmt.begin(), fmt.end()).find("123"), std::string::npos);
  EXPECT_EQ(fields[0][1].VarType(), Variant::Type::Bytes);
}

TEST(ParadoxTestData, EncryptedTablesReadWithoutAPassword) {
  const auto dir = TestTablesDir();
  if (dir.empty()) GTEST_SKIP() << "shared Paradox test tables are not on this machine";
  // The same table and blob file, plain and encrypted: every value alike, blobs included.
  struct Twins {
    const char* encrypted;
    const char* plain;
  };
  for (const Twins& t :
       {Twins{"rparadox/TypSammlung_encrypted.DB", "pxlib-testdata/TypSammlung.DB"},
        Twins{"rparadox/empty_encrypted.db", "rparadox/empty.db"}}) {
    SCOPED_TRACE(t.encrypted);
    const auto info = ReadTableInfo(dir / t.encrypted);
    EXPECT_TRUE(info.encrypted);
    EXPECT_EQ(info.recordCount, ReadTableInfo(dir / t.plain).recordCount);
    EXPECT_EQ(ReadAll(dir / t.encrypted), ReadAll(dir / t.plain));
  }
  // The memo of record 3 lies in the blob file; a slip there would not show in the record.
  const auto typen = ReadAll(dir / "rparadox/TypSammlung_encrypted.DB");
  ASSERT_EQ(typen.size(), 5u);
  EXPECT_EQ(typen[2][9], Variant::FromString("Dies ist eine Memo im 'F\xC3\xBCnften Datensat'"));

  // Long memos in blocks of their own, far into a blob file of half a megabyte.
  const auto memo = ReadAll(dir / "paradoxdriver/encrypt/encryptedmemo.db");
  ASSERT_EQ(memo.size(), 2u);
  struct Memo {
    std::size_t length;
    const char* start;
  };
  const Memo expected[] = {{55855, " The PARADOX File Structure"},
                           {494832, "(This is stale and you may wish to find a more up-to-d"}};
  for (std::size_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    const std::string text = memo[r][0].ToString();
    EXPECT_EQ(text.size(), expected[r].length);  // plain ASCII: one byte a character
    EXPECT_EQ(text.rfind(expected[r].start, 0), 0u) << text.substr(0, 60);
    const auto odd = std::find_if(text.begin(), text.end(), [](unsigned char c) {
      return (c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c > 0x7E;
    });
    EXPECT_EQ(odd - text.begin(), static_cast<std::ptrdiff_t>(text.size()));
  }
}

}  // namespace
}  // namespace selvane::paradox
