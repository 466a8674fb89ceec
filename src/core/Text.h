#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"

namespace selvane {

// ASCII-only case mapping: identifiers and keywords; UTF-8 bytes above 0x7F pass unchanged.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::vector<std::string> Split(std::string_view s, char separator);

// Strict parsers (C locale): the whole text must be the number.
std::optional<std::int64_t> ParseInt64(std::string_view s);
std::optional<double> ParseDouble(std::string_view s);
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" or "HH:MM[:SS[.fff]]".
std::optional<TDateTime> ParseDateTimeText(std::string_view s);

}  // namespace selvane
