#pragma once

// Reading and writing the header of a table file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox::detail {

// File types of the header's byte 4.
constexpr int kFileKeyed = 0;
constexpr int kFilePrimaryIndex = 1;
constexpr int kFileUnkeyed = 2;

struct HeaderFacts {
  TableInfo info;
  int fileType = 0;
  std::uint16_t usedBlocks = 0;
  std::uint16_t fileBlocks = 0;
  std::uint16_t firstBlock = 0;
  std::uint16_t lastBlock = 0;
  std::uint32_t encryption = 0;   // the key of an encrypted table, 0 for none
  std::string iconvName;          // text encoding of the table's text
  int textCodePage = 0;           // the code page number behind it, 0 when none is named
  bool textEncodingKnown = true;  // false: text cannot be decoded (UnknownCodePageFault)
};

// Why text of a table in an unknown code page cannot be read, and how to name another.
std::string UnknownCodePageFault(int codePage);

// Smallest number of bytes that tells the header size (offset 2).
constexpr std::size_t kFixedHeaderSize = 0x78;

// Parses a table header. `head` holds the first bytes of the file, at least headerSize of
// them when the file has that many; fileSize is the whole file's size. Throws EDatabaseError
// "<fileName>: <fault>" for anything that is not a sound table header.
HeaderFacts ParseHeader(const std::vector<std::uint8_t>& head, std::uint64_t fileSize,
                        const std::string& fileName, std::optional<int> codePageOverride);

// The header bytes of a table (headerSize long) with the given counts; names are converted
// from UTF-8 to the table's code page (throws EConvertError on a name that does not convert).
// A non-zero encryptionKey marks the table as encrypted with that key.
std::vector<std::uint8_t> BuildHeader(const TableInfo& info, int fileType, std::uint16_t usedBlocks,
                                      std::uint16_t firstBlock, std::uint16_t lastBlock,
                                      std::uint32_t encryptionKey);

// Header size that BuildHeader uses for these fields.
int HeaderSizeFor(const TableInfo& info);

}  // namespace selvane::paradox::detail
