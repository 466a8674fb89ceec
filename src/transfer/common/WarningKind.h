#pragma once

// The kind of a warning line of the error log, for counting warnings by kind in a run's
// report: each kind is recognised by a fragment of its message; a line none names is "other".

#include <string>

namespace selvane {

// "two-digit-year", "code-page", "record-count", "create-refused-appending",
// "unreadable-value" or "other".
std::string WarningKindOf(const std::string& line);

}  // namespace selvane
