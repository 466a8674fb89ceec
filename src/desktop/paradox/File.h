#pragma once

// Plain file access for the codec: positioned reads and writes with clear errors. Only
// regular files are opened: anything else under a table's name (a named pipe, a directory, a
// device) is refused at once instead of blocking or reading endlessly.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::paradox::detail {

class File {
 public:
  enum class Mode { Read, CreateWrite };
  File(const std::filesystem::path& path, Mode mode);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&&) = delete;

  // The path as messages show it (see PrintableText).
  const std::string& Name() const { return name_; }
  std::uint64_t Size() const { return size_; }
  // Reads up to n bytes at offset; returns how many were there.
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n);
  // Reads exactly n bytes or throws EDatabaseError naming the file and `what`.
  void ReadExact(std::uint64_t offset, void* buffer, std::size_t n, const std::string& what);
  void Write(const void* data, std::size_t n);
  void WriteAt(std::uint64_t offset, const void* data, std::size_t n);
  std::uint64_t WritePosition() const { return size_; }
  // Device and inode of the open file: which file it is, whatever it is called now.
  std::pair<std::uint64_t, std::uint64_t> Identity() const;
  // Flushes to the disk (fsync) and closes; throws on failure.
  void Close();

 private:
  std::string name_;
  std::FILE* f_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
  Mode mode_;
};

// The entry of `directory` called `name` whatever the letter case of either (every letter, not
// only ASCII: ČŠŽ.MB is found for čšž.mb); the exact spelling wins when both exist. nullopt
// when there is none. Every lookup of a table or companion file by name goes through here.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& directory,
                                                      const std::string& name);

// The companion file of a table with the given extension (".MB", ".PX"), found whatever the
// letter case of its name; nullopt when there is none.
std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& dbFile,
                                                   const std::string& extension);
// Where a companion file is written: the table's stem with the extension in the same letter
// case as the table's own extension.
std::filesystem::path CompanionPath(const std::filesystem::path& dbFile,
                                    const std::string& extension);

// fsync of a directory, so that renames in it are durable.
void SyncDirectory(const std::filesystem::path& dir);

}  // namespace selvane::paradox::detail
