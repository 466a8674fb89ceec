#pragma once

// Streaming reader of Paradox tables (.DB with its .MB blob file).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox {

struct ReadOptions {
  // Code page used for text instead of the one in the header (tables whose header lies about
  // their text). Empty: the header's code page, or 437 when it has none.
  std::optional<int> codePage;
  // When false, memo and blob values kept in the .MB file come back as null and the file is
  // not opened (a table whose blob file is lost); RecordFaults counts them.
  bool readBlobs = true;
};

// What of the record Next returned last could not be read exactly.
struct RecordFaults {
  // Text values holding bytes the code page cannot map; each such byte became U+FFFD.
  int undecodableValues = 0;
  std::string firstUndecodableField;
  // Large values left null because the blob file is not read.
  int blobsLeftNull = 0;
};

// A header whose record count disagrees with the records its data blocks hold.
struct CountDisagreement {
  std::int64_t headerCount = 0;
  std::int64_t blockCount = 0;
};

// One table opened for reading. Records are read block by block along the block chain, so
// memory does not grow with the number of records. Every failure is an EDatabaseError whose
// message names the file and the fault.
//
// Text in a code page not known here (see TextCodec) fails where it must be decoded, with a
// message that names the code page and how to choose another; every other value reads.
//
// Values, one Variant per field in field order; a blank field is null:
//   Alpha, Memo           String (UTF-8)
//   Short, Long, AutoInc  Integer
//   Number, Currency      Float (the stored double, unrounded)
//   BCD                   String, exact decimal text ("-12.3400")
//   Logical               Boolean
//   Date, Time, Timestamp DateTime (Time as a fraction of a day)
//   Blob, FmtMemo, Ole, Graphic, Bytes  Bytes, as stored (FmtMemo is a binary rich-text
//                         structure; Graphic and Ole keep their 8-byte stored header)
class TableReader {
 public:
  explicit TableReader(const std::filesystem::path& dbFile, ReadOptions options = {});
  ~TableReader();
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  const TableInfo& Info() const;
  const std::filesystem::path& FileName() const;

  // Reads the next record in file order into `values`; false at the end of the table.
  bool Next(std::vector<Variant>& values);
  // Starts again at the first record.
  void Rewind();
  // Records returned by Next since the start or the last Rewind.
  std::int64_t Position() const;
  // Moves past the next record without decoding it; false at the end of the table.
  bool Skip();

  const RecordFaults& LastRecordFaults() const;
  // Once Next or Skip has returned false: the disagreement of the header's count with the
  // blocks, when there is one.
  std::optional<CountDisagreement> HeaderCountDisagreement() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads only the header (fast; for listings and field definitions). codePage as in
// ReadOptions: it decodes the table's and fields' names.
TableInfo ReadTableInfo(const std::filesystem::path& dbFile,
                        std::optional<int> codePage = std::nullopt);

// The name of a code page for messages and listings ("CP1250"); see TextCodec for conversions.
std::string CodePageName(int codePage);

}  // namespace selvane::paradox
