#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"

namespace selvane {

// ASCII-only case mapping, for SQL keywords and file extensions that are written in ASCII;
// UTF-8 bytes above 0x7F pass unchanged. Comparing without regard to case is FoldCase's job.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// The one case fold: every letter of Latin (with the Central European ones such as
// ČŠŽĆĐ), Greek and Cyrillic mapped to its lower case form, so that two spellings of one
// name, key or value compare equal. Bytes that are not valid UTF-8 are kept as they are and
// only ever equal themselves.
char32_t FoldCodePoint(char32_t c);
std::string FoldCase(std::string_view utf8);
bool SameText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view prefix);

// Text from outside (file names, names from a file's header) made fit for a one-line message:
// valid UTF-8 passes, control characters and bytes that are not UTF-8 appear as \xNN (a
// control character beyond ASCII as \u{NNNN}).
std::string PrintableText(std::string_view text);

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
