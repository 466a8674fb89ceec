#pragma once

// Reads a Paradox table with Debian's pxlib, as an independent check of the tables we read
// and write. Blob fields are not read (pxlib's blob reader is not reliable); they come back
// as null, and so do fields of zero bytes (blank in every type).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Variant.h"

namespace selvane::paradox::testing {

struct PxlibTable {
  bool opened = false;
  int recordCount = 0;
  std::vector<int> types;  // pxlib's type codes, the same as the file's
  std::vector<std::vector<Variant>> records;
};

// What pxlib reads of a header, of a table or of an index file: the file type, the count of
// fields it orders by (a table's key fields), an index file's first indexed field (its number
// in the table) and the table's AutoInc number. Nothing when pxlib refuses the file.
struct PxlibHeader {
  int fileType = 0;
  int keyFields = 0;
  int indexField = 0;
  int autoInc = 0;
};
std::optional<PxlibHeader> ReadPxlibHeader(const std::filesystem::path& file);

// Values in the reader's forms: text UTF-8, dates as TDateTime, BCD as normalized decimal
// text. Empty when pxlib refuses the file.
PxlibTable ReadWithPxlib(const std::filesystem::path& dbFile);

}  // namespace selvane::paradox::testing
