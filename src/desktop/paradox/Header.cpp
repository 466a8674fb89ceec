#include "desktop/paradox/Header.h"

#include <cstring>

#include "core/Exception.h"
#include "desktop/paradox/Binary.h"
#include "desktop/paradox/Cipher.h"
#include "desktop/paradox/TextCodec.h"

namespace selvane::paradox::detail {
namespace {

constexpr std::size_t kFieldInfo3 = 0x58;  // field descriptors of 3.x tables
constexpr std::size_t kFieldInfo4 = 0x78;  // ... of 4.x and later tables

std::size_t TableNameLength(int fileVersion) { return fileVersion >= 12 ? 261 : 79; }
std::size_t FieldInfoOffset(int fileVersion) {
  return fileVersion >= 5 ? kFieldInfo4 : kFieldInfo3;
}

// Expected stored size of a fixed-size type, 0 for the variable ones.
int FixedSize(FieldKind kind) {
  if (HasDeclaredSize(kind)) return 0;
  FieldDef f;
  f.kind = kind;
  return f.StoredSize();
}

bool IsPrintableName(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

HeaderFacts ParseHeader(const std::vector<std::uint8_t>& head, std::uint64_t fileSize,
                        const std::string& fileName, std::optional<int> codePageOverride) {
  auto fail = [&](const std::string& fault) -> void {
    throw EDatabaseError(fileName + ": " + fault);
  };
  const std::uint8_t* b = head.data();
  if (head.size() < kFieldInfo3)
    fail("file is too short to be a Paradox table (" + std::to_string(fileSize) + " bytes)");

  HeaderFacts h;
  TableInfo& info = h.info;
  info.recordSize = GetU16(b + 0x00);
  info.headerSize = GetU16(b + 0x02);
  h.fileType = b[0x04];
  const int blockCode = b[0x05];
  const std::uint32_t numRecords = GetU32(b + 0x06);
  h.usedBlocks = GetU16(b + 0x0A);
  h.fileBlocks = GetU16(b + 0x0C);
  h.firstBlock = GetU16(b + 0x0E);
  h.lastBlock = GetU16(b + 0x10);
  const int numFields = GetU16(b + 0x21);
  const int keyFields = GetU16(b + 0x23);
  const std::uint8_t sortOrderCode = b[0x29];
  info.fileVersion = b[0x39];
  info.nextAutoInc = static_cast<std::int32_t>(GetU32(b + 0x49));

  if (h.fileType == kFilePrimaryIndex) fail("this is a primary index file, not a table");
  if (h.fileType != kFileKeyed && h.fileType != kFileUnkeyed)
    fail("not a Paradox table (file type " + std::to_string(h.fileType) + ")");
  if (info.fileVersion < 3 || info.fileVersion > 12)
    fail("unknown file version " + std::to_string(info.fileVersion));
  const std::size_t fieldInfo = FieldInfoOffset(info.fileVersion);
  if (static_cast<std::size_t>(info.headerSize) < fieldInfo)
    fail("header size " + std::to_string(info.headerSize) + " is too small");
  if (static_cast<std::uint64_t>(info.headerSize) > fileSize)
    fail("file is truncated: the header needs " + std::to_string(info.headerSize) +
         " bytes, the file has " + std::to_string(fileSize));
  if (head.size() < static_cast<std::size_t>(info.headerSize))
    fail("header could not be read in full");
  if (blockCode < 1 || blockCode > 32) fail("absurd block size code " + std::to_string(blockCode));
  info.blockSize = blockCode * 1024;
  if (info.recordSize < 1 || info.recordSize > info.blockSize - 6)
    fail("absurd record size " + std::to_string(info.recordSize) + " for blocks of " +
         std::to_string(info.blockSize) + " bytes");
  if (numFields < 1 || numFields > 255)
    fail("absurd number of fields " + std::to_string(numFields));
  if (keyFields > numFields)
    fail("more key fields (" + std::to_string(keyFields) + ") than fields");
  info.keyed = h.fileType == kFileKeyed;
  info.keyFieldCount = info.keyed ? keyFields : 0;

  const std::size_t hs = static_cast<std::size_t>(info.headerSize);
  if (fieldInfo + 2 * static_cast<std::size_t>(numFields) > hs)
    fail("field descriptors do not fit in the header");
  if (info.fileVersion >= 5) info.codePage = GetU16(b + 0x6A);
  h.encryption = HeaderKey(b, hs);
  info.encrypted = h.encryption != 0;

  int sum = 0;
  for (int i = 0; i < numFields; ++i) {
    const std::uint8_t type = b[fieldInfo + 2 * i];
    const int size = b[fieldInfo + 2 * i + 1];
    const std::string which = "field " + std::to_string(i + 1);
    if (!IsKnownFieldKind(type)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", type);
      fail(which + " has an unknown type code " + hex);
    }
    FieldDef f;
    f.kind = static_cast<FieldKind>(type);
    if (IsBlobKind(f.kind)) {
      if (size < 10) fail(which + " is a blob field with an absurd size " + std::to_string(size));
      f.size = size - 10;
    } else if (f.kind == FieldKind::BCD) {
      if (size > 32) fail(which + " is a BCD field with " + std::to_string(size) + " decimals");
      f.size = size;
    } else if (f.kind == FieldKind::Alpha || f.kind == FieldKind::Bytes) {
      if (size < 1) fail(which + " has size 0");
      f.size = size;
    } else {
      if (size != FixedSize(f.kind))
        fail(which + " of type " + std::string(1, FieldKindLetter(f.kind)) + " has size " +
             std::to_string(size) + " instead of " + std::to_string(FixedSize(f.kind)));
      f.size = 0;
    }
    sum += f.StoredSize();
    info.fields.push_back(f);
  }
  if (sum != info.recordSize)
    fail("record size " + std::to_string(info.recordSize) +
         " in the header disagrees with its fields (" + std::to_string(sum) + " bytes)");

  // Text encoding: a code page given by the caller, else the header's, else what the sort
  // order implies for old tables.
  std::size_t p = fieldInfo + 2 * static_cast<std::size_t>(numFields) + 4 +
                  4 * static_cast<std::size_t>(numFields);
  const std::size_t nameLen = TableNameLength(info.fileVersion);
  if (p + nameLen > hs) fail("field names do not fit in the header");
  auto readString = [&](std::size_t at, std::size_t limit, std::string& out) -> std::size_t {
    const std::size_t end = limit < hs ? limit : hs;
    const void* nul = std::memchr(b + at, 0, end - at);
    if (!nul) return 0;
    const std::size_t len = static_cast<const std::uint8_t*>(nul) - (b + at);
    out.assign(reinterpret_cast<const char*>(b + at), len);
    return len + 1;
  };
  std::string rawTableName;
  if (!readString(p, p + nameLen, rawTableName))
    rawTableName.assign(reinterpret_cast<const char*>(b + p), nameLen);
  p += nameLen;
  std::vector<std::string> rawNames;
  for (int i = 0; i < numFields; ++i) {
    std::string name;
    const std::size_t used = p < hs ? readString(p, hs, name) : 0;
    if (!used) fail("name of field " + std::to_string(i + 1) + " runs past the header");
    rawNames.push_back(name);
    p += used;
  }
  // Field numbers, then the sort order name; encrypted tables may keep a byte per field
  // before them.
  for (std::size_t skip : {std::size_t{0}, static_cast<std::size_t>(numFields)}) {
    const std::size_t at = p + skip + 2 * static_cast<std::size_t>(numFields);
    std::string name;
    if (at < hs && readString(at, hs, name) && IsPrintableName(name)) {
      info.sortOrder = name;
      break;
    }
  }
  (void)sortOrderCode;

  if (codePageOverride) {
    h.iconvName = IconvName(*codePageOverride);
    h.textCodePage = *codePageOverride;
  } else if (info.fileVersion >= 5 && info.codePage != 0) {
    h.iconvName = IconvName(info.codePage);
    h.textCodePage = info.codePage;
  } else if (info.sortOrder.rfind("BLROM8", 0) == 0) {
    h.iconvName = "HP-ROMAN8";
  } else {
    h.iconvName = "CP437";
  }
  h.textEncodingKnown = IsKnownEncoding(h.iconvName);
  // A table in a code page nobody here knows still has its numbers and dates; only text is
  // out of reach. Names in plain ASCII read the same in every code page a table can have.
  std::optional<TextCodec> codec;
  if (h.textEncodingKnown) codec.emplace(h.iconvName, TextCodec::Direction::ToUtf8);
  auto decodeName = [&](const std::string& raw) {
    if (codec) return codec->Convert(raw);
    for (unsigned char c : raw)
      if (c >= 0x80) fail(UnknownCodePageFault(h.textCodePage));
    return raw;
  };
  info.tableName = decodeName(rawTableName);
  for (int i = 0; i < numFields; ++i) info.fields[i].name = decodeName(rawNames[i]);

  // The header's record count is only a claim: the reader counts what the data blocks hold
  // and reports a disagreement instead of refusing records that are there.
  info.recordCount = numRecords;
  return h;
}

std::string UnknownCodePageFault(int codePage) {
  return "the table's text is in code page " + std::to_string(codePage) +
         ", which is not known here; name the code page its text really uses (alias "
         "parameter CODEPAGE=N, paradox-dump --codepage N)";
}

int HeaderSizeFor(const TableInfo& info) {
  std::size_t need = FieldInfoOffset(info.fileVersion) + 6 * info.fields.size() + 4 +
                     TableNameLength(info.fileVersion) + 16;
  for (const auto& f : info.fields) need += f.name.size() * 2 + 1;  // room for re-encoding
  need += info.sortOrder.size() + 1;
  const std::size_t unit = 2048;
  return static_cast<int>((need + unit - 1) / unit * unit);
}

std::vector<std::uint8_t> BuildHeader(const TableInfo& info, int fileType, std::uint16_t usedBlocks,
                                      std::uint16_t firstBlock, std::uint16_t lastBlock,
                                      std::uint32_t encryptionKey) {
  std::vector<std::uint8_t> h(static_cast<std::size_t>(info.headerSize), 0);
  std::uint8_t* b = h.data();
  const int n = static_cast<int>(info.fields.size());
  PutU16(b + 0x00, static_cast<std::uint16_t>(info.recordSize));
  PutU16(b + 0x02, static_cast<std::uint16_t>(info.headerSize));
  b[0x04] = static_cast<std::uint8_t>(fileType);
  b[0x05] = static_cast<std::uint8_t>(info.blockSize / 1024);
  PutU32(b + 0x06, static_cast<std::uint32_t>(info.recordCount));
  PutU16(b + 0x0A, usedBlocks);
  PutU16(b + 0x0C, usedBlocks);
  PutU16(b + 0x0E, firstBlock);
  PutU16(b + 0x10, lastBlock);
  PutU16(b + 0x21, static_cast<std::uint16_t>(n));
  PutU16(b + 0x23, static_cast<std::uint16_t>(info.keyFieldCount));
  PutHeaderKey(b, info.fileVersion, encryptionKey);
  b[0x39] = static_cast<std::uint8_t>(info.fileVersion);
  PutU16(b + 0x3A, usedBlocks);
  // Values every engine-written table of the shared collection carries; their meaning is not
  // documented, so they are copied as found.
  b[0x3E] = 0x1F;
  b[0x3F] = 0x0F;
  b[0x56] = 0x20;
  PutU32(b + 0x49, static_cast<std::uint32_t>(info.nextAutoInc));
  if (info.fileVersion >= 5) {
    PutU16(b + 0x58, static_cast<std::uint16_t>(0x0100 | info.fileVersion));
    PutU16(b + 0x5A, static_cast<std::uint16_t>(0x0100 | info.fileVersion));
    PutU16(b + 0x64, static_cast<std::uint16_t>(n + 1));
    PutU16(b + 0x68, static_cast<std::uint16_t>(n));
    PutU16(b + 0x6A, static_cast<std::uint16_t>(info.codePage));
    b[0x6C] = 0x01;
    b[0x6D] = 0x01;
  }
  std::size_t p = FieldInfoOffset(info.fileVersion);
  for (const auto& f : info.fields) {
    b[p++] = static_cast<std::uint8_t>(f.kind);
    const int stored = f.kind == FieldKind::BCD ? f.size : f.StoredSize();
    b[p++] = static_cast<std::uint8_t>(stored);
  }
  p += 4 + 4 * static_cast<std::size_t>(n);  // run-time pointers, zero on disk
  TextCodec codec(IconvName(info.codePage), TextCodec::Direction::FromUtf8);
  const std::string table = codec.Convert(info.tableName);
  const std::size_t nameLen = TableNameLength(info.fileVersion);
  std::memcpy(b + p, table.data(), table.size() < nameLen ? table.size() : nameLen - 1);
  p += nameLen;
  auto put = [&](const std::string& s) {
    if (p + s.size() + 1 > h.size()) throw EDatabaseError("table header overflows");
    std::memcpy(b + p, s.data(), s.size());
    p += s.size() + 1;
  };
  for (const auto& f : info.fields) put(codec.Convert(f.name));
  for (int i = 0; i < n; ++i) {
    PutU16(b + p, static_cast<std::uint16_t>(i + 1));
    p += 2;
  }
  put(info.sortOrder);
  return h;
}

}  // namespace selvane::paradox::detail
