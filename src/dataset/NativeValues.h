#pragma once

#include <cstdint>

#include "core/DateTime.h"

namespace selvane {

// Native forms of date and time fields (see TField) and the way back. Day 1 is 0001-01-01;
// 1899-12-30, the date-time value 0, is day 693594.
inline constexpr std::int32_t kDateDelta = 693594;
inline constexpr double kMsPerDay = 86400000.0;

// EConvertError when the value is not a point in time (see IsCalendarDateTime; for the time
// of day any finite value will do).
std::int32_t DateTimeToDayNumber(TDateTime value);
std::int32_t DateTimeToTimeMs(TDateTime value);
// Day number * 86400000 + milliseconds since midnight.
double DateTimeToMsStamp(TDateTime value);
TDateTime DayNumberToDateTime(std::int32_t day);
TDateTime TimeMsToDateTime(std::int32_t ms);
TDateTime MsStampToDateTime(double stamp);

}  // namespace selvane
