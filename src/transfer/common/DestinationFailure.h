#pragma once

// Failures after which a destination takes nothing more: its storage refused a write (a full
// disk, a file size limit, permissions), or its connection is gone (EConnectionLost, raised
// by whichever client library read it: the ODBC layer for SQLSTATE class 08 and a session the
// server ended, libpq's wrapper for a broken connection).
// Trying the records that follow would only write one refusal each and hide the cause; the
// copy ends the table at once with one line instead, and a lost connection ends the run for
// that database.

#include <exception>

namespace selvane {

// The table cannot be copied further.
bool EndsTheTable(const std::exception& failure);
// The destination's connection is gone: no further table can be copied there either.
bool LostConnection(const std::exception& failure);

}  // namespace selvane
