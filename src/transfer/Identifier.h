#pragma once

// Table and column names come from the databases being copied, so they are outside input:
// a name must never change what a statement built from it does. A plain identifier is written
// as it is, so the destination's rules of letter case stay what the operator knows; any other
// name is written as a quoted identifier in double quotes, with a double quote inside it
// doubled. All three kinds quote that way (the desktop engine's local SQL for Paradox too);
// they differ only in what counts as plain.
//
// - SQL Server (ODBC) and Paradox: an ASCII letter or "_", then ASCII letters, digits or "_".
// - InterBase: an upper-case ASCII letter, then upper-case letters, digits, "_" or "$"; a name
//   with a lower-case letter must be quoted, or the engine would look for it in upper case.
//
// A reserved word of the destinations (DATE, TIME, USER, ORDER, ...) is never plain: as a
// column name it would make the statement fail.
//
// An empty name, or one holding a NUL character, names nothing and is refused with
// EDatabaseError "Invalid table or column name".

#include <string>
#include <string_view>

#include "transfer/DatabaseKind.h"

namespace selvane {

bool IsPlainIdentifier(std::string_view name, TDatabaseKind kind);
std::string QuoteIdentifier(std::string_view name, TDatabaseKind kind);

}  // namespace selvane
