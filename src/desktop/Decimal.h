#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace selvane {

// Exact decimal numbers held as an integer scaled by 10^-scale (scale <= 0), the way the
// databases store NUMERIC, DECIMAL and BCD values.

// Decimal text of a scaled integer: ScaledToText(-5, -2) is "-0.05".
std::string ScaledToText(std::int64_t value, int scale);
// The scaled integer a decimal text gives; digits beyond the scale round half away from
// zero. Nothing when the text is not a plain decimal number or the value does not fit.
std::optional<std::int64_t> TextToScaled(const std::string& text, int scale);

}  // namespace selvane
