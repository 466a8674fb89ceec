#pragma once

// The column type a destination gets for a source field, as data: one table per dialect,
// each row a field type and its type text ("{n}" stands for the field's size). A row with a
// longer type uses it for sizes outside [MinSize, Limit]. Every field type maps to a type
// that holds all of its values at that destination:
//
// clang-format off
// | field type                    | Paradox        | InterBase        | MS SQL Server   | PostgreSQL       | MariaDB       | SQLite        |
// |-------------------------------|----------------|------------------|-----------------|------------------|---------------|---------------|
// | ftString,                     | CHAR(n) to     | CHAR(n) to       | CHAR(n) NULL    | varchar(n),      | VARCHAR(n)    | VARCHAR(n),   |
// | ftFixedChar,                  | 255, longer    | 8191, longer     | to 8000, longer | longer or 0:     | to 16383,     | 0: TEXT       |
// | ftWideString                  | MEMO           | BLOB SUB_TYPE    | TEXT NULL       | text             | else          |               |
// |                               |                | TEXT             |                 |                  | LONGTEXT      |               |
// | ftSmallint                    | SMALLINT       | SMALLINT         | SMALLINT NULL   | smallint         | SMALLINT      | SMALLINT      |
// | ftInteger,                    | INTEGER        | INTEGER          | INTEGER NULL    | integer          | INT           | INTEGER       |
// | ftWord,                       |                |                  |                 |                  |               |               |
// | ftAutoInc                     |                |                  |                 |                  |               |               |
// | ftLargeint                    | NUMERIC(32,0)  | BIGINT           | BIGINT NULL     | bigint           | BIGINT        | BIGINT        |
// | ftBoolean                     | CHAR(01)       | CHAR(01)         | CHAR(01)        | CHAR(01)         | CHAR(01)      | CHAR(01)      |
// | ftFloat                       | FLOAT          | DOUBLE PRECISION | FLOAT NULL      | double precision | DOUBLE        | DOUBLE        |
// | ftCurrency                    | MONEY          | DECIMAL(18,4)    | DECIMAL(18,4)   | double precision | DOUBLE        | DOUBLE        |
// |                               |                |                  | NULL            |                  |               |               |
// | ftBCD                         | NUMERIC(32,4)  | DECIMAL(18,4)    | DECIMAL(18,4)   | numeric(32,4)    | DECIMAL(32,4) | NUMERIC(32,4) |
// |                               |                |                  | NULL            |                  |               |               |
// | ftDate                        | DATE           | DATE             | DATETIME NULL   | date             | DATE          | DATE          |
// | ftTime                        | TIME           | TIME             | TIME NULL       | time(3)          | TIME(3)       | TIME          |
// | ftDateTime                    | TIMESTAMP      | TIMESTAMP        | DATETIME NULL   | timestamp(3)     | DATETIME(3)   | TIMESTAMP     |
// | ftBytes,                      | BYTES(n) 1 to  | BLOB             | IMAGE NULL      | bytea            | LONGBLOB      | BLOB          |
// | ftVarBytes                    | 255, else BLOB |                  |                 |                  |               |               |
// | ftMemo                        | BLOB           | BLOB             | TEXT NULL       | text             | LONGTEXT      | TEXT          |
// | ftBlob, ftGraphic, ftFmtMemo, | BLOB           | BLOB             | IMAGE NULL      | bytea            | LONGBLOB      | BLOB          |
// | the OLE and typed binaries    |                |                  |                 |                  |               |               |
// | anything else                 | CHAR(n)        | CHAR(n)          | CHAR(n) NULL    | varchar(n)       | VARCHAR(n)    | VARCHAR(n)    |
// clang-format on
//
// The character limits are the destinations' own (InterBase's counted in four-byte UTF-8
// characters). Paradox has no 64-bit integer, so those become an exact decimal. BCD values
// keep four decimal places, which is what the data set model holds of them. A money field
// holds a double, so where the destination has one it stays one (a DECIMAL(18,4) rounds it).
// A time of day stays a time everywhere: as a date-time it would read back on 1899-12-30, the
// empty day. Times keep their milliseconds where the type can say so. A formatted memo holds
// formatting codes with zero bytes in them, so it travels as binary. Text of a string field
// goes as VARCHAR where the destination would pad a CHAR with blanks or strip them.
//
// A database without a table of its own (Generic) gets a table built from its driver's
// SQLGetTypeInfo, with the standard SQL names where the driver names none.
//
// Large-object columns (see IsLargeObjectColumn) are placed after all the others.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dataset/FieldType.h"
#include "transfer/common/DatabaseKind.h"

namespace selvane {

struct TColumnTypeRow {
  TFieldType Type = ftUnknown;
  std::string Text;
  // For sizes outside [MinSize, Limit]; empty when Text serves every size.
  std::string Longer;
  std::uint32_t Limit = 0;
  std::uint32_t MinSize = 0;
};

struct TColumnTypeTable {
  std::vector<TColumnTypeRow> Rows;
  // Every field type without a row of its own.
  TColumnTypeRow Otherwise;
  // Where a destination counts a row's sized text columns against a limit (0: none): the
  // bytes a row may take, and the bytes it counts for each character of such a column. A
  // CREATE TABLE whose row would pass it gives the widest of them its long text type, one by
  // one, until the row fits (MariaDB: VARCHAR(n) counts 4n bytes in utf8mb4, 65,535 a row).
  std::uint32_t RowBytes = 0;
  std::uint32_t BytesPerCharacter = 1;
};

struct TDialect;

std::string ColumnTypeText(TFieldType type, std::uint16_t size, const TColumnTypeTable& table);
std::string ColumnTypeText(TFieldType type, std::uint16_t size, const TDialect& dialect);
// The desktop kinds' tables, and for dkSqlServer Microsoft SQL Server's.
std::string ColumnTypeText(TFieldType type, std::uint16_t size, TDatabaseKind destKind);

// Why ColumnTypeText chose its type, in words: the row of the table that served the field
// type, and whether the size took its longer type.
std::string ColumnTypeRule(TFieldType type, std::uint16_t size, const TColumnTypeTable& table);

// The long text type a column of this type and size gets when its row must shrink; empty
// when its type is no sized text.
std::string LongerTextType(TFieldType type, std::uint16_t size, const TColumnTypeTable& table);

// The tables of the dialects that have their own (see the table above).
const TColumnTypeTable& ParadoxColumnTypes();
const TColumnTypeTable& InterBaseColumnTypes();
const TColumnTypeTable& MsSqlColumnTypes();
const TColumnTypeTable& PostgreSqlColumnTypes();
const TColumnTypeTable& MariaDbColumnTypes();
const TColumnTypeTable& SqliteColumnTypes();
// Standard SQL names, for a database whose driver names no type of its own.
const TColumnTypeTable& StandardColumnTypes();

// One type the driver offers for an SQL data type: its name and what its parentheses take.
struct TOfferedType {
  std::string TypeName;
  std::int64_t ColumnSize = 0;
  std::string CreateParams;
};
// The driver's types for one SQL data type (SQL_VARCHAR, ...), best first; empty for none.
using TTypeOffer = std::function<std::vector<TOfferedType>(std::int16_t sqlType)>;
// The table of a database without one of its own: each row takes the driver's first type for
// the SQL data type the field type needs, the standard name where the driver offers none.
TColumnTypeTable ColumnTypesFromOffers(const TTypeOffer& offer);

// Whether the column goes with the large objects at the end of a CREATE TABLE.
bool IsLargeObjectColumn(TFieldType type);

}  // namespace selvane
