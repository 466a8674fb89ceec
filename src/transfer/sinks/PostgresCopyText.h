#pragma once

// Values as the text form of PostgreSQL's COPY takes them, by the destination column's kind.
//
// A value goes by COPY only where the server stores from its text exactly what the batch of
// INSERTs (TOdbcBatchInsert) stores from its parameter: text as it is, integers and amounts in
// their digits, floats in the shortest digits that read back to the same double, dates as
// YYYY-MM-DD, times and date-times to the millisecond, booleans as "T"/"F" (a boolean column
// and a CHAR(01) column both take them), bytes as bytea's hex form. Where a kind of value and
// a kind of column have no such form (bytes into a text column, a float into an integer
// column, anything but text into a column type not listed), the value has no COPY text and
// its batch goes by INSERTs instead, so that the value becomes what it always became.
//
// In the text itself a backslash, tab, line feed and carriage return are escaped; a null is
// \N.

#include <cstdint>
#include <string>

#include "core/Variant.h"

namespace selvane {

enum class TPgColumnKind : std::uint8_t {
  Boolean,
  Bytea,
  Integer,
  Numeric,
  Float,
  Date,
  Time,
  Timestamp,
  Text,
  Other,
};

// The kind of a column by its type's OID (a domain reports its base type).
TPgColumnKind PgColumnKind(unsigned int typeOid);

// Whether `value` has a COPY text for a column of `kind`.
bool HasCopyText(const Variant& value, TPgColumnKind kind);
// Appends the COPY text of `value` (which HasCopyText) to `out`.
void AppendCopyText(std::string& out, const Variant& value, TPgColumnKind kind);

}  // namespace selvane
