#pragma once

// What one destination database speaks: the column types a CREATE TABLE gives each field
// type, how names are quoted and which words it reserves, and the words that end a CREATE
// TABLE and create a database. An ODBC end learns its dialect once per connection from what
// the driver says (DialectOfConnection); the desktop kinds have theirs fixed.
//
// | dialect    | chosen when SQL_DBMS_NAME starts with | quote | reserved words                |
// |------------|---------------------------------------|-------|-------------------------------|
// | MsSql      | "Microsoft SQL Server"                | "     | driver's + SQL standard       |
// | PostgreSql | "PostgreSQL"                          | "     | driver's + SQL standard       |
// | MariaDb    | "MariaDB", "MySQL"                    | `     | driver's + SQL standard       |
// | Sqlite     | "SQLite"                              | "     | driver's + SQL standard       |
// | Generic    | anything else; types by SQLGetTypeInfo| driver's | driver's + SQL standard    |
// | Paradox    | a Paradox folder                      | "     | local SQL's + SQL standard    |
// | InterBase  | an InterBase database                 | "     | Firebird's + SQL standard     |
//
// How each dialect folds, limits and compares names, and how it names itself, is the table
// kNameFacts in Dialect.cpp.
//
// The quote character is always the driver's own (SQL_IDENTIFIER_QUOTE_CHAR) where it names
// one; the table says what the drivers here answer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/common/DatabaseKind.h"
#include "transfer/dialects/DestinationColumnTypes.h"
#include "transfer/dialects/Identifier.h"

namespace selvane {

enum class TDialectKind : std::uint8_t {
  MsSql,
  PostgreSql,
  MariaDb,
  Sqlite,
  Generic,
  Paradox,
  InterBase,
};

struct TDialect {
  TDialectKind Kind = TDialectKind::MsSql;
  // Shown to the operator: "PostgreSQL", "MariaDB", ...; for Generic the DBMS's own name.
  std::string Name;
  std::shared_ptr<const TColumnTypeTable> Types;
  TIdentifierRules Identifiers;
  // After the closing parenthesis of every CREATE TABLE (MariaDB: the character set, so that
  // a server whose default is Latin-1 still keeps every letter).
  std::string TableOptions;
  // Binary values of any size go as SQL_VARBINARY with their real length: the PostgreSQL
  // driver refuses a SQL_LONGVARBINARY parameter for a bytea column ("Could not convert binary
  // other than LO type").
  bool LongBinaryAsVarBinary = false;
  // Text may hold the NUL character. PostgreSQL's text types cannot (the server refuses it,
  // and its driver ends a parameter's text there): such a record is refused, never cut.
  bool TextHoldsNul = true;
  // One row, one text column: the database as the server itself names it (the database and
  // schema with what tells its server from another, SQLite the database's file). Two
  // connections that answer alike reach one database, whatever host names they were given.
  // Empty where the dialect has none.
  std::string IdentityQuery;
};

// The dialect of a desktop kind, and for dkSqlServer the one used before (or without) a
// connection to ask: Microsoft SQL Server.
const TDialect& DialectOfKind(TDatabaseKind kind);
// The fixed dialect of an ODBC DBMS kind (not Generic, whose types come from the driver).
const TDialect& FixedDialect(TDialectKind kind);
// The kind whose fixed table serves a DBMS name as SQL_DBMS_NAME answers it; Generic when none.
TDialectKind DialectKindOfDbms(const std::string& dbmsName);
// The name shown for a kind.
const char* DialectKindName(TDialectKind kind);

}  // namespace selvane
