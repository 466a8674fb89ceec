#include "odbc/CellText.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace selvane {

namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimBoth(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

// At least `width` digits, zeros in front; a minus sign stays in front of them.
std::string Padded(long long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", value < 0 ? width + 1 : width, value);
  return buf;
}

bool IsDecimalChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

std::string TrimText(std::string_view text, TStringTrimming trimming) {
  std::string_view s = text;
  if (trimming == TStringTrimming::stTrimLeading || trimming == TStringTrimming::stTrimBoth)
    while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  if (trimming == TStringTrimming::stTrimTrailing || trimming == TStringTrimming::stTrimBoth)
    while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string FloatText(double value) {
  if (std::isnan(value)) return " NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : " INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14E", std::fabs(value));
  // buf is d.ddddddddddddddE±xx[x]
  const std::string text = buf;
  const std::size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string out = value < 0 ? "-" : " ";
  out += text.substr(0, e);
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  out += Padded(std::abs(exponent), 4);
  return out;
}

std::string DateText(const SQL_TIMESTAMP_STRUCT& v) {
  return Padded(v.year, 2) + "-" + Padded(v.month, 2) + "-" + Padded(v.day, 2);
}

std::string TimeText(const SQL_TIMESTAMP_STRUCT& v) {
  return Padded(v.hour, 2) + ":" + Padded(v.minute, 2) + ":" + Padded(v.second, 2);
}

std::string TimestampText(const SQL_TIMESTAMP_STRUCT& v) {
  return DateText(v) + " " + TimeText(v) + "." + Padded(v.fraction, 9);
}

std::string TimeOfDayText(const SQL_TIMESTAMP_STRUCT& v) {
  std::string text = TimeText(v);
  if (v.fraction == 0) return text;
  std::string fraction = Padded(v.fraction, 9);
  while (fraction.back() == '0') fraction.pop_back();
  return text + "." + fraction;
}

std::optional<SQL_TIMESTAMP_STRUCT> ReadTimeOfDay(std::string_view text) {
  std::string_view s = TrimBoth(text);
  // A date in front (SQLite keeps whatever text a TIME column is given, a whole timestamp
  // too) is passed over, as the drivers do when they read such a text as a time.
  if (s.size() > 11 && s[4] == '-' && s[7] == '-' && (s[10] == ' ' || s[10] == 'T'))
    s.remove_prefix(11);
  const char* p = s.data();
  const char* const end = s.data() + s.size();
  // Digits from p, at least `least` and at most `most` of them.
  auto number = [&](std::size_t least, std::size_t most) -> std::optional<unsigned> {
    unsigned value = 0;
    std::size_t count = 0;
    for (; p != end && count < most && *p >= '0' && *p <= '9'; ++p, ++count)
      value = value * 10 + static_cast<unsigned>(*p - '0');
    if (count < least) return std::nullopt;
    return value;
  };
  auto colon = [&] { return p != end && *p++ == ':'; };
  const auto hour = number(1, 2);
  if (!hour || !colon()) return std::nullopt;
  const auto minute = number(2, 2);
  if (!minute || !colon()) return std::nullopt;
  const auto second = number(2, 2);
  if (!second) return std::nullopt;
  unsigned fraction = 0;
  if (p != end && *p == '.') {
    ++p;
    const char* const digits = p;
    const auto value = number(1, 9);
    if (!value) return std::nullopt;
    fraction = *value;
    for (auto n = p - digits; n < 9; ++n) fraction *= 10;
  }
  if (p != end || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  SQL_TIMESTAMP_STRUCT ts = ZeroTimeStamp();
  ts.hour = static_cast<SQLUSMALLINT>(*hour);
  ts.minute = static_cast<SQLUSMALLINT>(*minute);
  ts.second = static_cast<SQLUSMALLINT>(*second);
  ts.fraction = fraction;
  return ts;
}

std::optional<SQL_TIMESTAMP_STRUCT> ReadDateTimeText(std::string_view text) {
  const std::string_view s = TrimBoth(text);
  std::size_t at = 0;
  // Exactly `count` digits at `at`.
  auto digits = [&](std::size_t count) -> std::optional<unsigned> {
    if (at + count > s.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = s[at + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    at += count;
    return value;
  };
  auto sign = [&](char c) { return at < s.size() && s[at] == c ? (++at, true) : false; };
  SQL_TIMESTAMP_STRUCT ts = ZeroTimeStamp();
  const auto year = digits(4);
  if (!year || !sign('-')) return std::nullopt;
  const auto month = digits(2);
  if (!month || !sign('-')) return std::nullopt;
  const auto day = digits(2);
  if (!day || *year < 1 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  if (*day > kDays[*month - 1] || (*month == 2 && *day == 29 && !leap)) return std::nullopt;
  ts.year = static_cast<SQLSMALLINT>(*year);
  ts.month = static_cast<SQLUSMALLINT>(*month);
  ts.day = static_cast<SQLUSMALLINT>(*day);
  ts.hour = ts.minute = ts.second = 0;
  if (at == s.size()) return ts;
  if (!sign(' ') && !sign('T')) return std::nullopt;
  const auto hour = digits(2);
  if (!hour || !sign(':')) return std::nullopt;
  const auto minute = digits(2);
  if (!minute || !sign(':')) return std::nullopt;
  const auto second = digits(2);
  if (!second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  ts.hour = static_cast<SQLUSMALLINT>(*hour);
  ts.minute = static_cast<SQLUSMALLINT>(*minute);
  ts.second = static_cast<SQLUSMALLINT>(*second);
  if (sign('.')) {
    unsigned fraction = 0;
    std::size_t count = 0;
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++count) {
      if (count >= 9) return std::nullopt;
      fraction = fraction * 10 + static_cast<unsigned>(s[at] - '0');
    }
    if (count == 0) return std::nullopt;
    for (; count < 9; ++count) fraction *= 10;
    ts.fraction = fraction;
  }
  if (at == s.size()) return ts;
  // A zone: a sign and hours, then minutes and seconds each after a colon.
  if (!sign('+') && !sign('-')) return std::nullopt;
  if (!digits(2)) return std::nullopt;
  while (sign(':'))
    if (!digits(2)) return std::nullopt;
  if (at != s.size()) return std::nullopt;
  return ts;
}

std::optional<double> ReadDecimal(std::string_view text) {
  std::string_view s = TrimBoth(text);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (!IsDecimalChar(c)) return std::nullopt;  // no "inf", "nan" or hexadecimal forms
  if (s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ReadInteger(std::string_view text) {
  std::string_view s = TrimBoth(text);
  std::string_view digits = s;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

std::optional<std::int64_t> RoundHalfEven(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // nearbyint rounds in the current mode; ties to even is the default and the one wanted.
  const int mode = std::fegetround();
  if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  if (mode != FE_TONEAREST) std::fesetround(mode);
  // 2^63 is exactly representable; everything below it in magnitude converts safely.
  if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace selvane
