#include "odbc/ParamValue.h"

#include <algorithm>
#include <array>

#include "core/Exception.h"
#include "odbc/CellText.h"

namespace selvane {

namespace {

using enum TParamStorage;

// Every SQL type a value can be sent as. Integers of every width travel as 64-bit integers
// so that no value is cut on the way; the driver narrows them to the column.
constexpr std::array kParamForms{
    TParamForm{SQL_BIGINT, SQL_C_SBIGINT, Integer, 19, 0, SQL_BIGINT},
    TParamForm{SQL_INTEGER, SQL_C_SBIGINT, Integer, 10, 0, SQL_INTEGER},
    TParamForm{SQL_SMALLINT, SQL_C_SBIGINT, Integer, 5, 0, SQL_SMALLINT},
    TParamForm{SQL_TINYINT, SQL_C_SBIGINT, Integer, 3, 0, SQL_TINYINT},
    TParamForm{SQL_BIT, SQL_C_BIT, Bit, 1, 0, SQL_BIT},
    TParamForm{SQL_DOUBLE, SQL_C_DOUBLE, Double, 15, 0, SQL_DOUBLE},
    TParamForm{SQL_FLOAT, SQL_C_DOUBLE, Double, 15, 0, SQL_FLOAT},
    TParamForm{SQL_REAL, SQL_C_DOUBLE, Double, 7, 0, SQL_REAL},
    TParamForm{SQL_DECIMAL, SQL_C_CHAR, Text, 0, 0, SQL_DECIMAL},
    TParamForm{SQL_NUMERIC, SQL_C_CHAR, Text, 0, 0, SQL_NUMERIC},
    TParamForm{SQL_TYPE_DATE, SQL_C_TYPE_DATE, Date, 10, 0, SQL_TYPE_DATE},
    // A time goes as its text, said to be VARCHAR: the ODBC time record has no fraction of a
    // second, and MariaDB's driver refuses a fraction for a parameter said to be a TIME.
    TParamForm{SQL_TYPE_TIME, SQL_C_CHAR, Time, 12, 0, SQL_VARCHAR},
    TParamForm{SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, Stamp, 23, 3, SQL_TYPE_TIMESTAMP},
    TParamForm{SQL_CHAR, SQL_C_CHAR, Text, 0, 0, SQL_CHAR},
    TParamForm{SQL_VARCHAR, SQL_C_CHAR, Text, 0, 0, SQL_VARCHAR},
    TParamForm{SQL_LONGVARCHAR, SQL_C_CHAR, Text, 0, 0, SQL_LONGVARCHAR},
    TParamForm{SQL_WCHAR, SQL_C_CHAR, Text, 0, 0, SQL_WCHAR},
    TParamForm{SQL_WVARCHAR, SQL_C_CHAR, Text, 0, 0, SQL_WVARCHAR},
    TParamForm{SQL_WLONGVARCHAR, SQL_C_CHAR, Text, 0, 0, SQL_WLONGVARCHAR},
    // A GUID goes as its text; drivers turn it into their own form.
    TParamForm{SQL_GUID, SQL_C_CHAR, Text, 36, 0, SQL_GUID},
    TParamForm{SQL_BINARY, SQL_C_BINARY, Binary, 0, 0, SQL_BINARY},
    TParamForm{SQL_VARBINARY, SQL_C_BINARY, Binary, 0, 0, SQL_VARBINARY},
    TParamForm{SQL_LONGVARBINARY, SQL_C_BINARY, Binary, 0, 0, SQL_LONGVARBINARY},
};

// The SQL type a value is sent as when the caller chose none.
struct TValueSqlType {
  Variant::Type type;
  SQLSMALLINT sqlType;
  SQLSMALLINT longSqlType;  // over kLongValue bytes
};

constexpr std::array kValueSqlTypes{
    TValueSqlType{Variant::Type::Null, SQL_VARCHAR, SQL_VARCHAR},
    TValueSqlType{Variant::Type::Integer, SQL_BIGINT, SQL_BIGINT},
    TValueSqlType{Variant::Type::Float, SQL_DOUBLE, SQL_DOUBLE},
    TValueSqlType{Variant::Type::Currency, SQL_DECIMAL, SQL_DECIMAL},
    TValueSqlType{Variant::Type::DateTime, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
    TValueSqlType{Variant::Type::Boolean, SQL_BIT, SQL_BIT},
    TValueSqlType{Variant::Type::String, SQL_VARCHAR, SQL_LONGVARCHAR},
    TValueSqlType{Variant::Type::Bytes, SQL_VARBINARY, SQL_LONGVARBINARY},
};

const TParamForm& FormOf(SQLSMALLINT sqlType) {
  for (const TParamForm& form : kParamForms)
    if (form.sqlType == sqlType) return form;
  throw EConvertError("A parameter cannot be sent as SQL type " + std::to_string(sqlType));
}

SQLSMALLINT SqlTypeOfValue(const Variant& value, std::size_t bytes) {
  for (const TValueSqlType& row : kValueSqlTypes)
    if (row.type == value.VarType())
      return bytes > TParamValue::kLongValue ? row.longSqlType : row.sqlType;
  return SQL_VARCHAR;
}

// A decimal's text with the digits it has: exact, whatever the column's scale.
std::string DecimalText(const Variant& value) {
  if (value.VarType() == Variant::Type::Float) return FloatToText(value.ToDouble());
  return value.ToString();
}

std::size_t TextBytes(const Variant& value) {
  switch (value.VarType()) {
    case Variant::Type::String:
      return value.ToString().size();
    case Variant::Type::Bytes:
      return value.ToBytes().size();
    default:
      return 0;
  }
}

}  // namespace

TTimeStamp ToTimeStamp(TDateTime value) {
  const DateParts date = DecodeDate(value);
  const TimeParts time = DecodeTime(value);
  TTimeStamp stamp{};
  stamp.year = static_cast<SQLSMALLINT>(date.year);
  stamp.month = static_cast<SQLUSMALLINT>(date.month);
  stamp.day = static_cast<SQLUSMALLINT>(date.day);
  stamp.hour = static_cast<SQLUSMALLINT>(time.hour);
  stamp.minute = static_cast<SQLUSMALLINT>(time.minute);
  stamp.second = static_cast<SQLUSMALLINT>(time.second);
  stamp.fraction = static_cast<SQLUINTEGER>(time.millisecond) * 1000000u;
  return stamp;
}

TDateTime FromTimeStamp(const TTimeStamp& stamp) {
  const TDateTime date = TryEncodeDate(stamp.year, stamp.month, stamp.day).value_or(0);
  const TDateTime time = TryEncodeTime(stamp.hour, stamp.minute, stamp.second,
                                       static_cast<int>(stamp.fraction / 1000000u))
                             .value_or(0);
  return CombineDateTime(date, time);
}

void TParamValue::Set(const Variant& value, SQLSMALLINT sqlType) {
  form_ = FormOf(sqlType == kTypeOfValue ? SqlTypeOfValue(value, TextBytes(value)) : sqlType);
  columnSize_ = form_.columnSize;
  digits_ = form_.digits;
  text_.clear();
  bytes_.clear();
  if (value.IsNull()) {
    length_ = SQL_NULL_DATA;
    columnSize_ = std::max<SQLULEN>(columnSize_, 1);
    return;
  }
  switch (form_.storage) {
    case Integer:
      integer_ = value.ToInt64();
      length_ = sizeof integer_;
      break;
    case Double:
      number_ = value.ToDouble();
      length_ = sizeof number_;
      break;
    case Bit:
      bit_ = value.ToBoolean() ? 1 : 0;
      length_ = sizeof bit_;
      break;
    case Date: {
      const TTimeStamp stamp = ToTimeStamp(value.ToDateTime());
      date_ = {stamp.year, stamp.month, stamp.day};
      length_ = sizeof date_;
      break;
    }
    case Time:
      text_ = TimeOfDayText(ToTimeStamp(value.ToDateTime()));
      length_ = static_cast<SQLLEN>(text_.size());
      break;
    case Stamp:
      stamp_ = ToTimeStamp(value.ToDateTime());
      length_ = sizeof stamp_;
      break;
    case Text: {
      const bool decimal = form_.sqlType == SQL_DECIMAL || form_.sqlType == SQL_NUMERIC;
      text_ = decimal ? DecimalText(value) : value.ToString();
      length_ = static_cast<SQLLEN>(text_.size());
      if (decimal) {
        const std::size_t point = text_.find('.');
        digits_ =
            point == std::string::npos ? 0 : static_cast<SQLSMALLINT>(text_.size() - point - 1);
        columnSize_ = std::max<SQLULEN>(text_.size(), 1);
      } else if (columnSize_ == 0) {
        columnSize_ = std::max<SQLULEN>(text_.size(), 1);
      }
      break;
    }
    case Binary:
      bytes_ = value.ToBytes();
      length_ = static_cast<SQLLEN>(bytes_.size());
      columnSize_ = std::max<SQLULEN>(bytes_.size(), 1);
      break;
  }
}

void TParamValue::ReserveOutput(std::size_t bytes) {
  if (form_.storage == Text && text_.size() < bytes) text_.resize(bytes, '\0');
  if (form_.storage == Binary && bytes_.size() < bytes) bytes_.resize(bytes, 0);
  columnSize_ = std::max<SQLULEN>(columnSize_, bytes);
}

Variant TParamValue::Read(SQLLEN length) const {
  if (length == SQL_NULL_DATA) return Variant::Null();
  const auto held = [&](std::size_t size) {
    return length < 0 ? size : std::min(size, static_cast<std::size_t>(length));
  };
  switch (form_.storage) {
    case Integer:
      return Variant::FromInteger(integer_);
    case Double:
      return Variant::FromFloat(number_);
    case Bit:
      return Variant::FromBoolean(bit_ != 0);
    case Date:
      return Variant::FromDateTime(TryEncodeDate(date_.year, date_.month, date_.day).value_or(0));
    case Time: {
      const TTimeStamp time =
          ReadTimeOfDay(std::string(text_.data(), held(text_.size()))).value_or(ZeroTimeStamp());
      return Variant::FromDateTime(TryEncodeTime(time.hour, time.minute, time.second,
                                                 static_cast<int>(time.fraction / 1000000u))
                                       .value_or(0));
    }
    case Stamp:
      return Variant::FromDateTime(FromTimeStamp(stamp_));
    case Text:
      return Variant::FromString(std::string(text_.data(), held(text_.size())));
    case Binary:
      return Variant::FromBytes(
          Bytes(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(held(bytes_.size()))));
  }
  return Variant::Null();
}

void* TParamValue::Data() {
  if (length_ == SQL_NULL_DATA && text_.empty() && bytes_.empty() &&
      (form_.storage == Text || form_.storage == Binary))
    return nullptr;
  switch (form_.storage) {
    case Integer:
      return &integer_;
    case Double:
      return &number_;
    case Bit:
      return &bit_;
    case Date:
      return &date_;
    case Time:
      return text_.data();
    case Stamp:
      return &stamp_;
    case Text:
      return text_.data();
    case Binary:
      // An empty vector may own no storage, and a null pointer would send NULL: an empty
      // value points at a byte of its own instead.
      return bytes_.empty() ? &noBytes_ : bytes_.data();
  }
  return nullptr;
}

SQLLEN TParamValue::BufferLength() const {
  switch (form_.storage) {
    case Text:
      return static_cast<SQLLEN>(text_.size());
    case Binary:
      return static_cast<SQLLEN>(bytes_.size());
    case Integer:
      return sizeof integer_;
    case Double:
      return sizeof number_;
    case Bit:
      return sizeof bit_;
    case Date:
      return sizeof date_;
    case Time:
      return static_cast<SQLLEN>(text_.size());
    case Stamp:
      return sizeof stamp_;
  }
  return 0;
}

}  // namespace selvane
