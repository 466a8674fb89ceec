#pragma once

// The dialect of an ODBC destination, from what its driver says once it is connected:
// SQL_DBMS_NAME chooses the type table (SQLGetTypeInfo builds one for a DBMS without a table
// of its own), SQL_IDENTIFIER_QUOTE_CHAR the quote character (" " means the database cannot
// quote), and SQL_KEYWORDS joins the reserved words.

#include "transfer/dialects/Dialect.h"

namespace selvane {

class THdbc;

// Connects first when the connection is not open (as every SQLGetInfo of THdbc does).
TDialect DialectOfConnection(THdbc& connection);
// Only the quoting rules, for reading a source: no type table is asked for.
TIdentifierRules IdentifierRulesOfConnection(THdbc& connection);

// The line the error log and the command line show for a chosen dialect.
std::string DialectLine(const TDialect& dialect);

}  // namespace selvane
