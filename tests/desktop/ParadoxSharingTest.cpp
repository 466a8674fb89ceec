// One table used by several processes: a writer commits while others read it, a reader finds
// the leftovers of a commit in progress or of a crash, or may not write the directory.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "ParadoxTestSupport.h"
#include "core/Exception.h"
#include "desktop/paradox/ParadoxReader.h"
#include "desktop/paradox/ParadoxWriter.h"
#include "desktop/paradox/TableLock.h"

namespace selvane::paradox {
namespace {

using testing::Dump;
using testing::ReadAll;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Long enough to live in the blob file, so a record and its memo sit in different files.
std::string MemoOf(std::int64_t id) { return std::string(300, static_cast<char>('a' + id % 26)); }

std::filesystem::path MakeTable(const TempDir& dir, int records) {
  const auto table = dir / "T.DB";
  CreateTable(table, {{"Id", FieldKind::Long, 0}, {"Opis", FieldKind::Memo, 10}}, 1);
  TableEditor editor(table);
  for (int i = 0; i < records; ++i)
    editor.Append({Variant::FromInteger(i), Variant::FromString(MemoOf(i))});
  editor.Commit();
  return table;
}

// Empty when the rows are exactly the records 0..n-1 the writer commits, else what is wrong.
std::string WholeTableFault(const std::vector<std::vector<Variant>>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].size() != 2 || rows[i][0].ToInt64() != static_cast<std::int64_t>(i))
      return "record " + std::to_string(i) + " is not the one committed";
    if (rows[i][1].ToString() != MemoOf(static_cast<std::int64_t>(i)))
      return "record " + std::to_string(i) + " has another record's memo";
  }
  return {};
}

// Runs `body` in a child process; its exit status (0: all went well).
int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ParadoxSharing, ReadersSeeWholeCommitsWhileAnotherProcessCommits) {
  TempDir dir;
  const auto table = MakeTable(dir, 1);
  constexpr int kCommits = 40;
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    int status = 0;
    try {
      // One editor for the whole run, as a data set that stays open keeps it.
      TableEditor editor(table);
      for (int i = 1; i <= kCommits; ++i) {
        editor.Append({Variant::FromInteger(i), Variant::FromString(MemoOf(i))});
        editor.Commit();
      }
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  std::size_t seen = 1;
  int reads = 0, failures = 0;
  std::string firstFailure;
  int raw = 0;
  bool writing = true;
  // Bounded by the writer's run and by count; the last read comes after the writer ended.
  for (bool last = false; !last && reads < 20000; ++reads) {
    last = !writing;
    if (writing && ::waitpid(writer, &raw, WNOHANG) == writer) writing = false;
    try {
      const auto rows = ReadAll(table);
      const std::string fault = WholeTableFault(rows);
      if ((!fault.empty() || rows.size() < seen) && !failures++)
        firstFailure = fault.empty() ? "a later read saw fewer records" : fault;
      seen = std::max(seen, rows.size());
    } catch (const Exception& e) {
      if (!failures++) firstFailure = e.Message();
    }
  }
  if (writing) ::waitpid(writer, &raw, 0);
  EXPECT_EQ(failures, 0) << firstFailure << " (" << reads << " reads)";
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << "the writer failed";
  const auto rows = ReadAll(table);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kCommits + 1)) << "a commit was lost";
  EXPECT_EQ(WholeTableFault(rows), "");
  EXPECT_GT(reads, 1);
}

TEST(ParadoxSharing, AReaderLeavesTheFilesOfACommitInProgressAlone) {
  TempDir dir;
  const auto table = MakeTable(dir, 3);
  const std::vector<std::uint8_t> partial = {1, 2, 3};
  {
    // Another writer has the table and is writing its new files.
    detail::TableLock other(table);
    other.Exclusive(detail::TableLock::Range::Writer);
    WriteFileBytes(dir / "T.DB.new", partial);
    WriteFileBytes(dir / "T.MB.new", partial);
    const auto rows = ReadAll(table);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(WholeTableFault(rows), "");
    EXPECT_EQ(ReadTableInfo(table).recordCount, 3);
    EXPECT_TRUE(std::filesystem::exists(dir / "T.DB.new"));
    EXPECT_TRUE(std::filesystem::exists(dir / "T.MB.new"));
  }
  // Once the table is free, what its writer left behind is cleared away.
  EXPECT_EQ(ReadAll(table).size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir / "T.DB.new"));
  EXPECT_FALSE(std::filesystem::exists(dir / "T.MB.new"));
}

TEST(ParadoxSharing, ACommitCutShortIsReadAsCommittedEvenWhereNothingMayBeWritten) {
  TempDir dir;
  const auto table = MakeTable(dir, 1);
  const auto oldMb = ReadFileBytes(dir / "T.MB");
  {
    TableEditor editor(table);
    editor.Append({Variant::FromInteger(1), Variant::FromString(MemoOf(1))});
    editor.Commit();
  }
  // A crash after the table file was renamed and before the blob file and index were: the
  // table file is new, the blob file beside it still old.
  std::filesystem::rename(dir / "T.MB", dir / "T.MB.new");
  std::filesystem::copy_file(dir / "T.PX", dir / "T.PX.new");
  WriteFileBytes(dir / "T.MB", oldMb);
  const std::string journal =
      "rename\tT.DB.new\tT.DB\nrename\tT.MB.new\tT.MB\nrename\tT.PX.new\tT.PX\nend\n";
  WriteFileBytes(dir / "T.DB.commit", std::vector<std::uint8_t>(journal.begin(), journal.end()));

  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  const int status = InChild([&] {
    // Permissions do not bind root; a reader without them is what this is about.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
    if (::access(dir.Path().c_str(), W_OK) == 0) return 11;
    const auto rows = ReadAll(table);
    if (rows.size() != 2) return 12;
    if (!WholeTableFault(rows).empty()) return 13;
    // Left for whoever may finish it.
    if (!std::filesystem::exists(dir / "T.DB.commit") || !std::filesystem::exists(dir / "T.MB.new"))
      return 14;
    return 0;
  });
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  EXPECT_EQ(status, 0) << "10 no other user, 11 directory writable, 12 wrong record count, "
                          "13 records torn, 14 leftovers touched";

  // A reader that may write the directory and finds the table free finishes the commit.
  const auto rows = ReadAll(table);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(WholeTableFault(rows), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "T.DB.commit"));
  EXPECT_FALSE(std::filesystem::exists(dir / "T.MB.new"));
  EXPECT_FALSE(std::filesystem::exists(dir / "T.PX.new"));
}

TEST(ParadoxSharing, AnEditorDoesNotWriteOverAnotherCommit) {
  TempDir dir;
  const auto table = MakeTable(dir, 1);
  TableEditor stale(table);
  ASSERT_EQ(InChild([&] {
              TableEditor other(table);
              other.Append({Variant::FromInteger(1), Variant::FromString(MemoOf(1))});
              other.Commit();
              return 0;
            }),
            0);
  // Refused when the key check meets the newer table, or at the latest when committing.
  EXPECT_THROW(
      {
        stale.Append({Variant::FromInteger(2), Variant::FromString(MemoOf(2))});
        stale.Commit();
      },
      EDatabaseError);
  // The other process's record is still there.
  const auto rows = ReadAll(table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(WholeTableFault(rows), "");
}

// The names in a directory, sorted.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ParadoxSharing, ReadingLeavesNothingBesideTheTable) {
  TempDir written;
  const auto original = MakeTable(written, 3);
  // The user's folder: the table as another program left it, never written by this codec.
  TempDir dir;
  for (const char* name : {"T.DB", "T.MB", "T.PX"})
    std::filesystem::copy_file(written / name, dir / name);
  const auto before = Listing(dir.Path());
  const auto table = dir / "T.DB";

  EXPECT_EQ(WholeTableFault(ReadAll(table)), "");
  EXPECT_EQ(ReadTableInfo(table).recordCount, 3);
  const auto dump = Dump("'" + table.string() + "'");
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(Listing(dir.Path()), before);

  // Once a writer has had the table, readers keep to its lock as before.
  {
    TableEditor editor(table);
    editor.Append({Variant::FromInteger(3), Variant::FromString(MemoOf(3))});
    editor.Commit();
  }
  EXPECT_TRUE(detail::TableLock::Exists(table));
  EXPECT_EQ(ReadAll(table).size(), 4u);
  EXPECT_EQ(ReadAll(original).size(), 3u);
}

}  // namespace
}  // namespace selvane::paradox
