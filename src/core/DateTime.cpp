#include "core/DateTime.h"

#include <cmath>
#include <cstdint>

#include "core/Exception.h"
#include "core/Variant.h"

namespace selvane {
namespace {

constexpr double kMsPerDay = 86400000.0;
// Day number of 1899-12-30 counted by DaysFromCivil.
constexpr std::int64_t kEpochShift = -25569;  // 1970-01-01 is day 25569

// Howard Hinnant's civil calendar arithmetic, days relative to 1970-01-01.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

DateParts CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return DateParts{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000;
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochShift);
}

std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond) {
  if (!IsValidTime(hour, minute, second, millisecond)) return std::nullopt;
  const double ms = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
  return ms / kMsPerDay;
}

TDateTime EncodeDate(int year, int month, int day) {
  if (auto v = TryEncodeDate(year, month, day)) return *v;
  throw EConvertError("Invalid argument to date encode");
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (auto v = TryEncodeTime(hour, minute, second, millisecond)) return *v;
  throw EConvertError("Invalid argument to time encode");
}

TDateTime DatePart(TDateTime value) { return std::trunc(value); }

TDateTime TimePart(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime CombineDateTime(TDateTime date, TDateTime time) {
  const double d = std::trunc(date);
  const double t = TimePart(time);
  return d >= 0 ? d + t : d - t;
}

namespace {

// Milliseconds of the time of day, rounded; a full day when the time rounds up to midnight.
// Taken from the fraction alone so that the days before 1899-12-30, whose fraction is still
// the time of that day, round the same way.
double TimeOfDayMs(TDateTime value) {
  return std::round(std::fabs(value - std::trunc(value)) * kMsPerDay);
}

}  // namespace

bool IsCalendarDateTime(TDateTime value) {
  // Whole days count towards zero, so the bounds are open one day out.
  return std::isfinite(value) && value > kFirstCalendarDay - 1 && value < kLastCalendarDay + 1;
}

TDateTime CheckedDateTime(TDateTime value) {
  if (!IsCalendarDateTime(value))
    throw EConvertError(FloatToText(value) +
                        " is not a point in time (days from -9999-01-01 to 9999-12-31)");
  return value;
}

DateParts DecodeDate(TDateTime value) {
  CheckedDateTime(value);
  // A time that rounds up to midnight moves to the next calendar day, whichever side of
  // 1899-12-30 the value lies (on the days before, that is one day towards zero).
  const double days = std::trunc(value) + (TimeOfDayMs(value) >= kMsPerDay ? 1 : 0);
  return CivilFromDays(static_cast<std::int64_t>(days) + kEpochShift);
}

TimeParts DecodeTime(TDateTime value) {
  if (!std::isfinite(value)) CheckedDateTime(value);
  const double ms = TimeOfDayMs(value);
  auto within = ms >= kMsPerDay ? std::int64_t{0} : static_cast<std::int64_t>(ms);
  TimeParts t;
  t.millisecond = static_cast<int>(within % 1000);
  within /= 1000;
  t.second = static_cast<int>(within % 60);
  within /= 60;
  t.minute = static_cast<int>(within % 60);
  t.hour = static_cast<int>(within / 60);
  return t;
}

}  // namespace selvane
