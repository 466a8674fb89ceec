// Changing tables: key order, key violations, updates, deletes, replacing tables, and what a
// crash in the middle of a write leaves behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "ParadoxTestSupport.h"
#include "core/Exception.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::paradox {
namespace {

using testing::ReadAll;
using testing::ReadFileBytes;
using testing::TempDir;

std::vector<FieldDef> StatusLayout() {
  return {{"TableName", FieldKind::Alpha, 80},
          {"Transfer", FieldKind::Alpha, 1},
          {"No", FieldKind::Long, 0},
          {"RecordCount", FieldKind::Long, 0},
          {"RecordTransfered", FieldKind::Long, 0}};
}

std::vector<Variant> StatusRow(const std::string& name, int no) {
  return {Variant::FromString(name), Variant::FromString("T"), Variant::FromInteger(no),
          Variant::FromInteger(no * 10), Variant::FromInteger(0)};
}

std::vector<std::string> Names(const std::filesystem::path& table) {
  std::vector<std::string> out;
  for (const auto& r : ReadAll(table)) out.push_back(r[0].ToString());
  return out;
}

TEST(ParadoxEditor, KeyedTableKeepsKeyOrderAndRefusesDuplicateKeysLeavingTheTableUnchanged) {
  TempDir dir;
  const auto table = dir / "SelvaneStatus.DB";
  CreateTable(table, StatusLayout(), 1);
  {
    TableEditor editor(table);
    editor.Append(StatusRow("PARTNER", 1));
    editor.Append(StatusRow("ARTIKLI", 2));
    editor.Commit();
    editor.Append(StatusRow("ZALOGA", 3));
    editor.Append(StatusRow("CENIK", 4));
    editor.Commit();
  }
  EXPECT_EQ(Names(table), (std::vector<std::string>{"ARTIKLI", "CENIK", "PARTNER", "ZALOGA"}));

  const auto before = ReadFileBytes(table);
  const auto indexBefore = ReadFileBytes(dir / "SelvaneStatus.PX");
  TableEditor editor(table);
  editor.Append(StatusRow("NOVA", 5));
  // Against a stored record and against one still pending.
  EXPECT_THROW(editor.Append(StatusRow("CENIK", 6)), EKeyViolation);
  EXPECT_THROW(editor.Append(StatusRow("NOVA", 7)), EKeyViolation);
  try {
    editor.Append(StatusRow("ARTIKLI", 8));
  } catch (const EKeyViolation& e) {
    EXPECT_NE(e.Message().find("Key violation"), std::string::npos);
    EXPECT_NE(e.Message().find("SelvaneStatus.DB"), std::string::npos);
  }
  // Nothing reached the files, and the refused records are not pending either.
  EXPECT_EQ(ReadFileBytes(table), before);
  EXPECT_EQ(ReadFileBytes(dir / "SelvaneStatus.PX"), indexBefore);
  editor.Commit();
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"ARTIKLI", "CENIK", "NOVA", "PARTNER", "ZALOGA"}));
}

TEST(ParadoxEditor, UpdatesAndDeletesByRecordNumber) {
  TempDir dir;
  const auto table = dir / "S.DB";
  CreateTable(table, StatusLayout(), 1);
  TableEditor editor(table);
  for (const char* n : {"A", "B", "C", "D"}) editor.Append(StatusRow(n, 1));
  editor.Commit();
  // Changing a key moves the record; a key already used is refused.
  editor.Update(0, StatusRow("E", 2));
  EXPECT_THROW(editor.Update(1, StatusRow("C", 3)), EKeyViolation);
  editor.Update(1, StatusRow("B", 9));  // same key, other values
  editor.Delete(2);
  EXPECT_THROW(editor.Delete(2), EDatabaseError);  // already deleted
  EXPECT_THROW(editor.Update(99, StatusRow("X", 1)), EDatabaseError);
  editor.Commit();
  const auto rows = ReadAll(table);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0].ToString(), "B");
  EXPECT_EQ(rows[0][2].ToInt64(), 9);
  EXPECT_EQ(rows[1][0].ToString(), "D");
  EXPECT_EQ(rows[2][0].ToString(), "E");
  // Emptying the table, the way "DELETE FROM" would.
  editor.Clear();
  editor.Append(StatusRow("A", 1));  // a key of a cleared record is free again
  editor.Commit();
  EXPECT_EQ(Names(table), std::vector<std::string>{"A"});
}

TEST(ParadoxEditor, UnkeyedTableKeepsFileOrderAndNumbersAutoincrementFields) {
  TempDir dir;
  const auto table = dir / "log.db";
  CreateTable(table, {{"Id", FieldKind::AutoInc, 0}, {"Text", FieldKind::Alpha, 10}});
  {
    TableEditor editor(table);
    for (const char* t : {"c", "a", "b"}) editor.Append({Variant(), Variant::FromString(t)});
    editor.Commit();
  }
  {
    TableEditor editor(table);
    editor.Append({Variant(), Variant::FromString("d")});
    editor.Update(1, {Variant::FromInteger(2), Variant::FromString("A")});
    editor.Commit();
  }
  const auto rows = ReadAll(table);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "c"}, {2, "A"}, {3, "b"}, {4, "d"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0].ToInt64(), expected[i].first);
    EXPECT_EQ(rows[i][1].ToString(), expected[i].second);
  }
  EXPECT_EQ(ReadTableInfo(table).nextAutoInc, 4);
}

TEST(ParadoxEditor, ValuesThatDoNotFitAreRefusedNamingTheField) {
  TempDir dir;
  const auto table = dir / "T.DB";
  CreateTable(
      table,
      {{"Ime", FieldKind::Alpha, 5}, {"Kos", FieldKind::Short, 0}, {"Cena", FieldKind::BCD, 2}});
  TableEditor editor(table);
  struct Case {
    std::vector<Variant> row;
    const char* field;
  };
  const std::vector<Case> cases = {
      {{Variant::FromString("predolgo"), Variant(), Variant()}, "Ime"},
      {{Variant::FromString("\xE6\x97\xA5"), Variant(), Variant()}, "Ime"},  // not in 1250
      {{Variant(), Variant::FromInteger(40000), Variant()}, "Kos"},
      {{Variant(), Variant::FromFloat(1.5), Variant()}, "Kos"},
      {{Variant(), Variant(), Variant::FromString("1e40")}, "Cena"},
      {{Variant(), Variant(), Variant::FromString("abc")}, "Cena"},
  };
  for (const auto& c : cases) {
    try {
      editor.Append(c.row);
      ADD_FAILURE() << "accepted a value for " << c.field;
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
    }
  }
  EXPECT_FALSE(editor.HasChanges());
  // Slovene letters fit code page 1250 in one byte each.
  editor.Append({Variant::FromString("\xC4\x8C\xC5\xA0\xC5\xBD\xC4\x87\xC4\x91"), Variant(),
                 Variant::FromString("12.345")});
  editor.Commit();
  const auto rows = ReadAll(table);
  EXPECT_EQ(rows[0][0].ToString(), "\xC4\x8C\xC5\xA0\xC5\xBD\xC4\x87\xC4\x91");
  EXPECT_EQ(rows[0][2].ToString(), "12.35");  // rounded half away from zero to the scale
}

TEST(ParadoxEditor, CreateReplacesTheTableWithAllItsCompanionFiles) {
  TempDir dir;
  const auto table = dir / "Podjetje.db";
  CreateTable(table, {{"Podjetje", FieldKind::Alpha, 30}, {"Opis", FieldKind::Memo, 1}}, 1);
  {
    TableEditor editor(table);
    editor.Append({Variant::FromString("A"), Variant::FromString(std::string(100, 'm'))});
    editor.Commit();
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "Podjetje.mb"));
  EXPECT_TRUE(std::filesystem::exists(dir / "Podjetje.px"));
  for (const char* other : {"Podjetje.X02", "Podjetje.Y02", "PODJETJE.VAL", "Podjetje.tv"})
    std::ofstream(dir / other) << "x";
  std::ofstream(dir / "Podjetje2.db") << "another table";
  CreateTable(table, {{"Podjetje", FieldKind::Alpha, 30}, {"Database", FieldKind::Alpha, 255}});
  for (const char* gone : {"Podjetje.mb", "Podjetje.px", "Podjetje.X02", "Podjetje.Y02",
                           "PODJETJE.VAL", "Podjetje.tv"})
    EXPECT_FALSE(std::filesystem::exists(dir / gone)) << gone;
  EXPECT_TRUE(std::filesystem::exists(dir / "Podjetje2.db"));
  EXPECT_TRUE(ReadAll(table).empty());
  EXPECT_EQ(ReadTableInfo(table).fields[1].name, "Database");
}

TEST(ParadoxEditor, BadDefinitionsAreRefusedBeforeAnythingChanges) {
  TempDir dir;
  const auto table = dir / "T.DB";
  CreateTable(table, {{"A", FieldKind::Alpha, 5}});
  const auto before = ReadFileBytes(table);
  struct Case {
    std::vector<FieldDef> fields;
    int keys;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{{"A", FieldKind::Alpha, 0}}, 0},
      {{{"A", FieldKind::Alpha, 256}}, 0},
      {{{"A", FieldKind::Alpha, 5}, {"a", FieldKind::Long, 0}}, 0},
      {{{"", FieldKind::Long, 0}}, 0},
      {{{"M", FieldKind::Memo, 10}}, 1},
      {{{"A", FieldKind::Alpha, 5}}, 2},
      {{{"B", FieldKind::BCD, 33}}, 0},
      {{{"A", FieldKind::Alpha, 255},
        {"B", FieldKind::Alpha, 255},
        {"C", FieldKind::Alpha, 255},
        {"D", FieldKind::Alpha, 255},
        {"E", FieldKind::Alpha, 255},
        {"F", FieldKind::Alpha, 255},
        {"G", FieldKind::Alpha, 255},
        {"H", FieldKind::Alpha, 255},
        {"I", FieldKind::Alpha, 255},
        {"J", FieldKind::Alpha, 255},
        {"K", FieldKind::Alpha, 255},
        {"L", FieldKind::Alpha, 255},
        {"M", FieldKind::Alpha, 255},
        {"N", FieldKind::Alpha, 255},
        {"O", FieldKind::Alpha, 255},
        {"P", FieldKind::Alpha, 255},
        {"Q", FieldKind::Alpha, 255}},
       0},  // records larger than a block
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_THROW(CreateTable(table, cases[i].fields, cases[i].keys), EDatabaseError) << i;
    EXPECT_EQ(ReadFileBytes(table), before) << i;
  }
}

// The files of a committed table at the moment of a crash, simulated by hand.
TEST(ParadoxEditor, InterruptedCommitsLeaveTheOldOrTheNewTable) {
  TempDir dir;
  const auto table = dir / "T.DB";
  CreateTable(table, {{"N", FieldKind::Long, 0}}, 1);
  {
    TableEditor editor(table);
    editor.Append({Variant::FromInteger(1)});
    editor.Commit();
  }
  // A second version of the table, elsewhere, plays the part of the new files.
  TempDir other;
  const auto next = other / "T.DB";
  CreateTable(next, {{"N", FieldKind::Long, 0}}, 1);
  {
    TableEditor editor(next);
    editor.Append({Variant::FromInteger(1)});
    editor.Append({Variant::FromInteger(2)});
    editor.Commit();
  }
  auto stage = [&]() {
    std::filesystem::copy_file(next, dir / "T.DB.new");
    std::filesystem::copy_file(other / "T.PX", dir / "T.PX.new");
  };

  // Crash before the journal was complete: the old table, temporary files gone.
  stage();
  std::ofstream(dir / "T.DB.commit") << "rename\tT.DB.new\tT.DB\n";
  EXPECT_EQ(ReadAll(table).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "T.DB.new"));
  EXPECT_FALSE(std::filesystem::exists(dir / "T.DB.commit"));

  // Crash before any journal: the old table.
  stage();
  EXPECT_EQ(ReadAll(table).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "T.PX.new"));

  // Crash after the journal, with one rename done: the next open finishes the job.
  stage();
  std::filesystem::rename(dir / "T.PX.new", dir / "T.PX");
  std::ofstream(dir / "T.DB.commit")
      << "rename\tT.DB.new\tT.DB\nrename\tT.PX.new\tT.PX\nremove\tT.X02\nend\n";
  std::ofstream(dir / "T.X02") << "stale";
  EXPECT_EQ(ReadAll(table).size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / "T.DB.commit"));
  EXPECT_FALSE(std::filesystem::exists(dir / "T.X02"));
  EXPECT_EQ(ReadFileBytes(dir / "T.PX"), ReadFileBytes(other / "T.PX"));

  // A journal naming files outside the table's directory is not followed.
  std::ofstream(dir / "outside") << "keep";
  std::ofstream(dir / "T.DB.commit") << "remove\t../outside\nremove\t/etc/passwd\nend\n";
  EXPECT_EQ(ReadAll(table).size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir / "outside"));
}

// A writer killed at random moments of its commit never leaves a table that does not open.
TEST(ParadoxEditor, KilledWriterLeavesATableThatOpens) {
  TempDir dir;
  const auto table = dir / "K.DB";
  CreateTable(table, {{"N", FieldKind::Long, 0}, {"M", FieldKind::Memo, 1}}, 1);
  {
    TableEditor editor(table);
    for (int i = 0; i < 1000; ++i)
      editor.Append({Variant::FromInteger(i), Variant::FromString(std::string(50, 'a'))});
    editor.Commit();
  }
  std::int64_t expected = 1000;
  for (int attempt = 0; attempt < 12; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TableEditor editor(table);
      for (int i = 0; i < 20000; ++i)
        editor.Append({Variant::FromInteger(100000 + attempt * 20000 + i),
                       Variant::FromString(std::string(60, 'b'))});
      editor.Commit();
      _exit(0);
    }
    usleep(static_cast<useconds_t>(20000 + attempt * 15000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const auto count = static_cast<std::int64_t>(ReadAll(table).size());
    EXPECT_TRUE(count == expected || count == expected + 20000)
        << "attempt " << attempt << ": " << count << " records";
    expected = count;
  }
}

}  // namespace
}  // namespace selvane::paradox
