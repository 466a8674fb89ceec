// Appending the way a copy fills a table: records go to the new files as they come, and the
// table changes only at Commit.

#include <gtest/gtest.h>

#include "ParadoxTestSupport.h"
#include "core/Exception.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::paradox {
namespace {

using testing::ReadAll;
using testing::TempDir;

std::vector<Variant> Record(int id, const std::string& memo) {
  return {Variant::FromInteger(id), Variant::FromString("ime " + std::to_string(id)),
          memo.empty() ? Variant::Null() : Variant::FromString(memo)};
}

std::string LongMemo(int id) { return "opis " + std::to_string(id) + std::string(300, '-'); }

void Make(const std::filesystem::path& table, int keyFields, const std::vector<int>& ids) {
  CreateOptions options;
  options.blockSize = 1024;
  CreateTable(
      table,
      {{"Id", FieldKind::Long, 0}, {"Ime", FieldKind::Alpha, 30}, {"Opis", FieldKind::Memo, 8}},
      keyFields, options);
  TableEditor editor(table);
  for (int id : ids) editor.Append(Record(id, LongMemo(id)));
  editor.Commit();
}

std::vector<std::int64_t> Ids(const std::filesystem::path& table) {
  std::vector<std::int64_t> ids;
  for (const auto& row : ReadAll(table)) ids.push_back(row[0].ToInt64());
  return ids;
}

TEST(ParadoxStreamedAppend, StoredRecordsComeFirstAndNothingChangesBeforeCommit) {
  TempDir dir;
  const auto table = dir / "TOK.DB";
  Make(table, 0, {3, 1, 2});
  TableEditor editor(table);
  for (int id = 100; id < 400; ++id)
    ASSERT_TRUE(editor.TryAppendStreamed(Record(id, id % 2 ? LongMemo(id) : "")));
  EXPECT_TRUE(editor.HasChanges());
  EXPECT_EQ(Ids(table), (std::vector<std::int64_t>{3, 1, 2}));  // not yet
  EXPECT_THROW(editor.Delete(0), EDatabaseError);
  EXPECT_THROW(editor.Update(0, Record(9, "")), EDatabaseError);
  editor.Commit();

  const auto rows = ReadAll(table);
  ASSERT_EQ(rows.size(), 303u);
  EXPECT_EQ(rows[0][2].ToString(), LongMemo(3));
  for (int id = 100; id < 400; ++id) {
    const auto& row = rows[static_cast<std::size_t>(id - 97)];
    EXPECT_EQ(row[0].ToInt64(), id);
    if (id % 2)
      EXPECT_EQ(row[2].ToString(), LongMemo(id));
    else
      EXPECT_TRUE(row[2].IsNull());
  }
  EXPECT_EQ(ReadTableInfo(table).recordCount, 303);

  // Given up: the table stays as it was, and no new file is left behind.
  const auto before = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
  {
    TableEditor again(table);
    ASSERT_TRUE(again.TryAppendStreamed(Record(999, LongMemo(999))));
    again.Rollback();
  }
  {
    TableEditor dropped(table);
    ASSERT_TRUE(dropped.TryAppendStreamed(Record(998, LongMemo(998))));
  }
  EXPECT_EQ(ReadAll(table).size(), 303u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), before);
}

TEST(ParadoxStreamedAppend, AKeyedTableTakesKeysAboveEveryKeyBeforeAndRefusesTheRest) {
  TempDir dir;
  const auto table = dir / "KLJUC.DB";
  Make(table, 1, {10, 20, 30});
  TableEditor editor(table);
  // Below a stored key, or below the key before: not taken, nothing changed.
  EXPECT_FALSE(editor.TryAppendStreamed(Record(5, "")));
  EXPECT_THROW(editor.TryAppendStreamed(Record(30, "")), EKeyViolation);
  EXPECT_TRUE(editor.TryAppendStreamed(Record(35, LongMemo(35))));
  EXPECT_TRUE(editor.TryAppendStreamed(Record(36, "")));
  EXPECT_FALSE(editor.TryAppendStreamed(Record(34, "")));
  EXPECT_FALSE(editor.TryAppendStreamed(Record(36, "")));
  EXPECT_TRUE(editor.TryAppendStreamed(Record(40, "")));
  editor.Commit();
  EXPECT_EQ(Ids(table), (std::vector<std::int64_t>{10, 20, 30, 35, 36, 40}));
  const auto rows = ReadAll(table);
  EXPECT_EQ(rows[0][2].ToString(), LongMemo(10));
  EXPECT_EQ(rows[3][2].ToString(), LongMemo(35));

  // The refused ones go in by the ordinary way, and the index still finds every key.
  TableEditor later(table);
  later.Append(Record(5, ""));
  later.Append(Record(34, ""));
  EXPECT_THROW(later.Append(Record(36, "")), EKeyViolation);
  later.Commit();
  EXPECT_EQ(Ids(table), (std::vector<std::int64_t>{5, 10, 20, 30, 34, 35, 36, 40}));
}

TEST(ParadoxStreamedAppend, AutoIncrementNumbersContinueAcrossStreamedRecords) {
  TempDir dir;
  const auto table = dir / "STEVEC.DB";
  CreateTable(table, {{"Id", FieldKind::AutoInc, 0}, {"Ime", FieldKind::Alpha, 10}});
  TableEditor editor(table);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(editor.TryAppendStreamed({Variant::Null(), Variant::FromString("x")}));
  editor.Commit();
  editor.Append({Variant::Null(), Variant::FromString("y")});
  editor.Commit();
  EXPECT_EQ(Ids(table), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace selvane::paradox
