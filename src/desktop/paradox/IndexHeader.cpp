#include "desktop/paradox/IndexHeader.h"

#include <cstring>

#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/TextCodec.h"

namespace selvane::paradox::detail {
namespace {

// By record number (3, 6) or by the table's key (5, 8); single field (3, 5) or named (6, 8).
constexpr int kSingleByNumber = 3;
constexpr int kSingleByKey = 5;
constexpr int kNamedByNumber = 6;
constexpr int kNamedByKey = 8;
// An index by record number orders by record number and block after the indexed fields.
constexpr int kNumberBookkeeping = 2;
constexpr std::uint16_t kDescendingBit = 0x8000;
constexpr std::uint8_t kCaseInsensitiveBit = 0x01;
constexpr std::size_t kFlagsOffset = 0x55;

}  // namespace

SecondaryIndexHeader ParseSecondaryIndexHeader(const std::vector<std::uint8_t>& head,
                                               const std::string& fileName, int tableKeyFields,
                                               const std::string& iconvName) {
  auto fail = [&](const std::string& fault) -> void {
    throw EDatabaseError(fileName + ": " + PrintableText(fault));
  };
  if (head.size() < 0x78) fail("file is too short to be a secondary index");
  const std::uint8_t* b = head.data();
  const int fileType = b[0x04];
  const bool byKey = fileType == kSingleByKey || fileType == kNamedByKey;
  if (!byKey && fileType != kSingleByNumber && fileType != kNamedByNumber)
    fail("not a secondary index (file type " + std::to_string(fileType) + ")");
  const std::size_t headerSize = GetU16(b + 0x02);
  if (headerSize > head.size()) fail("header could not be read in full");
  const int numFields = GetU16(b + 0x21);
  const int orderedBy = GetU16(b + 0x23);
  const int fileVersion = b[0x39];
  const int indexed = orderedBy - (byKey ? tableKeyFields : kNumberBookkeeping);
  if (numFields < 1 || numFields > 255 || indexed < 1 || indexed > numFields)
    fail("absurd field counts (" + std::to_string(numFields) + " fields, " +
         std::to_string(orderedBy) + " ordered by)");

  const std::size_t fieldInfo = fileVersion >= 5 ? 0x78 : 0x58;
  const std::size_t nameLength = fileVersion >= 12 ? 261 : 79;
  std::size_t p = fieldInfo + 6 * static_cast<std::size_t>(numFields) + 4 + nameLength;
  auto readString = [&](std::string& out) {
    if (p >= headerSize) fail("header ends inside its names");
    const void* nul = std::memchr(b + p, 0, headerSize - p);
    if (!nul) fail("a name runs past the header");
    const std::size_t len = static_cast<const std::uint8_t*>(nul) - (b + p);
    out.assign(reinterpret_cast<const char*>(b + p), len);
    p += len + 1;
  };
  std::string ignored;
  for (int i = 0; i < numFields; ++i) readString(ignored);
  if (p + 2 * static_cast<std::size_t>(numFields) > headerSize)
    fail("field numbers run past the header");

  SecondaryIndexHeader index;
  index.composite = fileType == kNamedByKey || fileType == kNamedByNumber;
  for (int i = 0; i < indexed; ++i) {
    const std::uint16_t number = GetU16(b + p + 2 * static_cast<std::size_t>(i));
    if (number & kDescendingBit) index.descending = true;
    const int field = number & ~kDescendingBit;
    if (field < 1 || field > 255) fail("indexed field number " + std::to_string(field));
    index.fieldNumbers.push_back(field);
  }
  p += 2 * static_cast<std::size_t>(numFields);
  std::string sortOrder;
  readString(sortOrder);
  if (index.composite) {
    std::string raw;
    readString(raw);
    if (raw.empty()) fail("the index has no name");
    index.name = TextCodec(iconvName, TextCodec::Direction::ToUtf8).Convert(raw);
  }
  index.caseInsensitive = (b[kFlagsOffset] & kCaseInsensitiveBit) != 0;
  return index;
}

}  // namespace selvane::paradox::detail
