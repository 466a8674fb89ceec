/*
 * Holds the column type table of each destination and looks up a field type's text in one.
 * MakeTable builds each fixed table once from a TTypeTexts, copying a row for every field type and
 * keeping the string row as the fallback. ColumnTypesFromOffers starts from the standard table and
 * overwrites rows with the first names a driver offers. A lookup finds the field type's row, or
 * the fallback, and chooses Text or Longer by testing the size against [MinSize, Limit]. It then
 * puts the size in place of {n}.
 */
#include "transfer/dialects/DestinationColumnTypes.h"

#include <sql.h>
#include <sqlext.h>

#include <initializer_list>

#include "transfer/dialects/Dialect.h"

namespace selvane {

namespace {

// Rows for several field types that share one type text.
void Add(std::vector<TColumnTypeRow>& rows, std::initializer_list<TFieldType> types,
         const TColumnTypeRow& row) {
  // Each listed type gets its own copy of the row, differing only in Type, so a lookup by type
  // finds a row for each of them.
  for (const TFieldType type : types) {
    TColumnTypeRow copy = row;
    copy.Type = type;
    rows.push_back(std::move(copy));
  }
}

// These field types share one row in every table. ColumnTypesFromOffers rewrites the three string
// types together.
constexpr std::initializer_list<TFieldType> kStrings = {ftString, ftFixedChar, ftWideString};
constexpr std::initializer_list<TFieldType> kIntegers = {ftInteger, ftWord, ftAutoInc};
constexpr std::initializer_list<TFieldType> kBytes = {ftBytes, ftVarBytes};
// A formatted memo holds formatting codes with zero bytes: binary, not text.
constexpr std::initializer_list<TFieldType> kBinaries = {ftBlob,       ftGraphic,  ftFmtMemo,
                                                         ftParadoxOle, ftDBaseOle, ftTypedBinary};

// Longer is left empty, so TakesLonger is false for every size and Text serves all sizes. Type
// stays ftUnknown until Add sets it.
TColumnTypeRow Sized(std::string text, std::string longer = {}, std::uint32_t limit = 0,
                     std::uint32_t minSize = 0) {
  TColumnTypeRow row;
  row.Text = std::move(text);
  row.Longer = std::move(longer);
  row.Limit = limit;
  row.MinSize = minSize;
  return row;
}

// The type texts of one dialect, in the order of the table in the header.
struct TTypeTexts {
  TColumnTypeRow Text;  // the string types; also every type without a row
  const char* Smallint;
  const char* Integer;
  const char* Largeint;
  const char* Float;
  const char* Currency;
  const char* Bcd;
  const char* Date;
  const char* Time;
  const char* DateTime;
  // Bytes is a full row so that a dialect can give it a sized text with limits, as Paradox does
  // with BYTES({n}) for sizes 1 to 255.
  TColumnTypeRow Bytes;
  const char* Memo;
  const char* Binary;
};

// `sizedOtherwise`: a type without a row is always CHAR(n), as the desktop kinds and SQL Server
// have always made it; the others give it the long text past the limit.
TColumnTypeTable MakeTable(const TTypeTexts& t, bool sizedOtherwise = false) {
  TColumnTypeTable table;
  auto& rows = table.Rows;
  Add(rows, kStrings, t.Text);
  Add(rows, {ftSmallint}, Sized(t.Smallint));
  Add(rows, kIntegers, Sized(t.Integer));
  Add(rows, {ftLargeint}, Sized(t.Largeint));
  // The one type every destination writes alike: the leading zero and no nullability word.
  Add(rows, {ftBoolean}, Sized("CHAR(01)"));
  Add(rows, {ftFloat}, Sized(t.Float));
  Add(rows, {ftCurrency}, Sized(t.Currency));
  Add(rows, {ftBCD}, Sized(t.Bcd));
  Add(rows, {ftDate}, Sized(t.Date));
  Add(rows, {ftTime}, Sized(t.Time));
  Add(rows, {ftDateTime}, Sized(t.DateTime));
  Add(rows, kBytes, t.Bytes);
  Add(rows, {ftMemo}, Sized(t.Memo));
  Add(rows, kBinaries, Sized(t.Binary));
  // The fallback is the string row itself, with Type ftUnknown as the table passes it.
  table.Otherwise = t.Text;
  // With sizedOtherwise, a type without a row keeps its sized text at every size. For example, in
  // Paradox a size-300 field of such a type gets CHAR(300), not MEMO.
  if (sizedOtherwise) table.Otherwise.Longer.clear();
  return table;
}

// Replaces only the first {n}; text without one comes back unchanged. For example, "CHAR({n})"
// with 12 gives "CHAR(12)", and "BLOB" stays "BLOB".
std::string WithSize(const std::string& text, std::uint16_t size) {
  const auto at = text.find("{n}");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::to_string(size) + text.substr(at + 3);
}

}  // namespace

const TColumnTypeTable& ParadoxColumnTypes() {
  // Built once, on first call. The reference stays valid for the rest of the program, which lets a
  // dialect share the table without owning it.
  static const TColumnTypeTable table = MakeTable(
      {
          {ftUnknown, "CHAR({n})", "MEMO", 255},
          "SMALLINT",
          "INTEGER",
          "NUMERIC(32,0)",  // no 64-bit integer: an exact decimal
          "FLOAT",
          "MONEY",
          "NUMERIC(32,4)",
          "DATE",
          "TIME",
          "TIMESTAMP",
          {ftUnknown, "BYTES({n})", "BLOB", 255, 1},
          "BLOB",
          "BLOB",
      },
      true);
  return table;
}

const TColumnTypeTable& InterBaseColumnTypes() {
  static const TColumnTypeTable table = MakeTable(
      {
          {ftUnknown, "CHAR({n})", "BLOB SUB_TYPE TEXT", 8191},
          "SMALLINT",
          "INTEGER",
          "BIGINT",
          "DOUBLE PRECISION",
          "DECIMAL(18,4)",
          "DECIMAL(18,4)",
          "DATE",
          "TIME",
          "TIMESTAMP",
          Sized("BLOB"),
          "BLOB",
          "BLOB",
      },
      true);
  return table;
}

const TColumnTypeTable& MsSqlColumnTypes() {
  static const TColumnTypeTable table = MakeTable(
      {
          {ftUnknown, "CHAR({n}) NULL", "TEXT NULL", 8000},
          "SMALLINT NULL",
          "INTEGER NULL",
          "BIGINT NULL",
          "FLOAT NULL",
          "DECIMAL(18,4) NULL",
          "DECIMAL(18,4) NULL",
          "DATETIME NULL",
          "TIME NULL",
          "DATETIME NULL",
          Sized("IMAGE NULL"),
          "TEXT NULL",
          "IMAGE NULL",
      },
      true);
  return table;
}

const TColumnTypeTable& PostgreSqlColumnTypes() {
  // Sizes are 16-bit, so this limit is never passed. Only size 0, below MinSize 1, takes text.
  static const TColumnTypeTable table = MakeTable({
      {ftUnknown, "varchar({n})", "text", 10485760, 1},
      "smallint",
      "integer",
      "bigint",
      "double precision",
      "double precision",
      "numeric(32,4)",
      "date",
      "time(3)",
      "timestamp(3)",
      Sized("bytea"),
      "text",
      "bytea",
  });
  return table;
}

const TColumnTypeTable& MariaDbColumnTypes() {
  static const TColumnTypeTable table = [] {
    TColumnTypeTable types = MakeTable({
        // 16383 four-byte characters fill the 65535 bytes a VARCHAR can hold.
        {ftUnknown, "VARCHAR({n})", "LONGTEXT", 16383, 1},
        "SMALLINT",
        "INT",
        "BIGINT",
        "DOUBLE",
        "DOUBLE",
        "DECIMAL(32,4)",
        "DATE",
        "TIME(3)",
        "DATETIME(3)",
        // TEXT and BLOB hold 64 KB only.
        Sized("LONGBLOB"),
        "LONGTEXT",
        "LONGBLOB",
    });
    // Only this table sets a row limit. For example, two VARCHAR(10000) columns count 2 × 10000 ×
    // 4 = 80,000 bytes, which is over 65535.
    types.RowBytes = 65535;
    types.BytesPerCharacter = 4;
    return types;
  }();
  return table;
}

const TColumnTypeTable& SqliteColumnTypes() {
  // The limit equals the largest 16-bit size, so only size 0 takes TEXT.
  static const TColumnTypeTable table = MakeTable({
      {ftUnknown, "VARCHAR({n})", "TEXT", 65535, 1},
      "SMALLINT",
      "INTEGER",
      "BIGINT",
      "DOUBLE",
      "DOUBLE",
      "NUMERIC(32,4)",
      "DATE",
      "TIME",
      "TIMESTAMP",
      Sized("BLOB"),
      "TEXT",
      "BLOB",
  });
  return table;
}

const TColumnTypeTable& StandardColumnTypes() {
  static const TColumnTypeTable table = MakeTable({
      {ftUnknown, "VARCHAR({n})", "CLOB", 255, 1},
      "SMALLINT",
      "INTEGER",
      "BIGINT",
      "DOUBLE PRECISION",
      "DOUBLE PRECISION",
      "NUMERIC(32,4)",
      "DATE",
      "TIME",
      "TIMESTAMP",
      Sized("BLOB"),
      "CLOB",
      "BLOB",
  });
  return table;
}

namespace {

// Which SQL data type each field type needs from a driver without a table here, with the
// parentheses that type takes when its CREATE_PARAMS ask for any.
struct TNeededType {
  TFieldType Type;
  std::int16_t SqlType;
  std::int16_t FallbackSqlType;  // when the driver offers nothing for SqlType (0: none)
  const char* Parameters;        // "{n}" or "32,4"; empty for none
};

// The string types are absent because they are rewritten after the loop from the driver's VARCHAR
// and long text.
constexpr TNeededType kNeededTypes[] = {
    {ftSmallint, SQL_SMALLINT, SQL_INTEGER, ""},
    {ftInteger, SQL_INTEGER, SQL_BIGINT, ""},
    {ftWord, SQL_INTEGER, SQL_BIGINT, ""},
    {ftAutoInc, SQL_INTEGER, SQL_BIGINT, ""},
    {ftLargeint, SQL_BIGINT, 0, ""},
    {ftFloat, SQL_DOUBLE, SQL_FLOAT, ""},
    {ftCurrency, SQL_DOUBLE, SQL_FLOAT, ""},
    {ftBCD, SQL_NUMERIC, SQL_DECIMAL, "32,4"},
    {ftDate, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, ""},
    {ftTime, SQL_TYPE_TIME, 0, ""},
    {ftDateTime, SQL_TYPE_TIMESTAMP, 0, ""},
    {ftBytes, SQL_LONGVARBINARY, SQL_VARBINARY, ""},
    {ftVarBytes, SQL_LONGVARBINARY, SQL_VARBINARY, ""},
    {ftMemo, SQL_LONGVARCHAR, 0, ""},
    {ftBlob, SQL_LONGVARBINARY, 0, ""},
    {ftGraphic, SQL_LONGVARBINARY, 0, ""},
    {ftFmtMemo, SQL_LONGVARBINARY, 0, ""},
    {ftParadoxOle, SQL_LONGVARBINARY, 0, ""},
    {ftDBaseOle, SQL_LONGVARBINARY, 0, ""},
    {ftTypedBinary, SQL_LONGVARBINARY, 0, ""},
};

// The driver's name for one SQL data type with its parentheses filled; empty when it offers
// none.
std::string OfferedText(const TTypeOffer& offer, std::int16_t sqlType, const char* parameters) {
  // A value of 0 marks no fallback, so the driver is not asked for it.
  if (sqlType == 0) return {};
  const auto offered = offer(sqlType);
  if (offered.empty()) return {};
  const TOfferedType& type = offered.front();
  // Parentheses are added only when the driver says the type takes parameters and the caller
  // passes some. For example, a NUMERIC offer with CREATE_PARAMS and "32,4" gives NUMERIC(32,4).
  if (type.CreateParams.empty() || parameters[0] == '\0') return type.TypeName;
  return type.TypeName + "(" + parameters + ")";
}

}  // namespace

TColumnTypeTable ColumnTypesFromOffers(const TTypeOffer& offer) {
  // Starting from the standard table keeps its name for each row the driver offers nothing for.
  TColumnTypeTable table = StandardColumnTypes();
  for (TColumnTypeRow& row : table.Rows) {
    for (const TNeededType& needed : kNeededTypes) {
      if (needed.Type != row.Type) continue;
      std::string text = OfferedText(offer, needed.SqlType, needed.Parameters);
      if (text.empty()) text = OfferedText(offer, needed.FallbackSqlType, needed.Parameters);
      if (!text.empty()) {
        row.Text = text;
        // The driver's type then serves every size.
        row.Longer.clear();
      }
    }
  }
  // Text: the driver's VARCHAR up to its own limit, its long text beyond.
  const auto varchar = offer(SQL_VARCHAR);
  const std::string longText = OfferedText(offer, SQL_LONGVARCHAR, "");
  // Starts from the standard string row: with no VARCHAR offer it keeps VARCHAR({n}) and limit
  // 255, and with no long text offer it keeps CLOB.
  TColumnTypeRow text = table.Otherwise;
  if (!varchar.empty()) {
    // The text gets {n} only when the driver's VARCHAR takes parameters; otherwise one type name
    // serves every size.
    text.Text = varchar.front().TypeName + (varchar.front().CreateParams.empty() ? "" : "({n})");
    // A column size of zero or less keeps 255, and a larger one is clamped to 32 bits. For
    // example, a reported 8000 gives Limit 8000, so size 9000 takes the long text.
    if (varchar.front().ColumnSize > 0)
      text.Limit = static_cast<std::uint32_t>(
          std::min<std::int64_t>(varchar.front().ColumnSize, UINT32_MAX));
  }
  if (!longText.empty()) text.Longer = longText;
  for (TColumnTypeRow& row : table.Rows)
    if (row.Type == ftString || row.Type == ftFixedChar || row.Type == ftWideString) {
      row.Text = text.Text;
      row.Longer = text.Longer;
      row.Limit = text.Limit;
    }
  // Types without a row share this row, including its long type past the limit, since the standard
  // table was built without sizedOtherwise.
  table.Otherwise = text;
  return table;
}

namespace {

// Returns the first row with the type, or Otherwise. ColumnTypeRule tells these two cases apart by
// the returned row's address.
const TColumnTypeRow& RowOf(TFieldType type, const TColumnTypeTable& table) {
  for (const TColumnTypeRow& candidate : table.Rows)
    if (candidate.Type == type) return candidate;
  return table.Otherwise;
}

bool TakesLonger(const TColumnTypeRow& row, std::uint16_t size) {
  // Without a longer text the size never matters. With PostgreSQL's string row (MinSize 1), size 0
  // takes text and size 50 keeps varchar(50).
  return !row.Longer.empty() && (size < row.MinSize || size > row.Limit);
}

}  // namespace

std::string ColumnTypeText(TFieldType type, std::uint16_t size, const TColumnTypeTable& table) {
  const TColumnTypeRow& row = RowOf(type, table);
  return WithSize(TakesLonger(row, size) ? row.Longer : row.Text, size);
}

std::string ColumnTypeRule(TFieldType type, std::uint16_t size, const TColumnTypeTable& table) {
  const TColumnTypeRow& row = RowOf(type, table);
  // The address is compared because Otherwise can hold the same text as the string rows.
  const bool own = &row != &table.Otherwise;
  std::string rule = own ? std::string("the row of ") + FieldTypeName(type)
                         : std::string("the row of every type without its own");
  rule += ": " + row.Text;
  if (row.Longer.empty()) return rule;
  const std::string range =
      "sizes " + std::to_string(row.MinSize) + " to " + std::to_string(row.Limit);
  if (TakesLonger(row, size))
    return rule + "; size " + std::to_string(size) + " is outside " + range + ", so " + row.Longer;
  return rule + " for " + range + ", " + row.Longer + " beyond";
}

std::string LongerTextType(TFieldType type, std::uint16_t size, const TColumnTypeTable& table) {
  const TColumnTypeRow& row = RowOf(type, table);
  // Returns empty when the row has no long type, when the size already takes it, or when Text has
  // no {n} and so is not a sized text. For example, MariaDB's string row at size 100 gives
  // LONGTEXT.
  if (row.Longer.empty() || TakesLonger(row, size) || row.Text.find("{n}") == std::string::npos)
    return {};
  return WithSize(row.Longer, size);
}

std::string ColumnTypeText(TFieldType type, std::uint16_t size, const TDialect& dialect) {
  // The dialect's Types must be set, since it is dereferenced without a check.
  return ColumnTypeText(type, size, *dialect.Types);
}

std::string ColumnTypeText(TFieldType type, std::uint16_t size, TDatabaseKind destKind) {
  return ColumnTypeText(type, size, DialectOfKind(destKind));
}

bool IsLargeObjectColumn(TFieldType type) {
  // Only these three types count. ftFmtMemo and the OLE and typed binaries do not, even though
  // they map to the same binary type.
  return type == ftBlob || type == ftMemo || type == ftGraphic;
}

}  // namespace selvane
