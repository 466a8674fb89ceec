#pragma once

// Failures after which a destination takes nothing more for the table being copied: its
// storage refused a write (a full disk, a file size limit, permissions). Trying the records
// that follow would only write one refusal each and hide the cause; the copy ends the table
// at once with one line instead.

#include <exception>

namespace selvane {

bool EndsTheTable(const std::exception& failure);

}  // namespace selvane
