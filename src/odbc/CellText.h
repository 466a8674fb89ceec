#pragma once

// The text forms through which the statement's cells are read and written.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvane {

// stTrimPadding keeps every character of a value but the blanks a fixed-length character
// column pads it with: those belong to the column's type, not to the value. TrimText, which
// knows no column, leaves text whole for it.
enum class TStringTrimming { stTrimNone, stTrimTrailing, stTrimLeading, stTrimBoth, stTrimPadding };

// Blanks and control characters (codes 32 and below) removed at the chosen ends.
std::string TrimText(std::string_view text, TStringTrimming trimming);

// 23 characters: a blank or "-", one digit, ".", 14 digits, "E", the exponent's sign and four
// exponent digits; 15 significant digits.
std::string FloatText(double value);

// Numbers of at least two digits, the fraction of at least nine.
std::string DateText(const SQL_TIMESTAMP_STRUCT& value);       // year-month-day
std::string TimeText(const SQL_TIMESTAMP_STRUCT& value);       // hour:minute:second
std::string TimestampText(const SQL_TIMESTAMP_STRUCT& value);  // date " " time "." fraction
// hour:minute:second, and "." with the fraction's digits (trailing zeros left off) when it has
// one: the form every driver at hand takes for a TIME value with its fraction.
std::string TimeOfDayText(const SQL_TIMESTAMP_STRUCT& value);
// "h:mm:ss" with an optional "." and up to nine fraction digits, after trimming both ends and
// passing over a date "yyyy-mm-dd" and a blank or "T" in front; the date of the answer is
// ZeroTimeStamp's. Nothing for any other text.
std::optional<SQL_TIMESTAMP_STRUCT> ReadTimeOfDay(std::string_view text);

// "yyyy-mm-dd", optionally followed by " hh:mm:ss" with a fraction of up to nine digits and
// a zone ("+01", "-05:30", which the session's own clock already shows and is passed over):
// a date or timestamp as a server writes it in ISO style. Nothing for any other text, and
// for a day the calendar between the years 1 and 9999 lacks: "infinity", a year of five
// digits, a day "BC".
std::optional<SQL_TIMESTAMP_STRUCT> ReadDateTimeText(std::string_view text);

// A decimal number with "." (digits, sign, point, exponent), after trimming both ends.
std::optional<double> ReadDecimal(std::string_view text);
// A decimal integer (an optional sign and digits) after trimming both ends.
std::optional<std::int64_t> ReadInteger(std::string_view text);

// Nearest integer, halves to even; values beyond the 64-bit range, and NaN, give nothing.
std::optional<std::int64_t> RoundHalfEven(double value);

// 1899-12-30 00:00:00, fraction 0: what a cell without a date reads as.
constexpr SQL_TIMESTAMP_STRUCT ZeroTimeStamp() { return {1899, 12, 30, 0, 0, 0, 0}; }

}  // namespace selvane
