#pragma once

// Which field a result column becomes, and the exact text forms of decimal values that do not
// fit a double.

#include <cstdint>
#include <optional>
#include <string>

#include "dataset/FieldType.h"
#include "odbc/Stmt.h"

namespace selvane {

struct TColumnField {
  TFieldType type = ftUnknown;
  std::uint16_t size = 0;
  // A GUID read as its 16 bytes and shown as text.
  bool guid = false;
};

// The field of result column `col` (1-based) of an executed statement:
//   character columns, narrow or wide          ftString, sized in characters (too long: ftMemo)
//   long character columns, narrow or wide     ftMemo
//   GUID                                       ftString of 36 characters
//   NUMERIC, DECIMAL                           ftFloat up to 15 digits (a double holds them
//                                              exactly); wider: ftLargeint without decimals,
//                                              ftBCD with up to 4, otherwise exact text
//   FLOAT, REAL, DOUBLE                        ftFloat
//   INTEGER                                    ftInteger (unsigned: ftLargeint)
//   SMALLINT, TINYINT                          ftSmallint when read signed, else ftWord
//   BIGINT                                     ftLargeint
//   BIT                                        ftBoolean
//   DATE, TIME, TIMESTAMP                      ftDate, ftTime, ftDateTime
//   BINARY, VARBINARY                          ftVarBytes (too long: ftBlob)
//   LONGVARBINARY                              ftBlob
//   anything else                              ftUnknown (no field; the column keeps its slot)
TColumnField ColumnField(THstmt& statement, int col);

// "-123.4500" → -1234500 (value × 10000); nothing when it is no decimal number or does not fit.
std::optional<std::int64_t> DecimalTextToScaled(const std::string& text);
// -1234500 → "-123.45" (trailing zeros of the fraction dropped).
std::string ScaledToDecimalText(std::int64_t scaled);

// The 16 bytes of an ODBC GUID structure as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", and back.
std::string GuidBytesToText(const std::uint8_t* bytes);
std::optional<std::string> GuidTextToBytes(const std::string& text);

}  // namespace selvane
