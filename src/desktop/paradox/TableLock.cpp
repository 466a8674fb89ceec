#include "desktop/paradox/TableLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane::paradox::detail {

namespace {

std::filesystem::path LockPath(const std::filesystem::path& dbFile) {
  std::filesystem::path path = dbFile;
  path += ".lock";
  return path;
}

}  // namespace

TableLock::TableLock(const std::filesystem::path& dbFile, Open open) : file_(LockPath(dbFile)) {
  const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  fd_ = ::open(file_.c_str(), O_RDWR | (open == Open::CreateFile ? O_CREAT : 0) | flags, 0666);
  writable_ = fd_ >= 0;
  if (fd_ < 0) fd_ = ::open(file_.c_str(), O_RDONLY | flags);
  struct stat st {};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd_);
    throw EDatabaseError(PrintableText(file_.string()) + ": not a regular file");
  }
}

TableLock::~TableLock() {
  if (fd_ >= 0) ::close(fd_);  // drops every lock of this description
}

bool TableLock::Set(Range range, short type, bool wait) {
  if (fd_ < 0) return true;
  if (type == F_WRLCK && !writable_) {
    if (!wait) return false;
    throw EDatabaseError(PrintableText(file_.string()) + ": cannot lock (read-only)");
  }
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(range);
  fl.l_len = 1;
  for (;;) {
    if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
    throw EDatabaseError(
        Format("%s: cannot lock (%s)", {PrintableText(file_.string()), std::strerror(errno)}));
  }
}

bool TableLock::Exists(const std::filesystem::path& dbFile) {
  struct stat st {};
  return ::lstat(LockPath(dbFile).c_str(), &st) == 0;
}

void TableLock::Exclusive(Range range) { Set(range, F_WRLCK, true); }
void TableLock::Shared(Range range) { Set(range, F_RDLCK, true); }
bool TableLock::TryExclusive(Range range) { return Set(range, F_WRLCK, false); }
void TableLock::Release(Range range) { Set(range, F_UNLCK, false); }

}  // namespace selvane::paradox::detail
