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
// Where a name lands: the destination folds a plain name (PostgreSQL to lower case), cuts a
// name past its length limit (PostgreSQL at 63 bytes, without a word) or refuses it (the
// others), and compares table and column names with or without regard to letter case. Two
// source names with one LandedKey are one table (one column) at the destination; a name whose
// LandedName differs in more than letter case from it would arrive under another name. Both
// are found before anything is created (schema/NameCollisions.h).
//
// An empty name, or one holding a NUL character, names nothing and is refused with
// EDatabaseError "Invalid table or column name"; so is a name that is not plain at a
// destination that cannot quote.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/common/DatabaseKind.h"

namespace selvane {

// What a destination does to the letters of a plain (unquoted) name.
enum class TNameFold : std::uint8_t { None, Lower, Upper };
enum class TNameRole : std::uint8_t { Table, Column };

struct TIdentifierRules {
  // Opens and closes a quoted name; empty when the destination cannot quote.
  std::string Quote = "\"";
  // InterBase: plain names are upper case and may hold "$".
  bool UpperCaseOnly = false;
  // Sorted, upper case (ReservedWords.h).
  std::shared_ptr<const std::vector<std::string>> ReservedWords;
  TNameFold PlainFold = TNameFold::None;
  // The longest name in bytes; 0 when no limit is known.
  std::size_t MaxNameBytes = 0;
  // A longer name is cut to MaxNameBytes (at a character's start) without a word; otherwise
  // the destination refuses it, which the refused CREATE tells.
  bool CutsLongNames = false;
  // Names that differ only in ASCII letter case name one table (one column).
  bool TableNamesIgnoreCase = false;
  bool ColumnNamesIgnoreCase = false;
};

bool IsPlainIdentifier(std::string_view name, const TIdentifierRules& rules);
std::string QuoteIdentifier(std::string_view name, const TIdentifierRules& rules);
// A name that exists already, spelled as its database spells it (a source's table, a column
// of a result): quoted whenever the database can quote, since only a quoted name is taken
// letter for letter ("Racuni" is not racuni to PostgreSQL) and whatever word it is. Where the
// database cannot quote, as QuoteIdentifier.
std::string QuoteAsSpelled(std::string_view name, const TIdentifierRules& rules);

// The name the destination keeps for `name`: folded when it is written plain, cut where the
// destination cuts.
std::string LandedName(std::string_view name, const TIdentifierRules& rules);
// What the destination compares: LandedName, in upper case where it ignores letter case.
std::string LandedKey(std::string_view name, const TIdentifierRules& rules, TNameRole role);

// The rules of a desktop kind, and for dkSqlServer those of Microsoft SQL Server.
bool IsPlainIdentifier(std::string_view name, TDatabaseKind kind);
std::string QuoteIdentifier(std::string_view name, TDatabaseKind kind);

}  // namespace selvane
