#include "desktop/paradox/FieldCodec.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/Text.h"
#include "desktop/paradox/Binary.h"

namespace selvane::paradox::detail {
namespace {

TDateTime DaysMsToDateTime(std::int64_t days, double msOfDay) {
  return CombineDateTime(static_cast<double>(days - kDateDelta), msOfDay / kMsPerDay);
}

// Splits a TDateTime into days since 0001-01-01 (day 1) and milliseconds of the day.
void DateTimeToDaysMs(TDateTime value, std::int64_t& days, std::int64_t& ms) {
  const DateParts d = DecodeDate(value);
  const TimeParts t = DecodeTime(value);
  const TDateTime date = EncodeDate(d.year, d.month, d.day);
  days = static_cast<std::int64_t>(date) + kDateDelta;
  ms = ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

// c followed by s; s alone when c is NUL. (Built by appending: GCC 12 misreads insert(0, ...).)
std::string Prefixed(char c, const std::string& s) {
  std::string out;
  out.reserve(s.size() + 1);
  if (c) out.push_back(c);
  out += s;
  return out;
}

[[noreturn]] void DoesNotFit(const FieldDef& field, const std::string& why) {
  throw EConvertError(Format("Value does not fit field %s: %s", {PrintableText(field.name), why}));
}

std::int64_t IntegerValue(const FieldDef& field, const Variant& value, std::int64_t lo,
                          std::int64_t hi) {
  std::int64_t v;
  if (value.VarType() == Variant::Type::Float) {
    const double d = value.ToDouble();
    if (!std::isfinite(d) || d != std::trunc(d)) DoesNotFit(field, "not a whole number");
  }
  v = value.ToInt64();
  if (v < lo || v > hi)
    DoesNotFit(field,
               std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

}  // namespace

Variant DecodeScalar(const FieldDef& field, const std::uint8_t* p) {
  const int n = field.StoredSize();
  if (AllZero(p, static_cast<std::size_t>(n))) return Variant::Null();
  switch (field.kind) {
    case FieldKind::Short:
      return Variant::FromInteger(GetSignedField(p, 2));
    case FieldKind::Long:
    case FieldKind::AutoInc:
      return Variant::FromInteger(GetSignedField(p, 4));
    case FieldKind::Number:
    case FieldKind::Currency:
      return Variant::FromFloat(GetDoubleField(p));
    case FieldKind::Logical:
      return Variant::FromBoolean((p[0] & 0x7F) != 0);
    case FieldKind::Date: {
      const std::int64_t day = GetSignedField(p, 4);
      if (day < kFirstStoredDay || day > kLastStoredDay)
        throw EConvertError("stored date " + std::to_string(day) +
                            " is not a day from -9999-01-01 to 9999-12-31");
      return Variant::FromDateTime(static_cast<double>(day - kDateDelta));
    }
    case FieldKind::Time: {
      const std::int64_t ms = GetSignedField(p, 4);
      if (ms < 0 || ms >= static_cast<std::int64_t>(kMsPerDay))
        throw EConvertError("stored time " + std::to_string(ms) + " ms is not a time of day");
      return Variant::FromDateTime(static_cast<double>(ms) / kMsPerDay);
    }
    case FieldKind::Timestamp: {
      const double ms = GetDoubleField(p);
      // Checked before any conversion: the double may be anything, NaN included.
      const double days = std::isfinite(ms) ? std::floor(ms / kMsPerDay) : 0;
      if (!std::isfinite(ms) || days < kFirstStoredDay || days > kLastStoredDay)
        throw EConvertError("stored timestamp " + FloatToText(ms) + " is not a point in time");
      return Variant::FromDateTime(
          DaysMsToDateTime(static_cast<std::int64_t>(days), ms - days * kMsPerDay));
    }
    case FieldKind::BCD: {
      auto text = DecodeBcd(p);
      return text ? Variant::FromString(*text) : Variant::Null();
    }
    case FieldKind::Bytes:
      return Variant::FromBytes(Bytes(p, p + n));
    default:
      break;
  }
  return Variant::Null();
}

void EncodeScalar(const FieldDef& field, const Variant& value, std::uint8_t* p) {
  const int n = field.StoredSize();
  std::memset(p, 0, static_cast<std::size_t>(n));
  if (value.IsNull()) return;
  switch (field.kind) {
    case FieldKind::Short:
      PutSignedField(p, 2, IntegerValue(field, value, -32767, 32767));
      return;
    case FieldKind::Long:
    case FieldKind::AutoInc:
      PutSignedField(p, 4,
                     IntegerValue(field, value, -std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::max()));
      return;
    case FieldKind::Number:
    case FieldKind::Currency: {
      const double d = value.ToDouble();
      if (!std::isfinite(d)) DoesNotFit(field, "not a finite number");
      PutDoubleField(p, d);
      return;
    }
    case FieldKind::Logical: {
      bool b;
      if (value.VarType() == Variant::Type::String) {
        const std::string s = UpperCase(Trim(value.ToString()));
        if (s == "T" || s == "TRUE" || s == "Y" || s == "1")
          b = true;
        else if (s == "F" || s == "FALSE" || s == "N" || s == "0")
          b = false;
        else
          DoesNotFit(field, "\"" + value.ToString() + "\" is not a logical value");
      } else {
        b = value.ToBoolean();
      }
      p[0] = b ? 0x81 : 0x80;
      return;
    }
    case FieldKind::Date: {
      std::int64_t days, ms;
      DateTimeToDaysMs(value.ToDateTime(), days, ms);
      PutSignedField(p, 4, days);
      return;
    }
    case FieldKind::Time: {
      std::int64_t days, ms;
      DateTimeToDaysMs(value.ToDateTime(), days, ms);
      PutSignedField(p, 4, ms);
      return;
    }
    case FieldKind::Timestamp: {
      std::int64_t days, ms;
      DateTimeToDaysMs(value.ToDateTime(), days, ms);
      PutDoubleField(p, static_cast<double>(days) * kMsPerDay + static_cast<double>(ms));
      return;
    }
    case FieldKind::BCD: {
      std::string text;
      switch (value.VarType()) {
        case Variant::Type::String:
          text = Trim(value.ToString());
          break;
        case Variant::Type::Integer:
          text = std::to_string(value.ToInt64());
          break;
        case Variant::Type::Currency: {
          // Exact: four decimals of a scaled integer.
          const std::int64_t s = value.ToCurrency().scaled;
          const std::uint64_t a = s < 0 ? 0 - static_cast<std::uint64_t>(s) : s;
          std::string frac = std::to_string(a % 10000);
          frac.insert(0, 4 - frac.size(), '0');
          text = Prefixed(s < 0 ? '-' : '\0', std::to_string(a / 10000));
          text.push_back('.');
          text += frac;
          break;
        }
        default: {
          const double d = value.ToDouble();
          if (!std::isfinite(d)) DoesNotFit(field, "not a finite number");
          text = FloatToText(d);
        }
      }
      try {
        EncodeBcd(text, field.size, p);
      } catch (const EConvertError& e) {
        DoesNotFit(field, e.Message());
      }
      return;
    }
    case FieldKind::Bytes: {
      const Bytes b = value.ToBytes();
      if (b.size() > static_cast<std::size_t>(n))
        DoesNotFit(field,
                   std::to_string(b.size()) + " bytes, the field holds " + std::to_string(n));
      std::memcpy(p, b.data(), b.size());
      return;
    }
    default:
      return;
  }
}

std::optional<std::string> DecodeBcd(const std::uint8_t* p) {
  // Bit 6 marks a value; without it the byte holds only the scale of a blank field.
  if ((p[0] & 0x40) == 0) return std::nullopt;
  const bool positive = (p[0] & 0x80) != 0;
  int decimals = p[0] & 0x3F;
  if (decimals > 32) decimals = 32;
  std::string digits;
  digits.reserve(32);
  bool garbage = false;
  for (int i = 0; i < 32; ++i) {
    int nib = (i % 2 == 0) ? (p[1 + i / 2] >> 4) : (p[1 + i / 2] & 0x0F);
    if (!positive) nib = 15 - nib;
    if (nib > 9) garbage = true;
    digits.push_back(garbage ? '0' : static_cast<char>('0' + nib));
  }
  std::string intPart = digits.substr(0, 32 - decimals);
  std::string frac = digits.substr(32 - decimals);
  const auto firstNonZero = intPart.find_first_not_of('0');
  intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
  const auto lastNonZero = frac.find_last_not_of('0');
  frac = lastNonZero == std::string::npos ? "" : frac.substr(0, lastNonZero + 1);
  std::string out = intPart;
  if (!frac.empty()) {
    out.push_back('.');
    out += frac;
  }
  return Prefixed(!positive && out != "0" ? '-' : '\0', out);
}

std::optional<std::string> NormalizeDecimalText(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  int pointPos = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else if (c == '.' && pointPos < 0) {
      pointPos = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    auto e = ParseInt64(text.substr(i + 1));
    if (!e || *e < -400 || *e > 400) return std::nullopt;
    exponent = static_cast<long>(*e);
    i = text.size();
  }
  if (i != text.size()) return std::nullopt;
  long intDigits = (pointPos < 0 ? static_cast<long>(digits.size()) : pointPos) + exponent;
  if (intDigits < 0) {
    digits.insert(0, static_cast<std::size_t>(-intDigits), '0');
    intDigits = 0;
  }
  if (intDigits > static_cast<long>(digits.size()))
    digits.append(static_cast<std::size_t>(intDigits) - digits.size(), '0');
  std::string intPart = digits.substr(0, static_cast<std::size_t>(intDigits));
  std::string frac = digits.substr(static_cast<std::size_t>(intDigits));
  const auto nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  const auto lnz = frac.find_last_not_of('0');
  frac = lnz == std::string::npos ? "" : frac.substr(0, lnz + 1);
  std::string out = intPart;
  if (!frac.empty()) {
    out.push_back('.');
    out += frac;
  }
  return Prefixed(negative && out != "0" ? '-' : '\0', out);
}

void EncodeBcd(std::string_view text, int decimals, std::uint8_t* p) {
  if (decimals < 0 || decimals > 32) throw EConvertError("BCD scale outside 0..32");
  auto norm = NormalizeDecimalText(text);
  if (!norm) throw EConvertError("\"" + std::string(text) + "\" is not a number");
  std::string s = *norm;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  const auto point = s.find('.');
  std::string intPart = point == std::string::npos ? s : s.substr(0, point);
  std::string frac = point == std::string::npos ? "" : s.substr(point + 1);
  // Round half away from zero to the field's scale.
  bool roundUp = false;
  if (static_cast<int>(frac.size()) > decimals) {
    roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
    frac.resize(static_cast<std::size_t>(decimals));
  }
  frac.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
  std::string digits = intPart + frac;
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0)
      digits = Prefixed('1', digits);
    else
      ++digits[static_cast<std::size_t>(i)];
  }
  const auto nz = digits.find_first_not_of('0');
  digits = nz == std::string::npos ? "" : digits.substr(nz);
  if (digits.size() > 32)
    throw EConvertError("\"" + std::string(text) + "\" has more than 32 digits at scale " +
                        std::to_string(decimals));
  digits.insert(0, 32 - digits.size(), '0');
  const bool isZero = digits.find_first_not_of('0') == std::string::npos;
  const bool positive = !negative || isZero;
  p[0] = static_cast<std::uint8_t>((positive ? 0x80 : 0x00) | 0x40 | decimals);
  for (int i = 0; i < 16; ++i) {
    int hi = digits[static_cast<std::size_t>(2 * i)] - '0';
    int lo = digits[static_cast<std::size_t>(2 * i + 1)] - '0';
    if (!positive) {
      hi = 15 - hi;
      lo = 15 - lo;
    }
    p[1 + i] = static_cast<std::uint8_t>((hi << 4) | lo);
  }
}

}  // namespace selvane::paradox::detail
