#pragma once

// One value bound as a statement parameter, in the form the driver reads (and, for an output
// parameter, writes) it. Everything that sends a value as a parameter goes through here, so
// that a value travels the same way whoever sends it.
//
// Contract:
// - Set() takes the value and the SQL type to send it as. Without a chosen type
//   (kTypeOfValue) the value's own type decides (kValueSqlTypes below); text and binary
//   values over kLongValue bytes then go as long data. A chosen type is kept as it is, also
//   for a long value: a destination whose driver takes long binary data only as VARBINARY
//   asks for that per column.
// - Timestamps carry their milliseconds (column size 23, 3 decimal digits); dates go as
//   dates, and times of day as their text "hh:mm:ss.fff", the one form that keeps the
//   milliseconds on every driver at hand.
// - Decimals and currency go as text with their own digits, never through a double.
// - The object owns the bytes the driver reads: it must stay where it is, unchanged, until
//   the statement it is bound to has run (THstmt::BindValue takes its address).
// - A value that has no form of the chosen type fails with EConvertError; nothing is sent
//   in its place.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>

#include "core/DateTime.h"
#include "core/Variant.h"

namespace selvane {

using TTimeStamp = SQL_TIMESTAMP_STRUCT;

// A date and time as the ODBC timestamp record, to the millisecond.
TTimeStamp ToTimeStamp(TDateTime value);
TDateTime FromTimeStamp(const TTimeStamp& stamp);

// Where a parameter's value is kept while it is bound.
enum class TParamStorage : std::uint8_t { Integer, Double, Bit, Date, Time, Stamp, Text, Binary };

// How a value is sent under one SQL type.
struct TParamForm {
  SQLSMALLINT sqlType;
  SQLSMALLINT cType;
  TParamStorage storage;
  SQLULEN columnSize;  // 0: the value's own length
  SQLSMALLINT digits;
  SQLSMALLINT toldSqlType;  // what the driver is told the value is
};

class TParamValue {
 public:
  static constexpr SQLSMALLINT kTypeOfValue = 0;
  // Longer text and binary values go as long data when no type was chosen.
  static constexpr std::size_t kLongValue = 8000;

  // Replaces the value. A NULL keeps the chosen type (VARCHAR without one).
  void Set(const Variant& value, SQLSMALLINT sqlType = kTypeOfValue);
  // Room for an output value of up to `bytes` bytes of text or binary data.
  void ReserveOutput(std::size_t bytes);
  // The value the driver left in an output parameter, `length` being its indicator.
  Variant Read(SQLLEN length) const;

  SQLSMALLINT CType() const { return form_.cType; }
  SQLSMALLINT SqlType() const { return form_.toldSqlType; }
  SQLULEN ColumnSize() const { return columnSize_; }
  SQLSMALLINT DecimalDigits() const { return digits_; }
  // Bytes of the value, or SQL_NULL_DATA.
  SQLLEN Length() const { return length_; }
  void* Data();
  SQLLEN BufferLength() const;

 private:
  TParamForm form_{SQL_VARCHAR, SQL_C_CHAR, TParamStorage::Text, 0, 0, SQL_VARCHAR};
  SQLULEN columnSize_ = 1;
  SQLSMALLINT digits_ = 0;
  SQLLEN length_ = SQL_NULL_DATA;
  std::int64_t integer_ = 0;
  double number_ = 0;
  unsigned char bit_ = 0;
  SQL_DATE_STRUCT date_{};
  TTimeStamp stamp_{};
  std::string text_;
  Bytes bytes_;
  std::uint8_t noBytes_ = 0;
};

}  // namespace selvane
