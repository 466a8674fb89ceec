#include "dataset/NativeValues.h"

#include <cmath>

namespace selvane {

std::int32_t DateTimeToDayNumber(TDateTime value) {
  // Rounded to the millisecond first, so that 23:59:59.9999 belongs to the next day, as the
  // calendar reading of the same value does.
  const double ms = std::round(std::fabs(value) * kMsPerDay);
  double days = std::floor(ms / kMsPerDay);
  if (value < 0) days = -days;
  return static_cast<std::int32_t>(days) + kDateDelta;
}

std::int32_t DateTimeToTimeMs(TDateTime value) {
  const double ms = std::round(std::fabs(value) * kMsPerDay);
  return static_cast<std::int32_t>(std::fmod(ms, kMsPerDay));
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
