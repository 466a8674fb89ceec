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
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int millisecond);
// Throw EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// Whole days part and time-of-day part of a value (time part is always in [0, 1)).
TDateTime DatePart(TDateTime value);
TDateTime TimePart(TDateTime value);
// Combines a date and a time of day the way the calendar reads them.
TDateTime CombineDateTime(TDateTime date, TDateTime time);

}  // namespace selvane
