#include "dataset/NativeValues.h"

#include <cmath>

namespace selvane {

namespace {

// The time of day rounded to the millisecond; a full day when it rounds up to midnight. The
// fraction alone is rounded: before 1899-12-30 it is still the time of that same day.
double TimeOfDayMs(TDateTime value) {
  return std::round(std::fabs(value - std::trunc(value)) * kMsPerDay);
}

}  // namespace

std::int32_t DateTimeToDayNumber(TDateTime value) {
  CheckedDateTime(value);
  // 23:59:59.9999 belongs to the next day, as the calendar reading of the same value does;
  // before 1899-12-30 the next day is one towards zero.
  const double days = std::trunc(value) + (TimeOfDayMs(value) >= kMsPerDay ? 1 : 0);
  return static_cast<std::int32_t>(days) + kDateDelta;
}

std::int32_t DateTimeToTimeMs(TDateTime value) {
  if (!std::isfinite(value)) CheckedDateTime(value);
  const double ms = TimeOfDayMs(value);
  return ms >= kMsPerDay ? 0 : static_cast<std::int32_t>(ms);
}

double DateTimeToMsStamp(TDateTime value) {
  return static_cast<double>(DateTimeToDayNumber(value)) * kMsPerDay + DateTimeToTimeMs(value);
}

TDateTime DayNumberToDateTime(std::int32_t day) { return static_cast<double>(day) - kDateDelta; }

TDateTime TimeMsToDateTime(std::int32_t ms) { return ms / kMsPerDay; }

TDateTime MsStampToDateTime(double stamp) {
  const double day = std::floor(stamp / kMsPerDay);
  const double ms = stamp - day * kMsPerDay;
  return CombineDateTime(day - kDateDelta, ms / kMsPerDay);
}

}  // namespace selvane
