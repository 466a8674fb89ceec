// Input a careless user or an attacker gives the Paradox code: values no calendar holds, things
// that are not files under a table's name, names in any letter case, names full of control
// bytes. Each fixture is a sound table made by our writer and then damaged in place.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "ParadoxTestSupport.h"
#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/ParadoxFiles.h"
#include "desktop/Table.h"
#include "desktop/paradox/FieldCodec.h"
#include "desktop/paradox/ParadoxCsv.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::paradox {
namespace {

using testing::Dump;
using testing::DumpRun;
using testing::ReadAll;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

using Bytes8 = std::vector<std::uint8_t>;

std::size_t HeaderSize(const Bytes8& db) { return static_cast<std::size_t>(db[2] | (db[3] << 8)); }

// The stored bytes of a value in a field of `kind`, as our writer encodes them.
Bytes8 Stored(FieldKind kind, const Variant& value) {
  const FieldDef def{"x", kind, 0};
  Bytes8 out(static_cast<std::size_t>(def.StoredSize()));
  detail::EncodeScalar(def, value, out.data());
  return out;
}

// Puts `bytes` at `offset` within the first record of an unkeyed table's first block.
void PatchFirstRecord(const std::filesystem::path& table, std::size_t offset, const Bytes8& bytes) {
  Bytes8 db = ReadFileBytes(table);
  std::copy(bytes.begin(), bytes.end(), db.begin() + HeaderSize(db) + 6 + offset);
  WriteFileBytes(table, db);
}

// The message of what `f` throws, or "" when it throws nothing.
std::string Failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// Every value of every record through the desktop engine's table, as the grid shows them.
void ReadThroughDesktopTable(const std::filesystem::path& table) {
  TTable t;
  t.SetTableName(table.string());
  t.SetReadOnly(true);
  t.Open();
  for (; !t.Eof(); t.Next())
    for (int i = 0; i < t.FieldCount(); ++i) (void)t.Fields(i).AsString();
  t.Close();
}

bool OnOneLineOfValidUtf8(const std::string& text) {
  return PrintableText(text) == text;  // nothing needed escaping
}

// ---- dates and times --------------------------------------------------------------------

// Id, a date, a time and a timestamp, one sound record.
std::filesystem::path MakeDated(const TempDir& dir) {
  const auto table = dir / "DATUMI.DB";
  CreateTable(table, {{"Id", FieldKind::Long, 0},
                      {"Datum", FieldKind::Date, 0},
                      {"Ura", FieldKind::Time, 0},
                      {"Kdaj", FieldKind::Timestamp, 0}});
  TableEditor editor(table);
  editor.Append({Variant::FromInteger(1), Variant::FromDateTime(EncodeDate(2024, 2, 29)),
                 Variant::FromDateTime(EncodeTime(8, 30, 0, 0)),
                 Variant::FromDateTime(EncodeDate(2024, 3, 1) + EncodeTime(9, 0, 0, 0))});
  editor.Commit();
  return table;
}

TEST(ParadoxBadInput, StoredDatesOutsideTheCalendarAreClearErrors) {
  constexpr std::size_t kDate = 4, kTime = 8, kStamp = 12;  // offsets within the record
  const double msPerDay = 86400000.0;
  struct Case {
    const char* what;
    std::size_t offset;
    Bytes8 bytes;
    const char* fault;
  } cases[] = {
      {"largest day number", kDate, Stored(FieldKind::Long, Variant::FromInteger(2147483647)),
       "stored date 2147483647 is not a day"},
      {"most negative day number", kDate,
       Stored(FieldKind::Long, Variant::FromInteger(-2147483647)),
       "stored date -2147483647 is not a day"},
      {"the day after 9999-12-31", kDate, Stored(FieldKind::Long, Variant::FromInteger(3652060)),
       "stored date 3652060"},
      {"the day before -9999-01-01", kDate, Stored(FieldKind::Long, Variant::FromInteger(-3652425)),
       "stored date -3652425"},
      {"negative time", kTime, Stored(FieldKind::Long, Variant::FromInteger(-1)),
       "stored time -1 ms is not a time of day"},
      {"time of a whole day", kTime, Stored(FieldKind::Long, Variant::FromInteger(86400000)),
       "is not a time of day"},
      {"huge timestamp", kStamp, Stored(FieldKind::Number, Variant::FromFloat(1e300)),
       "stored timestamp 1e+300 is not a point in time"},
      {"timestamp before -9999-01-01", kStamp,
       Stored(FieldKind::Number, Variant::FromFloat(-3652425.0 * msPerDay)),
       "is not a point in time"},
      {"timestamp after 9999-12-31", kStamp,
       Stored(FieldKind::Number, Variant::FromFloat(3652060.0 * msPerDay)),
       "is not a point in time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto table = MakeDated(dir);
    PatchFirstRecord(table, c.offset, c.bytes);
    const std::string direct = Failure([&] { ReadAll(table); });
    EXPECT_NE(direct.find(c.fault), std::string::npos) << direct;
    EXPECT_NE(direct.find("record 1, field"), std::string::npos) << direct;
    const std::string viaEngine = Failure([&] { ReadThroughDesktopTable(table); });
    EXPECT_NE(viaEngine.find(c.fault), std::string::npos) << viaEngine;
  }
}

TEST(ParadoxBadInput, FirstAndLastCalendarDaysStillRead) {
  TempDir dir;
  const auto table = MakeDated(dir);
  for (const auto& [day, text] : {std::pair<std::int64_t, const char*>{1, "0001-01-01"},
                                  {3652059, "9999-12-31"},
                                  {-3652424, "-9999-01-01"}}) {
    PatchFirstRecord(table, 4, Stored(FieldKind::Long, Variant::FromInteger(day)));
    const auto rows = ReadAll(table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(CsvValue(FieldKind::Date, rows[0][1]), text);
    EXPECT_NO_THROW(ReadThroughDesktopTable(table));
  }
}

TEST(ParadoxBadInput, WritingADateOutsideTheCalendarIsRefused) {
  TempDir dir;
  const auto table = MakeDated(dir);
  TableEditor editor(table);
  for (double v : {1e300, -1e18, kLastCalendarDay + 1})
    EXPECT_THROW(editor.Append({Variant::FromInteger(2), Variant::FromDateTime(v), Variant::Null(),
                                Variant::FromDateTime(v)}),
                 EDatabaseError)
        << v;
}

// ---- things that are not files --------------------------------------------------------

TEST(ParadoxBadInput, ANamedPipeDirectoryOrDeviceIsRefusedAtOnce) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"named pipe",
       [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"device",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {  // as the table
      TempDir dir;
      const auto table = dir / "F.DB";
      c.make(table);
      EXPECT_NE(Failure([&] { ReadTableInfo(table); }).find("not a regular file"),
                std::string::npos);
      EXPECT_NE(Failure([&] { TableReader reader(table); }).find("not a regular file"),
                std::string::npos);
    }
    {  // as the blob file of a table with long memos
      TempDir dir;
      const auto table = dir / "F.DB";
      CreateTable(table, {{"Opis", FieldKind::Memo, 4}});
      {
        TableEditor editor(table);
        editor.Append({Variant::FromString(std::string(500, 'm'))});
        editor.Commit();
      }
      std::filesystem::remove(dir / "F.MB");
      c.make(dir / "F.MB");
      const std::string fault = Failure([&] { ReadAll(table); });
      EXPECT_NE(fault.find("F.MB: not a regular file"), std::string::npos) << fault;
    }
  }
}

// ---- names in any letter case ---------------------------------------------------------

TEST(ParadoxBadInput, CompanionFilesAreFoundWhateverTheCaseOfEveryLetter) {
  TempDir dir;
  const auto table = dir / "ČŠŽĐ.DB";
  CreateTable(table, {{"Id", FieldKind::Long, 0}, {"Opis", FieldKind::Memo, 4}}, 1);
  std::string memo;
  for (int i = 0; i < 150; ++i) memo += "č";
  {
    TableEditor editor(table);
    editor.Append({Variant::FromInteger(1), Variant::FromString(memo)});
    editor.Commit();
  }
  std::filesystem::rename(dir / "ČŠŽĐ.MB", dir / "čšžđ.mb");
  std::filesystem::rename(dir / "ČŠŽĐ.PX", dir / "čšžđ.px");

  // The codec, the desktop engine and its table lookup read the memo from čšžđ.mb.
  auto rows = ReadAll(table);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1].ToString(), memo);
  EXPECT_EQ(desktop::ParadoxTableFile(dir.Path(), "čšžđ"), table);
  EXPECT_EQ(desktop::ParadoxTableFile(dir.Path(), "ČšŽđ.db"), table);
  EXPECT_NO_THROW(ReadThroughDesktopTable(dir / "čšžđ.db"));
  const DumpRun dump = Dump("'" + (dir / "čšžđ.db").string() + "'");
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find(memo), std::string::npos);

  // A commit replaces the index under the other spelling instead of leaving it stale beside.
  {
    TableEditor editor(table);
    editor.Append({Variant::FromInteger(2), Variant::FromString(memo)});
    editor.Commit();
  }
  int indexes = 0, blobFiles = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    const std::string ext = FoldNameCase(e.path().extension().string());
    indexes += ext == ".px";
    blobFiles += ext == ".mb";
  }
  EXPECT_EQ(indexes, 1);
  EXPECT_EQ(blobFiles, 1);
  rows = ReadAll(table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][1].ToString(), memo);
}

TEST(ParadoxBadInput, NameFoldingCoversTheLettersOfTableNames) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ČŠŽĆĐ", "čšžćđ", true},
      {"ÀÉÎÕÜÝ", "àéîõüý", true},
      {"ŁŃŐŰŸ", "łńőűÿ", true},
      {"ДОБРО", "добро", true},
      {"ΑΒΓ", "αβγ", true},
      {"Zaklj.DB", "ZAKLJ.db", true},
      {"Č", "C", false},
      {"ß", "SS", false},
      {"\xff\xfe", "\xff\xfe", true},
      {"A\xff"
       "B",
       "a\xff"
       "b",
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// ---- messages ------------------------------------------------------------------------------

TEST(ParadoxBadInput, MessagesAndInfoShowNamesFromAFileOnOneLine) {
  TempDir dir;
  // A file name that is not UTF-8, as a copy from an old system may have.
  const auto table = dir / "Stare\xe8.DB";
  CreateTable(dir / "STARE.DB", {{"Imexyz", FieldKind::Date, 0}});
  {
    TableEditor editor(dir / "STARE.DB");
    editor.Append({Variant::FromDateTime(EncodeDate(2020, 1, 1))});
    editor.Commit();
  }
  std::filesystem::rename(dir / "STARE.DB", table);
  // The field name gets ESC, a line break and a byte code page 1250 lacks, in its 6 bytes.
  Bytes8 db = ReadFileBytes(table);
  const std::string name = "Imexyz";
  auto at = std::search(db.begin(), db.end(), name.begin(), name.end());
  ASSERT_NE(at, db.end());
  const std::string damaged = "I\x1b[2\n\x98";
  std::copy(damaged.begin(), damaged.end(), at);
  WriteFileBytes(table, db);
  PatchFirstRecord(table, 0, Stored(FieldKind::Long, Variant::FromInteger(2147483647)));

  const std::string fault = Failure([&] { ReadAll(table); });
  ASSERT_FALSE(fault.empty());
  EXPECT_TRUE(OnOneLineOfValidUtf8(fault)) << fault;
  EXPECT_NE(fault.find("Stare\\xE8.DB"), std::string::npos) << fault;
  EXPECT_NE(fault.find("field I\\x1B[2\\x0A"), std::string::npos) << fault;

  const DumpRun info = Dump("--info '" + table.string() + "'");
  EXPECT_EQ(info.status, 0) << info.err;
  std::istringstream lines(info.out);
  std::string line;
  int fieldLines = 0;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(OnOneLineOfValidUtf8(line)) << line;
    fieldLines += line.rfind("  1 I\\x1B[2\\x0A", 0) == 0;
  }
  EXPECT_EQ(fieldLines, 1) << info.out;

  const DumpRun csv = Dump("'" + table.string() + "'");
  EXPECT_EQ(csv.status, 1);
  ASSERT_FALSE(csv.err.empty());
  EXPECT_EQ(csv.err.find('\n'), csv.err.size() - 1) << csv.err;
  EXPECT_TRUE(OnOneLineOfValidUtf8(csv.err.substr(0, csv.err.size() - 1))) << csv.err;
}

}  // namespace
}  // namespace selvane::paradox
