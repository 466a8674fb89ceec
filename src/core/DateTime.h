#pragma once

#include <optional>

namespace selvane {

// Days since 1899-12-30 00:00; the fraction is the time of day. Negative values count back
// from that day with the fraction still meaning the time of that day.
using TDateTime = double;

struct DateParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  bool operator==(const DateParts&) const = default;
};

struct TimeParts {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const TimeParts&) const = default;
};

// Proleptic Gregorian calendar, years 1..9999.
// The whole days of -9999-01-01 and 9999-12-31 as TDateTime counts them: the dates that can be
// read. Tables written by other programs hold dates before year 1 too; encoding still
// takes years 1..9999 only.
constexpr double kFirstCalendarDay = -4346018;
constexpr double kLastCalendarDay = 2958465;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond);
// Throw EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

// A value is a point in time when it is finite and its day lies in years -9999..9999. Values
// from outside (damaged files, arithmetic on user data) are anything a double can hold, and
// converting them to calendar parts or day numbers beyond that range would overflow.
bool IsCalendarDateTime(TDateTime value);
// The value itself; EConvertError naming it when it is not a point in time.
TDateTime CheckedDateTime(TDateTime value);

// Throw EConvertError when the value is not a point in time (DecodeTime: when not finite; any
// finite value has a time of day).
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// Whole days part and time-of-day part of a value (time part is always in [0, 1)).
TDateTime DatePart(TDateTime value);
TDateTime TimePart(TDateTime value);
// Combines a date and a time of day the way the calendar reads them.
TDateTime CombineDateTime(TDateTime date, TDateTime time);

}  // namespace selvane
