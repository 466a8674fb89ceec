#include "dataset/Stream.h"

#include <algorithm>
#include <cstring>

namespace selvane {

Bytes TStream::ReadAll() {
  SetPosition(0);
  Bytes out(static_cast<std::size_t>(std::max<std::int64_t>(Size(), 0)));
  std::size_t got = 0;
  while (got < out.size()) {
    const std::size_t n = Read(out.data() + got, out.size() - got);
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return out;
}

std::string TStream::ReadAllText() {
  const Bytes bytes = ReadAll();
  return std::string(bytes.begin(), bytes.end());
}

void TStream::WriteBytes(const Bytes& bytes) {
  if (!bytes.empty()) Write(bytes.data(), bytes.size());
}

void TStream::WriteText(const std::string& text) {
  if (!text.empty()) Write(text.data(), text.size());
}

void TStream::CopyFrom(TStream& source) {
  source.SetPosition(0);
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const std::size_t n = source.Read(chunk, sizeof chunk);
    if (n == 0) break;
    Write(chunk, n);
  }
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  if (position_ >= bytes_.size()) return 0;
  const std::size_t n = std::min(count, bytes_.size() - position_);
  std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = static_cast<std::int64_t>(position_);
  if (origin == TSeekOrigin::soEnd) base = Size();
  const std::int64_t target = std::clamp<std::int64_t>(base + offset, 0, Size());
  position_ = static_cast<std::size_t>(target);
  return target;
}

void TMemoryStream::SetSize(std::int64_t size) {
  bytes_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  position_ = std::min(position_, bytes_.size());
}

void TMemoryStream::Clear() {
  bytes_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  if (&source == this) {
    position_ = 0;
    return;
  }
  bytes_ = source.ReadAll();
  position_ = 0;
}

}  // namespace selvane
