#pragma once

// The column type a destination gets for a source field. Every field type maps to a type
// that holds all of its values at that destination:
//
// | field type             | Paradox            | InterBase          | SQL Server (ODBC)       |
// |------------------------|--------------------|--------------------|-------------------------|
// | ftString, ftFixedChar, | CHAR(n), n <= 255; | CHAR(n), n <= 8191;| CHAR(n) NULL, n <= 8000;|
// |   ftWideString         |   longer: MEMO     |   longer: BLOB SUB_TYPE TEXT | longer: TEXT NULL
// | | ftSmallint             | SMALLINT           | SMALLINT           | SMALLINT NULL           |
// | ftInteger, ftWord,     | INTEGER            | INTEGER            | INTEGER NULL            |
// |   ftAutoInc            |                    |                    |                         |
// | ftLargeint             | NUMERIC(32,0)      | BIGINT             | BIGINT NULL             |
// | ftBoolean              | CHAR(01)           | CHAR(01)           | CHAR(01)                |
// | ftFloat                | FLOAT              | DOUBLE PRECISION   | FLOAT NULL              |
// | ftCurrency             | MONEY              | DECIMAL(18,4)      | DECIMAL(18,4) NULL      |
// | ftBCD                  | NUMERIC(32,4)      | DECIMAL(18,4)      | DECIMAL(18,4) NULL      |
// | ftDate                 | DATE               | DATE               | DATETIME NULL           |
// | ftTime                 | TIME               | TIME               | TIME NULL               |
// | ftDateTime             | TIMESTAMP          | TIMESTAMP          | DATETIME NULL           |
// | ftBytes, ftVarBytes    | BYTES(n), n <= 255 | BLOB               | IMAGE NULL              |
// | ftBlob, ftGraphic,     | BLOB               | BLOB               | IMAGE NULL              |
// |   ftFmtMemo and the    |                    |                    |                         |
// |   other binaries       |                    |                    |                         |
// | ftMemo                 | BLOB               | BLOB               | TEXT NULL               |
// | anything else          | CHAR(n)            | CHAR(n)            | CHAR(n) NULL            |
//
// The character limits are the destinations' own (InterBase's counted in four-byte UTF-8
// characters). Paradox has no 64-bit integer, so those become an exact decimal. BCD values
// keep four decimal places, which is what the data set model holds of them. A time of day
// stays a TIME everywhere: as a date-time it would read back on 1899-12-30, the empty day. A
// formatted memo holds formatting codes with zero bytes in them, so it travels as binary.
//
// Large-object columns (see IsLargeObjectColumn) are placed after all the others.

#include <cstdint>
#include <string>

#include "dataset/FieldType.h"
#include "transfer/DatabaseKind.h"

namespace selvane {

std::string ColumnTypeText(TFieldType type, std::uint16_t size, TDatabaseKind destKind);

// Whether the column goes with the large objects at the end of a CREATE TABLE.
bool IsLargeObjectColumn(TFieldType type);

}  // namespace selvane
