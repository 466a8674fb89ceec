#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/Variant.h"

namespace selvane {

// The value of one long column (or any other block of bytes the statement keeps): bytes that
// always carry a zero byte after their end, so that long text can be handed out as a C
// string without that zero counting as part of the value.
class TBlobMemory {
 public:
  TBlobMemory() = default;

  const void* Data() const { return bytes_.data(); }
  void* Data() { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }
  bool Empty() const { return bytes_.empty(); }
  std::span<const std::uint8_t> View() const {
    return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
  }

  void Clear() { bytes_.clear(); }
  // Truncates, or grows with zero bytes.
  void Resize(std::size_t size) { bytes_.resize(size, '\0'); }
  void Assign(const void* data, std::size_t size);
  void Append(const void* data, std::size_t size);

  // The bytes up to the first zero byte.
  std::string TextUpToZero() const;
  // Every byte, zero bytes included.
  const std::string& ToString() const { return bytes_; }
  Bytes ToBytes() const;

 private:
  std::string bytes_;
};

}  // namespace selvane
