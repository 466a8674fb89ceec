/*
 * Maps an ODBC column type to a column kind, and writes a Variant as a MariaDB literal for that
 * kind. A table indexed by the variant's type and the column kind holds one encoder for each pair
 * with an exact literal, and nullptr otherwise. HasMariaDbLiteral consults that table and then
 * rejects values an encoder would still render wrongly. AppendMariaDbLiteral calls the encoder, so
 * callers ask HasMariaDbLiteral first; in both functions nulls bypass the table and become NULL.
 */
#include "transfer/sinks/MariaDbLiteral.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "transfer/common/IsoDateText.h"

namespace selvane {

namespace {

using TEncoder = void (*)(std::string& out, const Variant& value, TMariaDbQuoting quoting);

// These must equal the counts of Variant::Type and TMariaDbColumnKind values, in the orders
// kEncoders lists, since EncoderFor indexes by casting the enums.
constexpr std::size_t kVariantTypes = 8;
constexpr std::size_t kColumnKinds = 9;

// Copies text in runs. Each run ends just after a quote, or after a backslash when
// backslashEscapes is set, and that character is pushed again to double it. Example: it's gives
// 'it''s'.
void AppendQuoted(std::string& out, const std::string& text, TMariaDbQuoting quoting) {
  out.push_back('\'');
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\'' && (c != '\\' || !quoting.backslashEscapes)) continue;
    // Appends the run up to and including the special character, so plain then starts past it.
    out.append(text, plain, i + 1 - plain);
    out.push_back(c);
    plain = i + 1;
  }
  // The tail after the last special character, or all of text when there was none.
  out.append(text, plain, std::string::npos);
  out.push_back('\'');
}

void Integer(std::string& out, const Variant& value, TMariaDbQuoting) {
  // 24 chars hold any int64 in decimal with its sign, so the conversion has room for every value.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.ToInt64());
  (void)ec;
  out.append(buffer, end);
}

void Float(std::string& out, const Variant& value, TMariaDbQuoting) {
  char buffer[40];
  // Without a precision, to_chars writes the shortest digits that read back to the same double;
  // scientific forces an exponent, e.g. 0.5 becomes 5e-01.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.ToDouble(),
                                 std::chars_format::scientific);
  (void)ec;
  out.append(buffer, end);
}

void Quoted(std::string& out, const Variant& value, TMariaDbQuoting quoting) {
  AppendQuoted(out, value.ToString(), quoting);
}

void Date(std::string& out, const Variant& value, TMariaDbQuoting) {
  out.push_back('\'');
  // Only the date part is written; HasMariaDbLiteral lets a value through for a Date column only
  // when its time of day is zero.
  AppendIsoDate(out, value.ToDateTime());
  out.push_back('\'');
}

void Timestamp(std::string& out, const Variant& value, TMariaDbQuoting) {
  out.push_back('\'');
  AppendIsoDate(out, value.ToDateTime());
  out.push_back(' ');
  AppendIsoTime(out, value.ToDateTime());
  out.push_back('\'');
}

void Boolean(std::string& out, const Variant& value, TMariaDbQuoting) {
  // Booleans have a literal only for text columns, as the quoted letters T and F.
  out.append(value.ToBoolean() ? "'T'" : "'F'");
}

void Hex(std::string& out, const Variant& value, TMariaDbQuoting) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const Bytes bytes = value.ToBytes();
  out.append("X'");
  const std::size_t at = out.size();
  // One resize, then each byte becomes two lowercase digits written in place; e.g. bytes 0x0A 0xFF
  // give X'0aff'.
  out.resize(at + 2 * bytes.size());
  char* p = out.data() + at;
  for (const std::uint8_t b : bytes) {
    *p++ = kDigits[b >> 4];
    *p++ = kDigits[b & 15];
  }
  out.push_back('\'');
}

// Rows: the variant's type (Null, Integer, Float, Currency, DateTime, Boolean, String,
// Bytes). Columns: Integer, Decimal, Float, Date, Time, Timestamp, Text, Binary, Other.
// nullptr: no exact literal, the record goes by parameters.
constexpr std::array<std::array<TEncoder, kColumnKinds>, kVariantTypes> kEncoders{{
    /* Null     */ {},
    /* Integer  */
    {Integer, Integer, Integer, nullptr, nullptr, nullptr, Integer, nullptr, nullptr},
    /* Float    */
    {nullptr, Float, Float, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    /* Currency */
    {nullptr, Quoted, Quoted, nullptr, nullptr, nullptr, Quoted, nullptr, nullptr},
    /* DateTime */
    {nullptr, nullptr, nullptr, Date, nullptr, Timestamp, nullptr, nullptr, nullptr},
    /* Boolean  */
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Boolean, nullptr, nullptr},
    /* String   */ {Quoted, Quoted, Quoted, Quoted, Quoted, Quoted, Quoted, Quoted, Quoted},
    /* Bytes    */
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Hex, nullptr},
}};

// SQL_BINARY is tested apart in MariaDbColumnKind rather than listed here.
constexpr std::array<std::pair<int, TMariaDbColumnKind>, 20> kKindsBySqlType{{
    {SQL_BIGINT, TMariaDbColumnKind::Integer},
    {SQL_INTEGER, TMariaDbColumnKind::Integer},
    {SQL_SMALLINT, TMariaDbColumnKind::Integer},
    {SQL_TINYINT, TMariaDbColumnKind::Integer},
    {SQL_DECIMAL, TMariaDbColumnKind::Decimal},
    {SQL_NUMERIC, TMariaDbColumnKind::Decimal},
    {SQL_DOUBLE, TMariaDbColumnKind::Float},
    {SQL_FLOAT, TMariaDbColumnKind::Float},
    {SQL_REAL, TMariaDbColumnKind::Float},
    {SQL_TYPE_DATE, TMariaDbColumnKind::Date},
    {SQL_TYPE_TIME, TMariaDbColumnKind::Time},
    {SQL_TYPE_TIMESTAMP, TMariaDbColumnKind::Timestamp},
    {SQL_CHAR, TMariaDbColumnKind::Text},
    {SQL_VARCHAR, TMariaDbColumnKind::Text},
    {SQL_LONGVARCHAR, TMariaDbColumnKind::Text},
    {SQL_WCHAR, TMariaDbColumnKind::Text},
    {SQL_WVARCHAR, TMariaDbColumnKind::Text},
    {SQL_WLONGVARCHAR, TMariaDbColumnKind::Text},
    {SQL_VARBINARY, TMariaDbColumnKind::Binary},
    {SQL_LONGVARBINARY, TMariaDbColumnKind::Binary},
}};

TEncoder EncoderFor(const Variant& value, TMariaDbColumnKind kind) {
  // Valid only for a non-null value, whose type and kind index a real row and column of kEncoders.
  return kEncoders[static_cast<std::size_t>(value.VarType())][static_cast<std::size_t>(kind)];
}

}  // namespace

TMariaDbColumnKind MariaDbColumnKind(int sqlType) {
  if (sqlType == SQL_BINARY) return TMariaDbColumnKind::Binary;
  for (const auto& [type, kind] : kKindsBySqlType)
    if (type == sqlType) return kind;
  // Any type not listed becomes Other, for which only String values have a literal.
  return TMariaDbColumnKind::Other;
}

bool HasMariaDbLiteral(const Variant& value, TMariaDbColumnKind kind) {
  // Null is checked first, so the empty Null row of kEncoders is never consulted.
  if (value.IsNull()) return true;
  if (EncoderFor(value, kind) == nullptr) return false;
  switch (value.VarType()) {
    case Variant::Type::Float:
      // NaN and the infinities have no numeric literal.
      return std::isfinite(value.ToDouble());
    case Variant::Type::DateTime: {
      const TDateTime at = value.ToDateTime();
      // A value that is not a calendar date-time, or that falls outside the years 1 to 9999, goes
      // by parameters.
      if (!IsCalendarDateTime(at)) return false;
      const int year = DecodeDate(at).year;
      if (year < 1 || year > 9999) return false;
      // A date column keeps the day of a value without a time of day only; the parameter's
      // way with a time of day stays its own.
      if (kind == TMariaDbColumnKind::Date) {
        const TimeParts time = DecodeTime(at);
        return time.hour == 0 && time.minute == 0 && time.second == 0 && time.millisecond == 0;
      }
      return true;
    }
    case Variant::Type::String:
      // The statement text ends at a NUL.
      return value.ToString().find('\0') == std::string::npos;
    default:
      return true;
  }
}

void AppendMariaDbLiteral(std::string& out, const Variant& value, TMariaDbColumnKind kind,
                          TMariaDbQuoting quoting) {
  if (value.IsNull()) {
    out.append("NULL");
    return;
  }
  // The pair must have an encoder, which HasMariaDbLiteral confirms beforehand.
  EncoderFor(value, kind)(out, value, quoting);
}

}  // namespace selvane
