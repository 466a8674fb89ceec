#pragma once

#include <QString>
#include <cstdint>

namespace selvane {

// A count as a Slovenian reader writes it, thousands grouped with a dot ("3.000"), whatever
// locale the desktop runs in: every other text of the window is Slovenian too.
QString GroupedCount(std::int64_t value);

// The same without grouping ("3000"), for numbers that are not amounts (a position).
QString PlainCount(std::int64_t value);

}  // namespace selvane
