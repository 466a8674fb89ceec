#include "odbcdataset/ColumnTypes.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/Text.h"

namespace selvane {

namespace {

// A field's Size is 16-bit; longer columns are read as large objects instead.
constexpr SQLULEN kMaxFieldSize = 32767;

std::uint16_t Size16(SQLULEN size) { return static_cast<std::uint16_t>(size); }

}  // namespace

TColumnField ColumnField(THstmt& statement, int col) {
  TColumnField result;
  const SQLSMALLINT sqlType = statement.ColSqlType(col);
  const SQLSMALLINT cType = statement.ColCType(col);
  const SQLULEN size = statement.ColSize(col);
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      if (size == 0 || size > kMaxFieldSize) {
        result.type = ftMemo;
      } else {
        result.type = ftString;
        result.size = Size16(size);
      }
      break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      result.type = ftMemo;
      break;
    case SQL_GUID:
      result.type = ftString;
      result.size = 36;
      result.guid = true;
      break;
    case SQL_NUMERIC:
    case SQL_DECIMAL: {
      const SQLSMALLINT scale = statement.ColScale(col);
      if (cType != SQL_C_CHAR) {
        result.type = ftFloat;
      } else if (scale <= 0 && size <= 18) {
        result.type = ftLargeint;
      } else if (scale <= 4 && size <= 18) {
        result.type = ftBCD;
        result.size = static_cast<std::uint16_t>(scale);
      } else {
        // Sign, point and every digit.
        result.type = ftString;
        result.size = Size16(std::min<SQLULEN>(size + 2, kMaxFieldSize));
      }
      break;
    }
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
      result.type = ftFloat;
      break;
    case SQL_INTEGER:
      result.type = cType == SQL_C_ULONG ? ftLargeint : ftInteger;
      break;
    case SQL_SMALLINT:
      result.type = cType == SQL_C_SSHORT ? ftSmallint : ftWord;
      break;
    case SQL_TINYINT:
      result.type = cType == SQL_C_STINYINT ? ftSmallint : ftWord;
      break;
    case SQL_BIGINT:
      result.type = ftLargeint;
      break;
    case SQL_BIT:
      result.type = ftBoolean;
      break;
    case SQL_TYPE_DATE:
      result.type = ftDate;
      break;
    case SQL_TYPE_TIME:
      result.type = ftTime;
      break;
    case SQL_TYPE_TIMESTAMP:
      result.type = ftDateTime;
      break;
    case SQL_BINARY:
    case SQL_VARBINARY:
      if (size == 0 || size > kMaxFieldSize) {
        result.type = ftBlob;
      } else {
        // Each value keeps its own length: the size a driver gives a binary column need not
        // be what its values measure (SQLite's says 255 of any BLOB), and zero padding would
        // change them. A fixed column's values are full anyway.
        result.type = ftVarBytes;
        result.size = Size16(size);
      }
      break;
    case SQL_LONGVARBINARY:
      result.type = ftBlob;
      break;
    default:
      result.type = ftUnknown;
      break;
  }
  return result;
}

std::optional<std::int64_t> DecimalTextToScaled(const std::string& input) {
  const std::string text = Trim(input);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint64_t>::max() / 10;
  std::uint64_t value = 0;
  int digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    if (value > kLimit) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
      if (decimals == 4) {
        // Digits beyond the fourth decimal must be zeros, or the value would change.
        if (text[i] != '0') return std::nullopt;
        continue;
      }
      if (value > kLimit) return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++decimals;
    }
  }
  if (i != text.size() || digits == 0) return std::nullopt;
  for (; decimals < 4; ++decimals) {
    if (value > kLimit) return std::nullopt;
    value *= 10;
  }
  const std::uint64_t max = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (value > max) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

std::string ScaledToDecimalText(std::int64_t scaled) {
  const bool negative = scaled < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return negative ? "-" + text : text;
}

std::string GuidBytesToText(const std::uint8_t* b) {
  SQLGUID guid;
  std::memcpy(&guid, b, sizeof guid);
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

std::optional<std::string> GuidTextToBytes(const std::string& input) {
  std::string text = Trim(input);
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return std::nullopt;
  std::string hex;
  for (char c : text)
    if (c != '-') hex += c;
  if (hex.size() != 32) return std::nullopt;
  std::uint8_t raw[16];
  for (int i = 0; i < 16; ++i) {
    unsigned value = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i * 2 + k])));
      if (c >= '0' && c <= '9')
        value = value * 16 + static_cast<unsigned>(c - '0');
      else if (c >= 'A' && c <= 'F')
        value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    raw[i] = static_cast<std::uint8_t>(value);
  }
  SQLGUID guid;
  guid.Data1 = (std::uint32_t{raw[0]} << 24) | (std::uint32_t{raw[1]} << 16) |
               (std::uint32_t{raw[2]} << 8) | raw[3];
  guid.Data2 = static_cast<SQLUSMALLINT>((raw[4] << 8) | raw[5]);
  guid.Data3 = static_cast<SQLUSMALLINT>((raw[6] << 8) | raw[7]);
  std::memcpy(guid.Data4, raw + 8, 8);
  std::string bytes(sizeof guid, '\0');
  std::memcpy(bytes.data(), &guid, sizeof guid);
  return bytes;
}

}  // namespace selvane
