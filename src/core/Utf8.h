#pragma once

// Reading and writing single code points of UTF-8 text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace selvane {

// The code point of the UTF-8 sequence at s[i] and its length; nullopt when the bytes there
// are not a valid, shortest encoding of a code point.
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8At(std::string_view s, std::size_t i);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace selvane
