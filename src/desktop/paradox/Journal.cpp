#include "desktop/paradox/Journal.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/paradox/File.h"
#include "desktop/paradox/ParadoxWriter.h"

namespace selvane::paradox {
namespace detail {
namespace {

constexpr const char* kTempSuffix = ".new";
constexpr const char* kJournalSuffix = ".commit";

std::filesystem::path JournalPath(const std::filesystem::path& dbFile) {
  std::filesystem::path p = dbFile;
  p += kJournalSuffix;
  return p;
}

// A journal line names files by their plain names; anything else is refused.
bool PlainName(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos &&
         s.find('\t') == std::string::npos && s.find('\n') == std::string::npos;
}

void Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) throw EDatabaseError(Format("%s: cannot replace (%s)", {to.string(), ec.message()}));
}

// The lines of a complete journal; nullopt when there is none or it was cut short (the commit
// it belongs to never happened).
std::optional<std::vector<std::vector<std::string>>> ReadJournal(
    const std::filesystem::path& dbFile) {
  const std::filesystem::path journal = JournalPath(dbFile);
  std::error_code ec;
  if (!std::filesystem::exists(journal, ec)) return std::nullopt;
  std::string text;
  {
    File in(journal, File::Mode::Read);
    // A journal names a handful of files; anything longer is not ours.
    text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(in.Size(), 1 << 16)));
    text.resize(in.ReadAt(0, text.data(), text.size()));
  }
  std::vector<std::vector<std::string>> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (line == "end") return lines;
    lines.push_back(Split(line, '\t'));
  }
  return std::nullopt;
}

bool IsCompanionExtension(const std::string& upperExt) {
  if (upperExt == ".MB" || upperExt == ".PX" || upperExt == ".VAL" || upperExt == ".TV" ||
      upperExt == ".FAM")
    return true;
  return upperExt.size() == 4 && (upperExt[1] == 'X' || upperExt[1] == 'Y') &&
         std::isalnum(static_cast<unsigned char>(upperExt[2])) &&
         std::isalnum(static_cast<unsigned char>(upperExt[3]));
}

}  // namespace

std::filesystem::path TemporaryPath(const std::filesystem::path& finalPath) {
  std::filesystem::path p = finalPath;
  p += kTempSuffix;
  return p;
}

std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& dbFile) {
  std::vector<std::filesystem::path> out;
  const std::string stem = FoldNameCase(dbFile.stem().string());
  std::filesystem::path dir = dbFile.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    if (FoldNameCase(p.stem().string()) != stem) continue;
    if (IsCompanionExtension(UpperCase(p.extension().string()))) out.push_back(p);
  }
  return out;
}

void CommitSwap(const std::filesystem::path& dbFile, const FileSwap& swap, TableLock& lock) {
  const std::filesystem::path dir = dbFile.parent_path();
  std::ostringstream text;
  for (const auto& [from, to] : swap.renames)
    text << "rename\t" << from.filename().string() << '\t' << to.filename().string() << '\n';
  for (const auto& p : swap.removals) text << "remove\t" << p.filename().string() << '\n';
  text << "end\n";
  const std::string body = text.str();
  lock.Exclusive(TableLock::Range::Files);
  {
    File journal(JournalPath(dbFile), File::Mode::CreateWrite);
    journal.Write(body.data(), body.size());
    journal.Close();
  }
  SyncDirectory(dir);
  FinishInterruptedCommit(dbFile);
  lock.Release(TableLock::Range::Files);
}

namespace {

std::filesystem::path WriteKey(const std::filesystem::path& dbFile) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(dbFile, ec);
  return (ec ? dbFile : absolute).lexically_normal();
}

std::multiset<std::filesystem::path>& WritesInProgress() {
  static std::multiset<std::filesystem::path> writes;
  return writes;
}

// Temporary files of a write that never reached a complete journal.
bool RemoveTemporaryFiles(const std::filesystem::path& dbFile) {
  if (WritesInProgress().count(WriteKey(dbFile))) return false;
  std::error_code ec;
  bool removed = false;
  std::vector<std::filesystem::path> candidates = CompanionFiles(dbFile);
  candidates.push_back(dbFile);
  for (const char* ext : {".MB", ".PX", ".mb", ".px"}) {
    std::filesystem::path p = dbFile;
    p.replace_extension(ext);
    candidates.push_back(p);
  }
  for (const auto& p : candidates) {
    const auto tmp = TemporaryPath(p);
    if (std::filesystem::exists(tmp, ec)) removed |= std::filesystem::remove(tmp, ec);
  }
  return removed;
}

// Where the committed content of `file` is while a complete journal has not been carried
// out to its end: under the temporary name when that is still there.
std::filesystem::path CommittedPath(
    const std::filesystem::path& file,
    const std::optional<std::vector<std::vector<std::string>>>& journal) {
  if (!journal) return file;
  const std::filesystem::path dir = file.parent_path();
  std::error_code ec;
  for (const auto& l : *journal)
    if (l.size() == 3 && l[0] == "rename" && PlainName(l[1]) && PlainName(l[2]) &&
        l[2] == file.filename().string() && std::filesystem::exists(dir / l[1], ec))
      return dir / l[1];
  return file;
}

bool DirectoryWritable(const std::filesystem::path& dbFile) {
  const std::filesystem::path dir = dbFile.parent_path();
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

}  // namespace

WriteInProgress::WriteInProgress(const std::filesystem::path& dbFile) : key_(WriteKey(dbFile)) {
  WritesInProgress().insert(key_);
}

WriteInProgress::~WriteInProgress() {
  auto& writes = WritesInProgress();
  writes.erase(writes.find(key_));
}

bool WriteInProgress::Here(const std::filesystem::path& dbFile) {
  return WritesInProgress().count(WriteKey(dbFile)) > 0;
}

bool FinishInterruptedCommit(const std::filesystem::path& dbFile) {
  const std::filesystem::path journal = JournalPath(dbFile);
  const std::filesystem::path dir = dbFile.parent_path();
  std::error_code ec;
  if (!std::filesystem::exists(journal, ec)) return RemoveTemporaryFiles(dbFile);
  if (const auto lines = ReadJournal(dbFile)) {
    for (const auto& l : *lines) {
      if (l.size() == 3 && l[0] == "rename" && PlainName(l[1]) && PlainName(l[2])) {
        const auto from = dir / l[1];
        if (std::filesystem::exists(from, ec)) Rename(from, dir / l[2]);
      } else if (l.size() == 2 && l[0] == "remove" && PlainName(l[1])) {
        std::filesystem::remove(dir / l[1], ec);
      }
    }
    SyncDirectory(dir);
  }
  RemoveTemporaryFiles(dbFile);
  std::filesystem::remove(journal, ec);
  SyncDirectory(dir);
  return true;
}

namespace {

CommittedFiles OpenFiles(const std::filesystem::path& dbFile,
                         const std::optional<std::vector<std::vector<std::string>>>& journal) {
  CommittedFiles files{File(CommittedPath(dbFile, journal), File::Mode::Read), std::nullopt, {}};
  if (const auto mb = FindCompanion(dbFile, ".MB")) {
    try {
      files.mb.emplace(CommittedPath(*mb, journal), File::Mode::Read);
    } catch (const EDatabaseError& e) {
      files.mbFailure = e.Message();
    }
  }
  return files;
}

}  // namespace

CommittedFiles OpenCommitted(const std::filesystem::path& dbFile) {
  // Reading leaves nothing behind: a table no writer of this codec ever had has no lock file,
  // and is read without one. A writer makes the lock file before its first new file, so when
  // there is still none once both files are open, no swap can have come between the two
  // opens; otherwise the table is opened again under the lock.
  if (!TableLock::Exists(dbFile)) {
    CommittedFiles files = OpenFiles(dbFile, ReadJournal(dbFile));
    if (!TableLock::Exists(dbFile)) return files;
  }
  TableLock lock(dbFile, TableLock::Open::ExistingOnly);
  // Repairs are for whoever has the table to itself; everybody else reads around them.
  bool repaired = false;
  if (lock.Present() && DirectoryWritable(dbFile) && lock.TryExclusive(TableLock::Range::Writer) &&
      lock.TryExclusive(TableLock::Range::Files)) {
    try {
      FinishInterruptedCommit(dbFile);
      repaired = true;
    } catch (const EDatabaseError&) {
      // Files this process may not rename: the committed state is read as it stands.
    }
  }
  if (!repaired) {
    lock.Release(TableLock::Range::Writer);
    lock.Shared(TableLock::Range::Files);
  }
  std::optional<std::vector<std::vector<std::string>>> journal;
  if (!repaired) journal = ReadJournal(dbFile);
  return OpenFiles(dbFile, journal);
}

}  // namespace detail

bool RecoverTable(const std::filesystem::path& dbFile) {
  detail::TableLock lock(dbFile);
  lock.Exclusive(detail::TableLock::Range::Writer);
  lock.Exclusive(detail::TableLock::Range::Files);
  return detail::FinishInterruptedCommit(dbFile);
}

}  // namespace selvane::paradox
