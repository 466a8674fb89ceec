// The dialect a destination gets from what its driver says, and the type tables as data.

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include "transfer/dialects/DestinationColumnTypes.h"
#include "transfer/dialects/Dialect.h"

namespace selvane {
namespace {

// Checks how a destination's dialect is chosen from the DBMS name its driver reports, and which
// column type text each dialect's table gives for each field type. It also covers a table built
// from the types an unknown driver offers for each SQL type. The cases are data rows walked in
// loops, so a new name or type needs only one more row. DialectKindOfDbms picks the kind.
// ColumnTypeText takes either a FixedDialect of that kind or a TColumnTypeTable from
// ColumnTypesFromOffers.
TEST(Dialect, TheDbmsNameChoosesTheTable) {
  // The lowercase "mysql" row shows the match ignores case, and MySQL shares MariaDB's table. A
  // name with no table of its own, such as Oracle, yields Generic.
  const struct {
    const char* dbms;
    TDialectKind kind;
  } cases[] = {
      {"Microsoft SQL Server", TDialectKind::MsSql},
      {"PostgreSQL", TDialectKind::PostgreSql},
      {"MariaDB", TDialectKind::MariaDb},
      {"MySQL", TDialectKind::MariaDb},
      {"mysql", TDialectKind::MariaDb},
      {"SQLite", TDialectKind::Sqlite},
      {"Oracle", TDialectKind::Generic},
      {"", TDialectKind::Generic},
  };
  // The kinds are compared as ints so a failure prints numbers, and the streamed DBMS name tells
  // which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(DialectKindOfDbms(c.dbms)), static_cast<int>(c.kind)) << c.dbms;
}

TEST(Dialect, EachDialectHasItsOwnTypes) {
  // The size matters only where the type takes one. ftString 30 gives a length, while 0 gives each
  // dialect's unbounded text type. ftBytes 16 and ftBCD 2 leave the text unchanged: bytea and
  // (32,4) either way.
  struct Case {
    TFieldType type;
    std::uint16_t size;
    const char* postgres;
    const char* mariadb;
    const char* sqlite;
  };
  const Case cases[] = {
      {ftString, 30, "varchar(30)", "VARCHAR(30)", "VARCHAR(30)"},
      {ftString, 0, "text", "LONGTEXT", "TEXT"},
      {ftSmallint, 0, "smallint", "SMALLINT", "SMALLINT"},
      {ftInteger, 0, "integer", "INT", "INTEGER"},
      {ftAutoInc, 0, "integer", "INT", "INTEGER"},
      {ftLargeint, 0, "bigint", "BIGINT", "BIGINT"},
      {ftBoolean, 0, "CHAR(01)", "CHAR(01)", "CHAR(01)"},
      {ftFloat, 0, "double precision", "DOUBLE", "DOUBLE"},
      {ftCurrency, 0, "double precision", "DOUBLE", "DOUBLE"},
      {ftBCD, 2, "numeric(32,4)", "DECIMAL(32,4)", "NUMERIC(32,4)"},
      {ftDate, 0, "date", "DATE", "DATE"},
      {ftTime, 0, "time(3)", "TIME(3)", "TIME"},
      {ftDateTime, 0, "timestamp(3)", "DATETIME(3)", "TIMESTAMP"},
      {ftBytes, 16, "bytea", "LONGBLOB", "BLOB"},
      {ftBlob, 0, "bytea", "LONGBLOB", "BLOB"},
      {ftGraphic, 0, "bytea", "LONGBLOB", "BLOB"},
      {ftFmtMemo, 0, "bytea", "LONGBLOB", "BLOB"},
      {ftMemo, 0, "text", "LONGTEXT", "TEXT"},
  };
  for (const auto& c : cases) {
    // Names the field type in any failure, since one row checks three dialects.
    SCOPED_TRACE(FieldTypeName(c.type));
    EXPECT_EQ(ColumnTypeText(c.type, c.size, FixedDialect(TDialectKind::PostgreSql)), c.postgres);
    EXPECT_EQ(ColumnTypeText(c.type, c.size, FixedDialect(TDialectKind::MariaDb)), c.mariadb);
    EXPECT_EQ(ColumnTypeText(c.type, c.size, FixedDialect(TDialectKind::Sqlite)), c.sqlite);
  }
}

// A driver without a table here: its own names where it offers them, with the parentheses
// its CREATE_PARAMS ask for, and the standard names where it offers none.
TEST(Dialect, AnUnknownDatabaseGetsTheTypesItsDriverOffers) {
  // Stands in for a driver's list of types: each ODBC SQL type maps to its offers, given as a
  // name, a maximum size and the CREATE_PARAMS text. An empty vector means nothing is offered for
  // that SQL type.
  const TColumnTypeTable table = ColumnTypesFromOffers([](std::int16_t sqlType) {
    switch (sqlType) {
      case SQL_VARCHAR:
        // With "max length" as its parameters, VARCHAR2 gets the size in parentheses, so 40 gives
        // VARCHAR2(40). A 5000 exceeds the offered 4000, so the string falls to the long-varchar
        // offer, LONG.
        return std::vector<TOfferedType>{{"VARCHAR2", 4000, "max length"}};
      case SQL_LONGVARCHAR:
        return std::vector<TOfferedType>{{"LONG", 0, ""}};
      case SQL_DOUBLE:
        return std::vector<TOfferedType>{{"BINARY_DOUBLE", 0, ""}};
      case SQL_NUMERIC:
        // Offered with "precision,scale", NUMBER gets both, and ftBCD keeps the 32,4 that the
        // fixed tables use.
        return std::vector<TOfferedType>{{"NUMBER", 38, "precision,scale"}};
      case SQL_TYPE_TIMESTAMP:
        return std::vector<TOfferedType>{{"TIMESTAMP", 0, ""}};
      case SQL_LONGVARBINARY:
        return std::vector<TOfferedType>{{"LONG RAW", 0, ""}};
      default:
        return std::vector<TOfferedType>{};
    }
  });
  EXPECT_EQ(ColumnTypeText(ftString, 40, table), "VARCHAR2(40)");
  EXPECT_EQ(ColumnTypeText(ftString, 5000, table), "LONG");
  EXPECT_EQ(ColumnTypeText(ftFloat, 0, table), "BINARY_DOUBLE");
  EXPECT_EQ(ColumnTypeText(ftBCD, 0, table), "NUMBER(32,4)");
  EXPECT_EQ(ColumnTypeText(ftDateTime, 0, table), "TIMESTAMP");
  // The driver offers no DATE type: a timestamp holds the day.
  EXPECT_EQ(ColumnTypeText(ftDate, 0, table), "TIMESTAMP");
  // Graphic, like the other binary large objects, takes the long-varbinary offer.
  EXPECT_EQ(ColumnTypeText(ftGraphic, 0, table), "LONG RAW");
  EXPECT_EQ(ColumnTypeText(ftMemo, 0, table), "LONG");
  // Offered nothing at all: the standard name.
  EXPECT_EQ(ColumnTypeText(ftSmallint, 0, table), "SMALLINT");
  EXPECT_EQ(ColumnTypeText(ftTime, 0, table), "TIME");
}

}  // namespace
}  // namespace selvane
