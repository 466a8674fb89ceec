#pragma once

// Field and table descriptions shared by the Paradox table reader and writer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "dataset/FieldType.h"

namespace selvane::paradox {

// Field type codes as they are stored in a table header.
enum class FieldKind : std::uint8_t {
  Alpha = 0x01,      // A: fixed-length text
  Date = 0x02,       // D
  Short = 0x03,      // S: 16-bit integer
  Long = 0x04,       // I: 32-bit integer
  Currency = 0x05,   // $: double shown as money
  Number = 0x06,     // N: double
  Logical = 0x09,    // L
  Memo = 0x0C,       // M: text blob
  Blob = 0x0D,       // B: binary blob
  FmtMemo = 0x0E,    // F: formatted memo blob
  Ole = 0x0F,        // O: OLE object blob
  Graphic = 0x10,    // G: picture blob
  Time = 0x14,       // T
  Timestamp = 0x15,  // @
  AutoInc = 0x16,    // +: 32-bit integer numbered by the table
  BCD = 0x17,        // #: packed decimal, always 17 bytes
  Bytes = 0x18,      // Y: fixed-length bytes
};

// The letter Paradox shows for a field type ("A", "N", "$", "#", ...); "?" for none.
char FieldKindLetter(FieldKind kind);
// True for the codes above; stored bytes outside them are refused by the reader.
bool IsKnownFieldKind(std::uint8_t code);
bool IsBlobKind(FieldKind kind);
// True for the types whose size is declared per field (length, blob leader, BCD digits).
bool HasDeclaredSize(FieldKind kind);
// The data set field type a Paradox field is presented as.
TFieldType ToFieldType(FieldKind kind);
// The Paradox field type used to store a data set field type; throws EDatabaseError for types
// a Paradox table cannot hold.
FieldKind FromFieldType(TFieldType type);

struct FieldDef {
  std::string name;  // UTF-8
  FieldKind kind = FieldKind::Alpha;
  // Alpha: length in bytes (1..255). Bytes: length (1..255). Memo, Blob, FmtMemo, Ole, Graphic:
  // the leader kept in the record (0..240; Memo and FmtMemo at least 1). BCD: digits after the
  // decimal point (0..32). Other types: ignored (their size is fixed).
  int size = 0;

  TFieldType DataType() const { return ToFieldType(kind); }
  // Bytes the field takes in a record.
  int StoredSize() const;
};

// Facts read from a table header.
struct TableInfo {
  int fileVersion = 0;  // header version byte: 3 (3.0), 4 (3.5), 5..9 (4.x), 10..11 (5.x), 12 (7.x)
  std::string VersionText() const;  // "3.0", "3.5", "4.x", "5.x" or "7.x"
  bool keyed = false;
  int keyFieldCount = 0;         // leading fields that form the primary key
  std::int64_t recordCount = 0;  // as the header states it
  int recordSize = 0;
  int headerSize = 0;
  int blockSize = 0;
  int codePage = 0;       // 0 when the header has none (3.x tables)
  std::string sortOrder;  // sort order name ("ascii", "ANSIINTL", ...), may be empty
  bool encrypted = false;
  std::int32_t nextAutoInc = 0;  // next value of an autoincrement field
  std::string tableName;         // the name stored in the header, UTF-8
  std::vector<FieldDef> fields;
};

// A write that would give two records the same primary key.
class EKeyViolation : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

}  // namespace selvane::paradox
