#pragma once

#include <sql.h>
#include <sqlext.h>

namespace selvane {

// The type a column is read and a parameter is sent as: wide text and GUIDs travel in the
// narrow text and binary forms the program's buffers hold.
inline SQLSMALLINT NarrowSqlType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_WCHAR:
      return SQL_CHAR;
    case SQL_WVARCHAR:
      return SQL_VARCHAR;
    case SQL_WLONGVARCHAR:
      return SQL_LONGVARCHAR;
    case SQL_GUID:
      return SQL_BINARY;
    default:
      return sqlType;
  }
}

}  // namespace selvane
