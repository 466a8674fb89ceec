// Tables as other programs leave them: text in a code page the header does not name or this
// program does not know, a header whose record count is wrong, a lost blob file. Whatever
// can be read is read, and whatever could not be read exactly is reported.

#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ParadoxTestSupport.h"
#include "core/DateTime.h"
#include "core/Exception.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"
#include "desktop/paradox/TextCodec.h"

namespace selvane::paradox {
namespace {

using testing::Dump;
using testing::DumpRun;
using testing::ReadAll;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

using Bytes8 = std::vector<std::uint8_t>;

void Put16(Bytes8& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::size_t HeaderSize(const Bytes8& db) { return static_cast<std::size_t>(db[2] | (db[3] << 8)); }

// Sets the code page a table's header names, leaving its text bytes as they are.
void SetHeaderCodePage(const std::filesystem::path& table, int codePage) {
  Bytes8 db = ReadFileBytes(table);
  Put16(db, 0x6A, codePage);
  WriteFileBytes(table, db);
}

// A table of a number and a name, written in `codePage`.
void MakeNames(const std::filesystem::path& table, const std::vector<std::string>& names,
               int codePage) {
  CreateOptions options;
  options.codePage = codePage;
  CreateTable(table, {{"Id", FieldKind::Long, 0}, {"Naziv", FieldKind::Alpha, 40}}, 0, options);
  TableEditor editor(table);
  for (std::size_t i = 0; i < names.size(); ++i)
    editor.Append(
        {Variant::FromInteger(static_cast<std::int64_t>(i + 1)), Variant::FromString(names[i])});
  editor.Commit();
}

std::string Iconv437(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  char in = static_cast<char>(byte);
  char out[8] = {};
  char* src = &in;
  char* dst = out;
  std::size_t srcLeft = 1, dstLeft = sizeof out;
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  return std::string(out, sizeof out - dstLeft);
}

TEST(ParadoxCodePages, KamenickyKeepsTheBoxDrawingOfCp437AndItsOwnLetters) {
  detail::TextCodec kamenicky(detail::IconvName(895), detail::TextCodec::Direction::ToUtf8);
  for (int b = 0xB0; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(kamenicky.Convert(std::string_view(&c, 1)), Iconv437(static_cast<unsigned char>(b)))
        << "byte " << b;
  }
  // The letters by the published table of the code page.
  const struct {
    unsigned char byte;
    const char* utf8;
  } letters[] = {{0x80, "Č"}, {0x87, "č"}, {0x8C, "ľ"}, {0x91, "ž"}, {0x96, "ů"}, {0x9B, "Š"},
                 {0x9F, "ť"}, {0xA4, "ň"}, {0xA6, "Ů"}, {0xA9, "ř"}, {0xAB, "Ŕ"}, {0xAD, "§"}};
  for (const auto& l : letters) {
    const char c = static_cast<char>(l.byte);
    EXPECT_EQ(kamenicky.Convert(std::string_view(&c, 1)), l.utf8);
  }
}

TEST(ParadoxCodePages, KamenickyTablesOf867And895ReadAndWrite) {
  TempDir dir;
  const auto table = dir / "CESKO.DB";
  const std::string text = "Žluťoučký kůň úpěl ďábelské ódy";
  MakeNames(table, {text}, 867);
  // The bytes on disk are Kamenický: Ž is 0x92, ť 0x9F.
  const Bytes8 db = ReadFileBytes(table);
  const std::size_t name = HeaderSize(db) + 6 + 4;
  EXPECT_EQ(db[name], 0x92);
  EXPECT_EQ(db[name + 3], 0x9F);
  for (int codePage : {867, 895}) {
    SCOPED_TRACE(codePage);
    SetHeaderCodePage(table, codePage);
    TableReader reader(table);
    std::vector<Variant> v;
    ASSERT_TRUE(reader.Next(v));
    EXPECT_EQ(v[1].ToString(), text);
    EXPECT_EQ(reader.LastRecordFaults().undecodableValues, 0);
  }
}

TEST(ParadoxCodePages, WindowsCentralEuropeanTextUnderAWesternHeaderIsReportedNotAltered) {
  TempDir dir;
  const auto table = dir / "SLOVAK.DB";
  // ť is 0x9D in code page 1250, a byte code page 1252 leaves undefined.
  MakeNames(table, {"Bratislava", "Košice", "Ťahanovce", "Piešťany"}, 1250);
  SetHeaderCodePage(table, 1252);

  TableReader header(table);
  std::vector<Variant> v;
  std::vector<int> faulty;
  while (header.Next(v))
    if (header.LastRecordFaults().undecodableValues > 0) {
      faulty.push_back(static_cast<int>(header.Position()));
      EXPECT_EQ(header.LastRecordFaults().firstUndecodableField, "Naziv");
      EXPECT_NE(v[1].ToString().find("\xEF\xBF\xBD"), std::string::npos);
    }
  EXPECT_EQ(faulty, (std::vector<int>{3, 4}));

  ReadOptions cp1250;
  cp1250.codePage = 1250;
  const auto rows = ReadAll(table, cp1250);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2][1].ToString(), "Ťahanovce");
  EXPECT_EQ(rows[3][1].ToString(), "Piešťany");
}

TEST(ParadoxCodePages, AnUnknownCodePageFailsOnlyWhereTextMustBeDecoded) {
  TempDir dir;
  const auto numbers = dir / "STEVILA.DB";
  CreateTable(numbers, {{"Id", FieldKind::Long, 0}, {"Dan", FieldKind::Date, 0}});
  {
    TableEditor editor(numbers);
    editor.Append({Variant::FromInteger(7), Variant::FromDateTime(EncodeDate(2001, 2, 3))});
    editor.Commit();
  }
  SetHeaderCodePage(numbers, 12345);
  const auto rows = ReadAll(numbers);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].ToInt64(), 7);
  EXPECT_EQ(rows[0][1].ToDateTime(), EncodeDate(2001, 2, 3));

  const auto text = dir / "BESEDE.DB";
  MakeNames(text, {"", "kaj"}, 1250);
  SetHeaderCodePage(text, 12345);
  TableReader reader(text);
  std::vector<Variant> v;
  ASSERT_TRUE(reader.Next(v));  // a blank text needs no decoding
  EXPECT_EQ(v[0].ToInt64(), 1);
  try {
    reader.Next(v);
    ADD_FAILURE() << "text of an unknown code page was read";
  } catch (const EDatabaseError& e) {
    for (const char* part : {"BESEDE.DB", "record 2", "Naziv", "12345", "CODEPAGE=", "--codepage"})
      EXPECT_NE(e.Message().find(part), std::string::npos) << part << " in " << e.Message();
  }
  ReadOptions chosen;
  chosen.codePage = 1250;
  EXPECT_EQ(ReadAll(text, chosen)[1][1].ToString(), "kaj");
}

// A sound table of 25 records in 1 KB blocks (several blocks), memos in its blob file.
void MakeWithMemos(const std::filesystem::path& table) {
  CreateOptions options;
  options.blockSize = 1024;
  CreateTable(
      table,
      {{"Id", FieldKind::Long, 0}, {"Ime", FieldKind::Alpha, 100}, {"Opis", FieldKind::Memo, 4}}, 0,
      options);
  TableEditor editor(table);
  for (int i = 0; i < 25; ++i)
    editor.Append({Variant::FromInteger(i), Variant::FromString("ime " + std::to_string(i)),
                   Variant::FromString(std::string(static_cast<std::size_t>(10 + i * 20), 'o'))});
  editor.Commit();
}

TEST(ParadoxRecordCount, WhatTheBlocksHoldIsReadWhateverTheHeaderSays) {
  TempDir dir;
  const auto table = dir / "STEJ.DB";
  MakeWithMemos(table);
  const Bytes8 sound = ReadFileBytes(table);
  for (int stated : {0, 20, 30, 30000}) {
    SCOPED_TRACE(stated);
    Bytes8 db = sound;
    Put16(db, 6, stated);
    WriteFileBytes(table, db);
    TableReader reader(table);
    std::vector<Variant> v;
    int read = 0;
    while (reader.Next(v)) EXPECT_EQ(v[0].ToInt64(), read++);
    EXPECT_EQ(read, 25);
    const auto d = reader.HeaderCountDisagreement();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->headerCount, stated);
    EXPECT_EQ(d->blockCount, 25);
  }
  WriteFileBytes(table, sound);
  TableReader reader(table);
  while (reader.Skip()) {
  }
  EXPECT_FALSE(reader.HeaderCountDisagreement().has_value());

  // A table with a wrong count can still be changed: record numbers follow the blocks.
  Bytes8 db = sound;
  Put16(db, 6, 20);
  WriteFileBytes(table, db);
  {
    TableEditor editor(table);
    editor.Delete(24);
    editor.Commit();
  }
  const auto rows = ReadAll(table);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows.back()[0].ToInt64(), 23);
}

TEST(ParadoxBlobFile, AMissingBlobFileIsRefusedUnlessItsValuesMayBeLeftNull) {
  TempDir dir;
  const auto table = dir / "MEMO.DB";
  MakeWithMemos(table);
  std::filesystem::remove(dir / "MEMO.MB");
  EXPECT_THROW(ReadAll(table), EDatabaseError);

  ReadOptions without;
  without.readBlobs = false;
  TableReader reader(table, without);
  std::vector<Variant> v;
  int leftNull = 0;
  while (reader.Next(v)) {
    EXPECT_EQ(v[1].ToString(), "ime " + std::to_string(v[0].ToInt64()));
    leftNull += reader.LastRecordFaults().blobsLeftNull;
    EXPECT_EQ(v[2].IsNull(), reader.LastRecordFaults().blobsLeftNull == 1);
  }
  EXPECT_EQ(reader.Position(), 25);
  EXPECT_EQ(leftNull, 25);  // every memo is longer than its 4-byte leader
}

// ---------------------------------------------------------------- paradox-dump

TEST(ParadoxDumpRealTables, UndecodableTextStopsTheDumpUnlessReplacingIsAskedFor) {
  TempDir dir;
  const auto table = dir / "SLOVAK.DB";
  MakeNames(table, {"Bratislava", "Ťahanovce"}, 1250);
  SetHeaderCodePage(table, 1252);
  const std::string file = "'" + table.string() + "'";

  const DumpRun strict = Dump(file);
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find("SLOVAK.DB: record 2, field Naziv"), std::string::npos) << strict.err;
  EXPECT_EQ(strict.out.find("\xEF\xBF\xBD"), std::string::npos) << "altered text was printed";

  const DumpRun replaced = Dump("--replace-undecodable " + file);
  EXPECT_EQ(replaced.status, 0);
  EXPECT_NE(replaced.err.find("SLOVAK.DB: record 2, field Naziv"), std::string::npos);
  EXPECT_NE(replaced.out.find("\xEF\xBF\xBD"), std::string::npos);

  const DumpRun chosen = Dump("--codepage 1250 " + file);
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.err, "");
  EXPECT_NE(chosen.out.find("Ťahanovce"), std::string::npos);
}

TEST(ParadoxDumpRealTables, CountDisagreementAndLostBlobFileAreReportedOnStderr) {
  TempDir dir;
  const auto table = dir / "MEMO.DB";
  MakeWithMemos(table);
  Bytes8 db = ReadFileBytes(table);
  Put16(db, 6, 20);
  WriteFileBytes(table, db);
  const std::string file = "'" + table.string() + "'";

  const DumpRun counted = Dump(file);
  EXPECT_EQ(counted.status, 0) << counted.err;
  EXPECT_NE(counted.err.find("header states 20 records, the data blocks hold 25"),
            std::string::npos)
      << counted.err;
  EXPECT_NE(counted.out.find("\n24,"), std::string::npos);

  std::filesystem::remove(dir / "MEMO.MB");
  const DumpRun refused = Dump(file);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("missing"), std::string::npos) << refused.err;

  const DumpRun without = Dump("--without-blob-file " + file);
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_NE(without.err.find("25 large values left empty"), std::string::npos) << without.err;
  EXPECT_NE(without.out.find("24,ime 24,\n"), std::string::npos) << without.out;
}

}  // namespace
}  // namespace selvane::paradox
