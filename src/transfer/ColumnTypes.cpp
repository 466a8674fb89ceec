#include "transfer/ColumnTypes.h"

namespace selvane {

namespace {

// Longest CHAR each kind keeps (InterBase counts UTF-8 characters of four bytes).
std::uint16_t CharLimit(TDatabaseKind kind) {
  switch (kind) {
    case dkParadox:
      return 255;
    case dkInterBase:
      return 8191;
    default:
      return 8000;
  }
}

std::string Char(std::uint16_t size) { return "CHAR(" + std::to_string(size) + ")"; }

// The type for each kind, SQL Server's without its " NULL".
std::string BaseType(TFieldType type, std::uint16_t size, TDatabaseKind kind) {
  const bool paradox = kind == dkParadox;
  const bool interbase = kind == dkInterBase;
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
      if (size <= CharLimit(kind)) return Char(size);
      return paradox ? "MEMO" : interbase ? "BLOB SUB_TYPE TEXT" : "TEXT";
    case ftSmallint:
      return "SMALLINT";
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return "INTEGER";
    case ftLargeint:
      return paradox ? "NUMERIC(32,0)" : "BIGINT";
    case ftFloat:
      return interbase ? "DOUBLE PRECISION" : "FLOAT";
    case ftCurrency:
      return paradox ? "MONEY" : "DECIMAL(18,4)";
    case ftBCD:
      return paradox ? "NUMERIC(32,4)" : "DECIMAL(18,4)";
    case ftDate:
      return paradox || interbase ? "DATE" : "DATETIME";
    case ftTime:
      return "TIME";
    case ftDateTime:
      return paradox || interbase ? "TIMESTAMP" : "DATETIME";
    case ftBytes:
    case ftVarBytes:
      if (paradox && size > 0 && size <= 255) return "BYTES(" + std::to_string(size) + ")";
      return paradox || interbase ? "BLOB" : "IMAGE";
    case ftMemo:
      return paradox || interbase ? "BLOB" : "TEXT";
    case ftFmtMemo:  // formatting codes with zero bytes: binary, not text
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
      return paradox || interbase ? "BLOB" : "IMAGE";
    default:
      return Char(size);
  }
}

}  // namespace

std::string ColumnTypeText(TFieldType type, std::uint16_t size, TDatabaseKind destKind) {
  // The one type every kind writes alike: the leading zero and no nullability word.
  if (type == ftBoolean) return "CHAR(01)";
  std::string text = BaseType(type, size, destKind);
  if (IsOdbcKind(destKind)) text += " NULL";
  return text;
}

bool IsLargeObjectColumn(TFieldType type) {
  return type == ftBlob || type == ftMemo || type == ftGraphic;
}

}  // namespace selvane
