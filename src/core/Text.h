#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"

namespace selvane {

// ASCII-only case mapping: SQL keywords and file extensions; UTF-8 bytes above 0x7F pass
// unchanged.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Whether two names are equal without regard to case, for every letter the case fold below
// knows (č and Č alike), not only a-z.
bool SameText(std::string_view a, std::string_view b);

// Names as people type them: every letter of Latin (with the Central European ones such as
// ČŠŽĆĐ), Greek and Cyrillic mapped to lower case, so that two spellings of one file or table
// name compare equal. Bytes that are not valid UTF-8 are kept as they are.
std::string FoldNameCase(std::string_view utf8);
bool SameName(std::string_view a, std::string_view b);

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
