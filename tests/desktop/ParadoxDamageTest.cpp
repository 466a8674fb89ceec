// Damaged tables give errors that name the file and the fault, and never read out of bounds.

#include <gtest/gtest.h>

#include <functional>

#include "ParadoxTestSupport.h"
#include "core/Exception.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::paradox {
namespace {

using testing::ReadAll;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

using Bytes8 = std::vector<std::uint8_t>;

void Put16(Bytes8& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A sound keyed table of 3 blocks of 1 KB, with memos in its blob file.
void MakeSound(const std::filesystem::path& table) {
  CreateOptions options;
  options.blockSize = 1024;
  CreateTable(
      table,
      {{"Id", FieldKind::Long, 0}, {"Ime", FieldKind::Alpha, 100}, {"Opis", FieldKind::Memo, 4}}, 1,
      options);
  TableEditor editor(table);
  for (int i = 0; i < 25; ++i)
    editor.Append({Variant::FromInteger(i), Variant::FromString("ime " + std::to_string(i)),
                   Variant::FromString(std::string(static_cast<std::size_t>(10 + i * 20), 'o'))});
  editor.Commit();
}

struct Damage {
  const char* name;
  std::function<void(Bytes8& db, Bytes8& mb)> apply;
  const char* fault;  // part of the message
};

TEST(ParadoxDamage, DamagedFilesGiveClearErrors) {
  TempDir dir;
  const auto sound = dir / "SOUND.DB";
  MakeSound(sound);
  const Bytes8 db = ReadFileBytes(sound);
  const Bytes8 mb = ReadFileBytes(dir / "SOUND.MB");
  const std::size_t header = static_cast<std::size_t>(db[2] | (db[3] << 8));
  const std::size_t block2 = header + 1024;
  ASSERT_GT(db.size(), header + 2 * 1024);

  const std::vector<Damage> cases = {
      {"empty file", [](Bytes8& d, Bytes8&) { d.clear(); }, "too short"},
      {"cut in the header", [](Bytes8& d, Bytes8&) { d.resize(300); }, "truncated"},
      {"cut in a block", [&](Bytes8& d, Bytes8&) { d.resize(block2 + 100); }, "truncated"},
      {"block chain loop", [&](Bytes8& d, Bytes8&) { Put16(d, block2, 1); }, "loops"},
      {"block beyond the end", [&](Bytes8& d, Bytes8&) { Put16(d, block2, 5000); },
       "beyond the end"},
      {"absurd record count in a block",
       [&](Bytes8& d, Bytes8&) { Put16(d, block2 + 4, (d[0] | (d[1] << 8)) * 50); },
       "more than a block holds"},
      {"ragged record data size", [&](Bytes8& d, Bytes8&) { Put16(d, block2 + 4, 7); },
       "whole number"},
      {"unknown field type", [](Bytes8& d, Bytes8&) { d[0x78] = 0x42; }, "unknown type code"},
      {"record size disagrees", [](Bytes8& d, Bytes8&) { Put16(d, 0, 50); }, "record size"},
      {"absurd header size", [](Bytes8& d, Bytes8&) { Put16(d, 2, 0xFFFF); }, "truncated"},
      {"absurd block size", [](Bytes8& d, Bytes8&) { d[5] = 200; }, "block size"},
      {"absurd field count", [](Bytes8& d, Bytes8&) { Put16(d, 0x21, 0); }, "number of fields"},
      {"not a table", [](Bytes8& d, Bytes8&) { d[4] = 1; }, "primary index"},
      {"unknown version", [](Bytes8& d, Bytes8&) { d[0x39] = 99; }, "version"},
      {"blob file missing", [](Bytes8&, Bytes8& m) { m.clear(); }, "missing"},
      {"blob file cut", [](Bytes8&, Bytes8& m) { m.resize(4096 + 100); }, "SOUND.MB"},
      {"blob block of a wrong type", [](Bytes8&, Bytes8& m) { m[4096] = 4; }, "block type"},
      {"code page unknown", [](Bytes8& d, Bytes8&) { Put16(d, 0x6A, 12345); }, "12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir broken;
    const auto table = broken / "SOUND.DB";
    Bytes8 d = db;
    Bytes8 m = mb;
    c.apply(d, m);
    WriteFileBytes(table, d);
    if (!m.empty()) WriteFileBytes(broken / "SOUND.MB", m);
    try {
      ReadAll(table);
      ADD_FAILURE() << "read without error";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find("SOUND."), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.fault), std::string::npos) << e.Message();
    }
  }
}

TEST(ParadoxDamage, AValueThatCannotBeItsTypeNamesTheRecordAndField) {
  TempDir dir;
  const auto table = dir / "CAS.DB";
  CreateTable(table, {{"Kdaj", FieldKind::Timestamp, 0}});
  {
    TableEditor editor(table);
    editor.Append({Variant::FromDateTime(45000.5)});
    editor.Commit();
  }
  Bytes8 db = ReadFileBytes(table);
  const std::size_t header = static_cast<std::size_t>(db[2] | (db[3] << 8));
  for (std::size_t i = 0; i < 8; ++i) db[header + 6 + i] = 0xFF;  // NaN
  WriteFileBytes(table, db);
  try {
    ReadAll(table);
    ADD_FAILURE() << "read without error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("CAS.DB: record 1, field Kdaj"), std::string::npos) << e.Message();
  }
}

// A damaged block is found however far the reading has gone; records before it were sound.
TEST(ParadoxDamage, RecordsBeforeTheDamageAreReadFirst) {
  TempDir dir;
  const auto table = dir / "SOUND.DB";
  MakeSound(table);
  Bytes8 db = ReadFileBytes(table);
  const std::size_t header = static_cast<std::size_t>(db[2] | (db[3] << 8));
  Put16(db, header + 1024, 1);  // second block leads back to the first
  WriteFileBytes(table, db);
  TableReader reader(table);
  std::vector<Variant> v;
  int read = 0;
  EXPECT_THROW(
      {
        while (reader.Next(v)) ++read;
      },
      EDatabaseError);
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace selvane::paradox
