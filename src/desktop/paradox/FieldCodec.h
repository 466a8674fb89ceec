#pragma once

// Conversion of single field values between record bytes and variants. Blob fields are handled
// by the blob file code; text conversion by TextCodec.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Variant.h"
#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox::detail {

// Days from 0001-01-01 (day 1) to the day before TDateTime's day 0.
constexpr std::int64_t kDateDelta = 693594;
constexpr double kMsPerDay = 86400000.0;
// Stored day numbers of -9999-01-01 and 9999-12-31, the days a TDateTime can be read as.
constexpr std::int64_t kFirstStoredDay = -3652424;
constexpr std::int64_t kLastStoredDay = 3652059;

// Decodes a fixed-size, non-text, non-blob field (everything but Alpha and the blob kinds).
// The bytes are StoredSize() long. Blank bytes give null; bytes that cannot be the type's
// value throw EConvertError.
Variant DecodeScalar(const FieldDef& field, const std::uint8_t* p);

// Encodes a value into a fixed-size, non-text, non-blob field; null writes blank bytes.
// Throws EConvertError when the value does not fit the field.
void EncodeScalar(const FieldDef& field, const Variant& value, std::uint8_t* p);

// Packed decimal: byte 0 holds the sign (bit 7 set: positive), bit 6 set (clear in a blank
// field), and the number of
// decimals in bits 0..5; then 32 digits, two to a byte, complemented for negative numbers.
// Returns the exact decimal text, or nullopt for a blank field. Digits beyond the first
// nibble that is not a decimal digit are dropped: writers leave garbage there.
std::optional<std::string> DecodeBcd(const std::uint8_t* p);
// Writes decimal text (or a number's shortest text) with `decimals` digits after the point,
// rounding half away from zero. Throws EConvertError when it has more than 32 digits in all.
void EncodeBcd(std::string_view text, int decimals, std::uint8_t* p);

// Text with the point and without trailing fraction zeros ("-1.5", "12"). Accepts an optional
// sign, digits, an optional point and an optional exponent; nullopt when not a number.
std::optional<std::string> NormalizeDecimalText(std::string_view text);

}  // namespace selvane::paradox::detail
