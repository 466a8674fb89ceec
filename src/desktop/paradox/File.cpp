#include "desktop/paradox/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane::paradox::detail {

File::File(const std::filesystem::path& path, Mode mode) : name_(path.string()), mode_(mode) {
  f_ = std::fopen(name_.c_str(), mode == Mode::Read ? "rb" : "wb");
  if (!f_) throw EDatabaseError(Format("%s: cannot open (%s)", {name_, std::strerror(errno)}));
  if (mode == Mode::Read) {
    if (fseeko(f_, 0, SEEK_END) != 0) {
      std::fclose(f_);
      throw EDatabaseError(name_ + ": cannot determine its size");
    }
    size_ = static_cast<std::uint64_t>(ftello(f_));
    pos_ = size_;
  }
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
    throw EDatabaseError(Format("%s: write failed (%s)", {name_, std::strerror(errno)}));
  size_ += n;
}

void File::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
  std::fflush(f_);
  if (fseeko(f_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      (n && std::fwrite(data, 1, n, f_) != n))
    throw EDatabaseError(Format("%s: write failed (%s)", {name_, std::strerror(errno)}));
  if (fseeko(f_, 0, SEEK_END) != 0) throw EDatabaseError(name_ + ": seek failed");
  if (offset + n > size_) size_ = offset + n;
}

void File::Close() {
  if (!f_) return;
  bool ok = std::fflush(f_) == 0;
  if (mode_ == Mode::CreateWrite) ok = ok && ::fsync(fileno(f_)) == 0;
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (!ok) throw EDatabaseError(Format("%s: write failed (%s)", {name_, std::strerror(errno)}));
}

std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& dbFile,
                                                   const std::string& extension) {
  const std::filesystem::path exact = CompanionPath(dbFile, extension);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string wanted = UpperCase(dbFile.stem().string() + extension);
  std::filesystem::path dir = dbFile.parent_path();
  if (dir.empty()) dir = ".";
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (UpperCase(it->path().filename().string()) == wanted) return it->path();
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
