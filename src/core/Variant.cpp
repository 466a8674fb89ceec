#include "core/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "core/Exception.h"
#include "core/Text.h"

namespace selvane {
namespace {

[[noreturn]] void CannotConvert(Variant::Type from, const char* to) {
  throw EConvertError(
      Format("Could not convert variant of type (%s) into type (%s)", {VarTypeName(from), to}));
}

std::int64_t CheckedRound(double v, Variant::Type from) {
  if (!std::isfinite(v) || v < -9.2233720368547758e18 || v >= 9.2233720368547758e18)
    CannotConvert(from, "Int64");
  return static_cast<std::int64_t>(std::nearbyint(v));
}

// Exact decimal text of a currency: no digits are lost to a double on the way, and trailing
// zeros of the four places are left off ("12.5", "-3", "922337203685477.5807").
std::string CurrencyText(Currency value) {
  const bool negative = value.scaled < 0;
  const std::uint64_t magnitude = negative
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(value.scaled)
                                      : static_cast<std::uint64_t>(value.scaled);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  std::string places = std::to_string(10000 + magnitude % 10000).substr(1);
  while (!places.empty() && places.back() == '0') places.pop_back();
  if (!places.empty()) text += "." + places;
  return text;
}

// A plain decimal text read exactly to four places, digits beyond rounding half away from
// zero. Nothing when the text is not a plain decimal (an exponent, say) or does not fit.
std::optional<Currency> ParseCurrencyText(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') digits += text[i++];
  const std::size_t whole = digits.size();
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9';) digits += text[i++];
  if (i != text.size() || digits.empty()) return std::nullopt;
  const bool roundUp = digits.size() > whole + 4 && digits[whole + 4] >= '5';
  digits.resize(whole + 4, '0');
  // Accumulated negatively so that the whole int64 range is reachable.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  for (char c : digits) {
    const int d = c - '0';
    if (v < (kMin + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (roundUp) {
    if (v == kMin) return std::nullopt;
    --v;
  }
  if (!negative) {
    if (v == kMin) return std::nullopt;
    v = -v;
  }
  return Currency{v};
}

// Whole units of a currency, half to even like every other rounding to an integer here.
std::int64_t CurrencyUnits(Currency value) {
  std::int64_t units = value.scaled / 10000;
  const std::int64_t rest = value.scaled % 10000;
  const std::int64_t away = rest < 0 ? -1 : 1;
  const std::int64_t half = rest < 0 ? -rest : rest;
  if (half > 5000 || (half == 5000 && units % 2 != 0)) units += away;
  return units;
}

}  // namespace

Currency Currency::FromDouble(double value) {
  const double scaled = std::nearbyint(value * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
    throw EConvertError("Currency value out of range");
  return Currency{static_cast<std::int64_t>(scaled)};
}

const char* VarTypeName(Variant::Type type) {
  switch (type) {
    case Variant::Type::Null:
      return "Null";
    case Variant::Type::Integer:
      return "Int64";
    case Variant::Type::Float:
      return "Double";
    case Variant::Type::Currency:
      return "Currency";
    case Variant::Type::DateTime:
      return "Date";
    case Variant::Type::Boolean:
      return "Boolean";
    case Variant::Type::String:
      return "String";
    case Variant::Type::Bytes:
      return "Array Byte";
  }
  return "Unknown";
}

std::int64_t Variant::ToInt64() const {
  switch (VarType()) {
    case Type::Null:
      return 0;
    case Type::Integer:
      return std::get<std::int64_t>(value_);
    case Type::Float:
      return CheckedRound(std::get<double>(value_), VarType());
    case Type::Currency:
      return CurrencyUnits(std::get<Currency>(value_));
    case Type::DateTime:
      return CheckedRound(std::get<DateTimeBox>(value_).value, VarType());
    case Type::Boolean:
      return std::get<bool>(value_) ? -1 : 0;
    case Type::String: {
      const auto& s = std::get<std::string>(value_);
      if (auto v = ParseInt64(Trim(s))) return *v;
      if (auto d = ParseDouble(Trim(s))) return CheckedRound(*d, VarType());
      CannotConvert(VarType(), "Int64");
    }
    case Type::Bytes:
      break;
  }
  CannotConvert(VarType(), "Int64");
}

double Variant::ToDouble() const {
  switch (VarType()) {
    case Type::Null:
      return 0;
    case Type::Integer:
      return static_cast<double>(std::get<std::int64_t>(value_));
    case Type::Float:
      return std::get<double>(value_);
    case Type::Currency:
      return std::get<Currency>(value_).ToDouble();
    case Type::DateTime:
      return std::get<DateTimeBox>(value_).value;
    case Type::Boolean:
      return std::get<bool>(value_) ? -1 : 0;
    case Type::String:
      if (auto d = ParseDouble(Trim(std::get<std::string>(value_)))) return *d;
      break;
    case Type::Bytes:
      break;
  }
  CannotConvert(VarType(), "Double");
}

Currency Variant::ToCurrency() const {
  if (VarType() == Type::Currency) return std::get<Currency>(value_);
  if (VarType() == Type::Integer) {
    const std::int64_t v = std::get<std::int64_t>(value_);
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10000;
    if (v > kLimit || v < -kLimit) throw EConvertError("Currency value out of range");
    return Currency{v * 10000};
  }
  if (VarType() == Type::String)
    if (auto c = ParseCurrencyText(Trim(std::get<std::string>(value_)))) return *c;
  return Currency::FromDouble(ToDouble());
}

TDateTime Variant::ToDateTime() const {
  switch (VarType()) {
    case Type::Null:
      return 0;
    case Type::DateTime:
      return std::get<DateTimeBox>(value_).value;
    case Type::Integer:
    case Type::Float:
    case Type::Currency:
      return ToDouble();
    case Type::String:
      if (auto v = ParseDateTimeText(Trim(std::get<std::string>(value_)))) return *v;
      break;
    default:
      break;
  }
  CannotConvert(VarType(), "Date");
}

bool Variant::ToBoolean() const {
  switch (VarType()) {
    case Type::Null:
      return false;
    case Type::Boolean:
      return std::get<bool>(value_);
    case Type::Integer:
      return std::get<std::int64_t>(value_) != 0;
    case Type::Float:
      return std::get<double>(value_) != 0;
    case Type::Currency:
      return std::get<Currency>(value_).scaled != 0;
    case Type::String: {
      const std::string s = UpperCase(Trim(std::get<std::string>(value_)));
      if (s == "TRUE" || s == "T" || s == "1" || s == "-1") return true;
      if (s == "FALSE" || s == "F" || s == "0") return false;
      break;
    }
    default:
      break;
  }
  CannotConvert(VarType(), "Boolean");
}

std::string Variant::ToString() const {
  switch (VarType()) {
    case Type::Null:
      return {};
    case Type::Integer:
      return std::to_string(std::get<std::int64_t>(value_));
    case Type::Float:
      return FloatToText(std::get<double>(value_));
    case Type::Currency:
      return CurrencyText(std::get<Currency>(value_));
    case Type::DateTime:
      return DateTimeToText(std::get<DateTimeBox>(value_).value);
    case Type::Boolean:
      return std::get<bool>(value_) ? "True" : "False";
    case Type::String:
      return std::get<std::string>(value_);
    case Type::Bytes: {
      const auto& b = std::get<Bytes>(value_);
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

Bytes Variant::ToBytes() const {
  if (VarType() == Type::Bytes) return std::get<Bytes>(value_);
  if (VarType() == Type::Null) return {};
  if (VarType() == Type::String) {
    const auto& s = std::get<std::string>(value_);
    return Bytes(s.begin(), s.end());
  }
  CannotConvert(VarType(), "Array Byte");
}

std::string FloatToText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string DateToText(TDateTime value) {
  const DateParts d = DecodeDate(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string TimeToText(TDateTime value) {
  const TimeParts t = DecodeTime(value);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
  return buf;
}

std::string DateTimeToText(TDateTime value) {
  const TimeParts t = DecodeTime(value);
  if (t == TimeParts{}) return DateToText(value);
  return DateToText(value) + " " + TimeToText(value);
}

}  // namespace selvane
