#pragma once

// Values as literals in the text of a MariaDB INSERT, by the destination column's kind.
//
// A value gets a literal only where the server stores from it exactly what the batch of
// INSERTs (TOdbcBatchInsert) stores from its parameter: integers in their digits, floats in
// the shortest digits that read back to the same double (with an exponent, so that the
// server reads a double and not a decimal), amounts and text as quoted text (the parameter's
// own character form), dates as 'YYYY-MM-DD' when they have no time of day, date-times to
// the millisecond, booleans as 'T' or 'F' (what a CHAR(01) column of a desktop destination
// holds), bytes as X'hex'. Where a kind of value and a kind of column have no such literal (a
// time of day, bytes into a text column, a float into an integer column, text holding a NUL,
// which no statement text can carry), the value has none and its record goes by parameters
// instead, so that the value becomes what it always became.
//
// In quoted text a quote is doubled and, unless the server's sql_mode has
// NO_BACKSLASH_ESCAPES, a backslash is doubled too; a null is NULL.

#include <cstdint>
#include <string>

#include "core/Variant.h"

namespace selvane {

enum class TMariaDbColumnKind : std::uint8_t {
  Integer,
  Decimal,
  Float,
  Date,
  Time,
  Timestamp,
  Text,
  Binary,
  Other,
};

// The kind of a column by the ODBC SQL type the driver describes it with.
TMariaDbColumnKind MariaDbColumnKind(int sqlType);

struct TMariaDbQuoting {
  bool backslashEscapes = true;  // false under sql_mode NO_BACKSLASH_ESCAPES
};

// Whether `value` has a literal for a column of `kind`.
bool HasMariaDbLiteral(const Variant& value, TMariaDbColumnKind kind);
// Appends the literal of `value` (which HasMariaDbLiteral) to `out`.
void AppendMariaDbLiteral(std::string& out, const Variant& value, TMariaDbColumnKind kind,
                          TMariaDbQuoting quoting);

}  // namespace selvane
