// Appending the way a copy fills a table: records go to the new files as they come, and the
// table changes only at Commit.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "ParadoxTestSupport.h"
#include "core/Exception.h"
#include "core/WriteFailed.h"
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

// Runs `body` in a child process whose files may not grow beyond `bytes` (a disk that is
// full for it); its exit status, -1 when it did not exit (a crash).
int InChildWithFileLimit(rlim_t bytes, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      // The write past the limit fails with EFBIG instead of ending the process.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{bytes, bytes};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(30);
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

// A commit whose files cannot be written (a full disk; here the journal's name is taken by a
// directory, and in a child process a file size limit) fails with the table as last committed;
// the editor goes on from there instead of writing through files it already gave up.
TEST(ParadoxStreamedAppend, AFailedWriteLeavesTheCommittedTableAndTheEditorUsable) {
  TempDir dir;
  const auto table = dir / "POLNO.DB";
  Make(table, 0, {1, 2});
  TableEditor editor(table);
  ASSERT_TRUE(editor.TryAppendStreamed(Record(3, LongMemo(3))));
  std::filesystem::create_directory(dir / "POLNO.DB.commit");
  EXPECT_THROW(editor.Commit(), EDatabaseError);
  EXPECT_FALSE(editor.HasChanges());
  EXPECT_THROW(editor.TryAppendStreamed(Record(4, "")), EDatabaseError);
  std::filesystem::remove(dir / "POLNO.DB.commit");
  EXPECT_EQ(Ids(table), (std::vector<std::int64_t>{1, 2}));

  ASSERT_TRUE(editor.TryAppendStreamed(Record(5, LongMemo(5))));
  editor.Commit();
  EXPECT_EQ(Ids(table), (std::vector<std::int64_t>{1, 2, 5}));

  // Writes refused part-way: every append after the first refused one fails the same way,
  // and the table keeps what was committed.
  const int status = InChildWithFileLimit(64 * 1024, [&] {
    TableEditor full(table);
    int refused = 0;
    for (int id = 100; id < 2000; ++id) {
      try {
        if (!full.TryAppendStreamed(Record(id, LongMemo(id)))) return 20;
      } catch (const EWriteFailed&) {
        ++refused;
      }
    }
    if (refused == 0) return 21;
    full.Rollback();
    return 0;
  });
  EXPECT_EQ(status, 0) << "20 not streamed, 21 nothing refused, other: crashed or threw";
  EXPECT_EQ(Ids(table), (std::vector<std::int64_t>{1, 2, 5}));
}

// A table holds at most 65535 blocks. The record that would need one more is a refused write
// like a full disk's (EWriteFailed), so that a copy ends the table there and counts what the
// table holds, instead of refusing each record that follows and losing what was streamed.
TEST(ParadoxStreamedAppend, ATableThatIsFullRefusesTheNextRecordAsAFailedWrite) {
  TempDir dir;
  const auto table = dir / "VELIKA.DB";
  CreateOptions options;
  options.blockSize = 1024;
  // One record per block.
  CreateTable(table,
              {{"Id", FieldKind::Long, 0},
               {"Ime", FieldKind::Alpha, 255},
               {"Kraj", FieldKind::Alpha, 255},
               {"Ulica", FieldKind::Alpha, 255}},
              0, options);
  TableEditor editor(table);
  const std::string text(255, 'x');
  auto record = [&](int id) {
    return std::vector<Variant>{Variant::FromInteger(id), Variant::FromString(text),
                                Variant::FromString(text), Variant::FromString(text)};
  };
  for (int id = 1; id <= 65535; ++id) ASSERT_TRUE(editor.TryAppendStreamed(record(id))) << id;
  EXPECT_THROW(editor.TryAppendStreamed(record(65536)), EWriteFailed);
}

}  // namespace
}  // namespace selvane::paradox
