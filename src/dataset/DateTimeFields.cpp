#include <cmath>

#include "core/Exception.h"
#include "core/Text.h"
#include "dataset/Fields.h"
#include "dataset/Messages.h"
#include "dataset/NativeValues.h"

namespace selvane {
namespace {

// Day numbers of 0001-01-01 and 9999-12-31: the calendar the fields can hold.
constexpr std::int32_t kFirstDay = 1;
constexpr std::int32_t kLastDay = 3652059;

}  // namespace

int TDateTimeField::DataSize() const { return DataType() == ftDateTime ? 8 : 4; }

TDateTime TDateTimeField::GetAsDateTime() const {
  switch (DataType()) {
    case ftDate: {
      std::int32_t day = 0;
      return GetData(&day) ? DayNumberToDateTime(day) : 0;
    }
    case ftTime: {
      std::int32_t ms = 0;
      return GetData(&ms) ? TimeMsToDateTime(ms) : 0;
    }
    default: {
      double stamp = 0;
      return GetData(&stamp) ? MsStampToDateTime(stamp) : 0;
    }
  }
}

void TDateTimeField::SetAsDateTimeValue(TDateTime value) {
  if (DataType() == ftTime) {
    // Only the time of day is kept, so any finite value has one.
    if (!std::isfinite(value))
      throw EConvertError(Format("'%s' is not a valid time", {FloatToText(value)}));
    const std::int32_t ms = DateTimeToTimeMs(value);
    SetData(&ms);
    return;
  }
  const std::int32_t day = IsCalendarDateTime(value) ? DateTimeToDayNumber(value) : 0;
  if (day < kFirstDay || day > kLastDay)
    throw EConvertError(Format("'%s' is not a valid date", {FloatToText(value)}));
  if (DataType() == ftDate) {
    SetData(&day);
  } else {
    const double stamp = DateTimeToMsStamp(value);
    SetData(&stamp);
  }
}

std::string TDateTimeField::GetAsString() const {
  if (IsNull()) return {};
  const TDateTime v = GetAsDateTime();
  switch (DataType()) {
    case ftDate:
      return DateToText(v);
    case ftTime:
      return TimeToText(v);
    default:
      return DateTimeToText(v);
  }
}

void TDateTimeField::SetAsStringValue(const std::string& value) {
  const std::string text = Trim(value);
  if (text.empty()) {
    Clear();
    return;
  }
  const auto v = ParseDateTimeText(text);
  if (!v) throw EDatabaseError(Format(msg::kInvalidDateTimeValue, {value, DisplayName()}));
  SetAsDateTime(*v);
}

double TDateTimeField::GetAsFloat() const { return GetAsDateTime(); }
void TDateTimeField::SetAsFloatValue(double value) { SetAsDateTime(value); }

Variant TDateTimeField::GetAsVariantValue() const {
  if (IsNull()) return Variant::Null();
  return Variant::FromDateTime(GetAsDateTime());
}

void TDateTimeField::SetVarValue(const Variant& value) { SetAsDateTime(value.ToDateTime()); }

}  // namespace selvane
