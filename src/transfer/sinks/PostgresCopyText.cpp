/*
 * Turns a Variant into the text one field takes in PostgreSQL's COPY text format, by the kind of
 * the destination column. PgColumnKind maps a type OID to a kind by linear search. The value's
 * variant type and that kind then index a table of encoders, where a null entry means there is no
 * exact text. HasCopyText must accept a value before AppendCopyText is called for it, since
 * AppendCopyText calls the entry without checking. Null values need no encoder and always give \N.
 */
#include "transfer/sinks/PostgresCopyText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "transfer/common/IsoDateText.h"

namespace selvane {

namespace {

using TEncoder = void (*)(std::string& out, const Variant& value);

// Both tables are indexed by casting the enums, so these counts and the row and column order must
// follow Variant::Type and TPgColumnKind.
constexpr std::size_t kVariantTypes = 8;
constexpr std::size_t kColumnKinds = 10;

// Copies each run of plain characters in one append and escapes only backslash, tab, newline and
// carriage return: a, tab, b becomes a, backslash, t, b.
void AppendEscaped(std::string& out, const std::string& text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* escape = nullptr;
    switch (c) {
      case '\\':
        escape = "\\\\";
        break;
      case '\t':
        escape = "\\t";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\r':
        escape = "\\r";
        break;
      default:
        continue;
    }
    out.append(text, plain, i - plain);
    out.append(escape);
    plain = i + 1;
  }
  out.append(text, plain, std::string::npos);
}

void Integer(std::string& out, const Variant& value) {
  // 24 bytes hold any 64-bit integer in decimal with its sign, so to_chars cannot run out of room
  // and its error is ignored.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.ToInt64());
  (void)ec;
  out.append(buffer, end);
}

void Float(std::string& out, const Variant& value) {
  char buffer[32];
  // to_chars without a precision gives the shortest text that reads back as the same double.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.ToDouble());
  (void)ec;
  out.append(buffer, end);
}

void Amount(std::string& out, const Variant& value) { out += value.ToString(); }

void Date(std::string& out, const Variant& value) { AppendIsoDate(out, value.ToDateTime()); }

void Time(std::string& out, const Variant& value) { AppendIsoTime(out, value.ToDateTime()); }

void Timestamp(std::string& out, const Variant& value) {
  AppendIsoDate(out, value.ToDateTime());
  out.push_back(' ');
  AppendIsoTime(out, value.ToDateTime());
}

void Boolean(std::string& out, const Variant& value) {
  // T and F are among the spellings PostgreSQL's boolean input accepts.
  out.push_back(value.ToBoolean() ? 'T' : 'F');
}

void Text(std::string& out, const Variant& value) { AppendEscaped(out, value.ToString()); }

void Hex(std::string& out, const Variant& value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const Bytes bytes = value.ToBytes();
  // bytea's "\x" with its backslash escaped for COPY.
  out.append("\\\\x");
  // Room for two hex digits per byte is made once and filled in place: bytes 0x0A and 0xFF give
  // two backslashes, x, 0aff, which COPY unescapes to one backslash, x, 0aff for bytea.
  const std::size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  char* p = out.data() + at;
  for (const std::uint8_t b : bytes) {
    *p++ = kDigits[b >> 4];
    *p++ = kDigits[b & 15];
  }
}

// Rows: the variant's type (Null, Integer, Float, Currency, DateTime, Boolean, String,
// Bytes). Columns: Boolean, Bytea, Integer, Numeric, Float, Date, Time, Timestamp, Text,
// Other. nullptr: no exact COPY text, the batch goes by INSERTs.
constexpr std::array<std::array<TEncoder, kColumnKinds>, kVariantTypes> kEncoders{{
    /* Null     */ {},
    /* Integer  */
    {nullptr, nullptr, Integer, Integer, Integer, nullptr, nullptr, nullptr, Integer, nullptr},
    /* Float    */
    {nullptr, nullptr, nullptr, Float, Float, nullptr, nullptr, nullptr, nullptr, nullptr},
    /* Currency */
    {nullptr, nullptr, nullptr, Amount, Amount, nullptr, nullptr, nullptr, Amount, nullptr},
    /* DateTime */
    {nullptr, nullptr, nullptr, nullptr, nullptr, Date, Time, Timestamp, nullptr, nullptr},
    /* Boolean  */
    {Boolean, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Boolean, nullptr},
    /* String   */ {Text, nullptr, Text, Text, Text, Text, Text, Text, Text, Text},
    /* Bytes    */
    {nullptr, Hex, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
}};

// An OID not listed maps to Other, where only String values have an encoder.
constexpr std::array<std::pair<unsigned int, TPgColumnKind>, 17> kKindsByOid{{
    {16, TPgColumnKind::Boolean},
    {17, TPgColumnKind::Bytea},
    {18, TPgColumnKind::Text},
    {19, TPgColumnKind::Text},
    {20, TPgColumnKind::Integer},
    {21, TPgColumnKind::Integer},
    {23, TPgColumnKind::Integer},
    {25, TPgColumnKind::Text},
    {700, TPgColumnKind::Float},
    {701, TPgColumnKind::Float},
    {1042, TPgColumnKind::Text},
    {1043, TPgColumnKind::Text},
    {1082, TPgColumnKind::Date},
    {1083, TPgColumnKind::Time},
    {1114, TPgColumnKind::Timestamp},
    {1184, TPgColumnKind::Timestamp},
    {1700, TPgColumnKind::Numeric},
}};

TEncoder EncoderFor(const Variant& value, TPgColumnKind kind) {
  return kEncoders[static_cast<std::size_t>(value.VarType())][static_cast<std::size_t>(kind)];
}

}  // namespace

TPgColumnKind PgColumnKind(unsigned int typeOid) {
  for (const auto& [oid, kind] : kKindsByOid)
    if (oid == typeOid) return kind;
  return TPgColumnKind::Other;
}

bool HasCopyText(const Variant& value, TPgColumnKind kind) {
  // Null is checked first: its row of kEncoders is all nullptr, yet \N fits every kind.
  if (value.IsNull()) return true;
  if (EncoderFor(value, kind) == nullptr) return false;
  switch (value.VarType()) {
    case Variant::Type::Float:
      // The server spells these otherwise; the INSERT path knows how it always went.
      return std::isfinite(value.ToDouble());
    case Variant::Type::DateTime: {
      const TDateTime at = value.ToDateTime();
      // A value off the calendar, or outside years 1 to 9999, goes by INSERTs.
      if (!IsCalendarDateTime(at)) return false;
      const int year = DecodeDate(at).year;
      return year >= 1 && year <= 9999;
    }
    default:
      return true;
  }
}

void AppendCopyText(std::string& out, const Variant& value, TPgColumnKind kind) {
  if (value.IsNull()) {
    out.append("\\N");
    return;
  }
  EncoderFor(value, kind)(out, value);
}

}  // namespace selvane
