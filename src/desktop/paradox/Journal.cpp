#include "desktop/paradox/Journal.h"

#include <cctype>
#include <cstdio>
#include <fstream>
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
  const std::string stem = UpperCase(dbFile.stem().string());
  std::filesystem::path dir = dbFile.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& p = it->path();
    if (UpperCase(p.stem().string()) != stem) continue;
    if (IsCompanionExtension(UpperCase(p.extension().string()))) out.push_back(p);
  }
  return out;
}

void CommitSwap(const std::filesystem::path& dbFile, const FileSwap& swap) {
  const std::filesystem::path dir = dbFile.parent_path();
  std::ostringstream text;
  for (const auto& [from, to] : swap.renames)
    text << "rename\t" << from.filename().string() << '\t' << to.filename().string() << '\n';
  for (const auto& p : swap.removals) text << "remove\t" << p.filename().string() << '\n';
  text << "end\n";
  const std::string body = text.str();
  {
    File journal(JournalPath(dbFile), File::Mode::CreateWrite);
    journal.Write(body.data(), body.size());
    journal.Close();
  }
  SyncDirectory(dir);
  RecoverTable(dbFile);
}

}  // namespace detail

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
  using namespace detail;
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

}  // namespace

namespace detail {

WriteInProgress::WriteInProgress(const std::filesystem::path& dbFile) : key_(WriteKey(dbFile)) {
  WritesInProgress().insert(key_);
}

WriteInProgress::~WriteInProgress() {
  auto& writes = WritesInProgress();
  writes.erase(writes.find(key_));
}

}  // namespace detail

bool RecoverTable(const std::filesystem::path& dbFile) {
  using namespace detail;
  const std::filesystem::path journal = JournalPath(dbFile);
  const std::filesystem::path dir = dbFile.parent_path();
  std::error_code ec;
  if (!std::filesystem::exists(journal, ec)) return RemoveTemporaryFiles(dbFile);
  std::ifstream in(journal);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  bool complete = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      complete = true;
      break;
    }
    lines.push_back(Split(line, '\t'));
  }
  in.close();
  if (complete) {
    for (const auto& l : lines) {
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

}  // namespace selvane::paradox
