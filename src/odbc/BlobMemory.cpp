#include "odbc/BlobMemory.h"

#include <cstring>

namespace selvane {

void TBlobMemory::Assign(const void* data, std::size_t size) {
  if (size == 0)
    bytes_.clear();
  else
    bytes_.assign(static_cast<const char*>(data), size);
}

void TBlobMemory::Append(const void* data, std::size_t size) {
  if (size > 0) bytes_.append(static_cast<const char*>(data), size);
}

std::string TBlobMemory::TextUpToZero() const {
  return std::string(bytes_.c_str(), strnlen(bytes_.c_str(), bytes_.size()));
}

Bytes TBlobMemory::ToBytes() const { return Bytes(bytes_.begin(), bytes_.end()); }

}  // namespace selvane
