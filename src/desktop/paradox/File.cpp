#include "desktop/paradox/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/Exception.h"
#include "core/Text.h"
#include "core/WriteFailed.h"

namespace selvane::paradox::detail {

File::File(const std::filesystem::path& path, Mode mode)
    : name_(PrintableText(path.string())), mode_(mode) {
  // Non-blocking, so that a named pipe or a device under a table's name cannot hold the open
  // forever; the check below refuses them at once. Regular files ignore the flag.
  const int flags = (mode == Mode::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC) | O_NONBLOCK |
                    O_CLOEXEC | O_NOCTTY;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw EDatabaseError(name_ + ": not a regular file");
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    const std::string message = Format("%s: cannot open (%s)", {name_, std::strerror(errno)});
    if (mode == Mode::Read) throw EDatabaseError(message);
    throw EWriteFailed(message);
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EDatabaseError(name_ + ": not a regular file");
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
      !(f_ = ::fdopen(fd, mode == Mode::Read ? "rb" : "wb"))) {
    const int err = errno;
    ::close(fd);
    throw EDatabaseError(Format("%s: cannot open (%s)", {name_, std::strerror(err)}));
  }
  if (mode == Mode::Read) {
    if (fseeko(f_, 0, SEEK_END) != 0) {
      std::fclose(f_);
      throw EDatabaseError(name_ + ": cannot determine its size");
    }
    size_ = static_cast<std::uint64_t>(ftello(f_));
    pos_ = size_;
  }
}

File::File(File&& other) noexcept
    : name_(std::move(other.name_)),
      f_(std::exchange(other.f_, nullptr)),
      size_(other.size_),
      pos_(other.pos_),
      mode_(other.mode_) {}

std::pair<std::uint64_t, std::uint64_t> File::Identity() const {
  struct stat st {};
  if (!f_ || ::fstat(fileno(f_), &st) != 0) return {0, 0};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

File::~File() {
  if (f_) std::fclose(f_);
}

std::size_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) {
  if (offset >= size_) return 0;
  if (pos_ != offset) {
    if (fseeko(f_, static_cast<off_t>(offset), SEEK_SET) != 0)
      throw EDatabaseError(name_ + ": seek failed");
  }
  const std::size_t got = std::fread(buffer, 1, n, f_);
  if (got < n && std::ferror(f_)) throw EDatabaseError(name_ + ": read error");
  pos_ = offset + got;
  return got;
}

void File::ReadExact(std::uint64_t offset, void* buffer, std::size_t n, const std::string& what) {
  if (offset > size_ || n > size_ - offset || ReadAt(offset, buffer, n) != n)
    throw EDatabaseError(Format("%s: file is truncated: %s lies beyond its end (%s bytes)",
                                {name_, what, std::to_string(size_)}));
}

void File::Write(const void* data, std::size_t n) {
  if (n && std::fwrite(data, 1, n, f_) != n)
    throw EWriteFailed(Format("%s: write failed (%s)", {name_, std::strerror(errno)}));
  size_ += n;
}

void File::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
  std::fflush(f_);
  if (fseeko(f_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      (n && std::fwrite(data, 1, n, f_) != n))
    throw EWriteFailed(Format("%s: write failed (%s)", {name_, std::strerror(errno)}));
  if (fseeko(f_, 0, SEEK_END) != 0) throw EDatabaseError(name_ + ": seek failed");
  if (offset + n > size_) size_ = offset + n;
}

void File::Close() {
  if (!f_) return;
  bool ok = std::fflush(f_) == 0;
  if (mode_ == Mode::CreateWrite) ok = ok && ::fsync(fileno(f_)) == 0;
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (!ok) throw EWriteFailed(Format("%s: write failed (%s)", {name_, std::strerror(errno)}));
}

std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& dbFile,
                                                   const std::string& extension) {
  const std::filesystem::path exact = CompanionPath(dbFile, extension);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  return FindIgnoringCase(dbFile.parent_path(), dbFile.stem().string() + extension);
}

std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& directory,
                                                      const std::string& name) {
  const std::filesystem::path dir = directory.empty() ? std::filesystem::path(".") : directory;
  std::error_code ec;
  if (std::filesystem::exists(dir / name, ec)) return directory / name;
  const std::string wanted = FoldNameCase(name);
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (FoldNameCase(it->path().filename().string()) == wanted)
      return directory / it->path().filename();
  return std::nullopt;
}

std::filesystem::path CompanionPath(const std::filesystem::path& dbFile,
                                    const std::string& extension) {
  const std::string ext = dbFile.extension().string();
  const bool lower = !ext.empty() && ext == LowerCase(ext) && ext != UpperCase(ext);
  std::filesystem::path p = dbFile;
  p.replace_extension(lower ? LowerCase(extension) : extension);
  return p;
}

void SyncDirectory(const std::filesystem::path& dir) {
  const std::string d = dir.empty() ? std::string(".") : dir.string();
  const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace selvane::paradox::detail
