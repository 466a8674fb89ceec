#pragma once

// Table and column names come from the databases being copied, so they are outside input:
// a name must never change what a statement built from it does. A plain identifier is written
// as it is, so the destination's rules of letter case stay what the operator knows; any other
// name is written quoted with the destination's quote character (double quotes, MariaDB's
// backtick, whatever the driver names), with that character inside it doubled. The
// destinations differ in the quote character, in what counts as plain and in their reserved
// words; each dialect carries its rules (transfer/Dialect.h).
//
// - ODBC and Paradox: an ASCII letter or "_", then ASCII letters, digits or "_".
// - InterBase: an upper-case ASCII letter, then upper-case letters, digits, "_" or "$"; a name
//   with a lower-case letter must be quoted, or the engine would look for it in upper case.
//
// A reserved word of the destination (DATE, TIME, USER, ORDER, LONG on InterBase, BINARY on
// PostgreSQL, ...) is never plain: as a column name it would make the statement fail.
//
// An empty name, or one holding a NUL character, names nothing and is refused with
// EDatabaseError "Invalid table or column name"; so is a name that is not plain at a
// destination that cannot quote.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/common/DatabaseKind.h"

namespace selvane {

struct TIdentifierRules {
  // Opens and closes a quoted name; empty when the destination cannot quote.
  std::string Quote = "\"";
  // InterBase: plain names are upper case and may hold "$".
  bool UpperCaseOnly = false;
  // Sorted, upper case (ReservedWords.h).
  std::shared_ptr<const std::vector<std::string>> ReservedWords;
};

bool IsPlainIdentifier(std::string_view name, const TIdentifierRules& rules);
std::string QuoteIdentifier(std::string_view name, const TIdentifierRules& rules);
// A name that exists already, spelled as its database spells it (a source's table, a column
// of a result): quoted whenever the database can quote, since only a quoted name is taken
// letter for letter ("Racuni" is not racuni to PostgreSQL) and whatever word it is. Where the
// database cannot quote, as QuoteIdentifier.
std::string QuoteAsSpelled(std::string_view name, const TIdentifierRules& rules);

// The rules of a desktop kind, and for dkSqlServer those of Microsoft SQL Server.
bool IsPlainIdentifier(std::string_view name, TDatabaseKind kind);
std::string QuoteIdentifier(std::string_view name, TDatabaseKind kind);

}  // namespace selvane
