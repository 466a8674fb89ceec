#pragma once

// Text forms of Paradox values in CSV (RFC 4180), as paradox-dump prints them.

#include <string>
#include <string_view>

#include "core/Variant.h"
#include "desktop/paradox/ParadoxTypes.h"

namespace selvane::paradox {

// One CSV field (RFC 4180): quoted when it holds a comma, a quote, CR or LF, or is empty.
std::string CsvQuote(std::string_view text);
// The CSV field of a value of the given field type; null gives an empty unquoted field.
std::string CsvValue(FieldKind kind, const Variant& value);

}  // namespace selvane::paradox
