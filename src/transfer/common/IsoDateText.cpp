/*
 * Writes a date as year-month-day and a time as hour:minute:second.millisecond, appending each
 * part to the caller's string zero-padded to its width by Digits.
 */
#include "transfer/common/IsoDateText.h"

#include <charconv>

namespace selvane {

namespace {

void Digits(std::string& out, int value, int width) {
  char buffer[12];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  // Padding is only added on the left and never cuts: 7 at width 2 gives "07", while a 5-digit
  // year keeps all five digits.
  for (auto length = end - buffer; length < width; ++length) out.push_back('0');
  out.append(buffer, end);
}

}  // namespace

void AppendIsoDate(std::string& out, TDateTime value) {
  const DateParts date = DecodeDate(value);
  Digits(out, date.year, 4);
  out.push_back('-');
  Digits(out, date.month, 2);
  out.push_back('-');
  Digits(out, date.day, 2);
}

void AppendIsoTime(std::string& out, TDateTime value) {
  const TimeParts time = DecodeTime(value);
  Digits(out, time.hour, 2);
  out.push_back(':');
  Digits(out, time.minute, 2);
  out.push_back(':');
  Digits(out, time.second, 2);
  out.push_back('.');
  Digits(out, time.millisecond, 3);
}

}  // namespace selvane
