#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Variant.h"

namespace selvane {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Byte stream: what a large-object field is read and written through.
class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Read and Write return how many bytes they moved; Read stops at the end of the data.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Returns the new position; a position outside 0..Size is clamped into it.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual std::int64_t Size() const = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Everything from the start, leaving the position at the end.
  Bytes ReadAll();
  std::string ReadAllText();
  void WriteBytes(const Bytes& bytes);
  void WriteText(const std::string& text);
  // Copies the whole of `source` (from its start) to the current position.
  void CopyFrom(TStream& source);
};

// Stream over bytes it owns; record buffers keep large objects in these.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(Bytes bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

  // Truncates or grows with zeros; the position stays within the new size.
  void SetSize(std::int64_t size);
  void Clear();
  // Replaces the content with the whole of `source`; the position goes to 0.
  void LoadFromStream(TStream& source);
  const Bytes& Memory() const { return bytes_; }

 private:
  Bytes bytes_;
  std::size_t position_ = 0;
};

}  // namespace selvane
