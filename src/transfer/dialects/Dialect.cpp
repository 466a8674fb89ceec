#include "transfer/dialects/Dialect.h"

#include <array>
#include <span>
#include <string_view>

#include "transfer/dialects/ReservedWords.h"

namespace selvane {

namespace {

struct TDbmsPrefix {
  std::string_view Prefix;
  TDialectKind Kind;
};

// SQL_DBMS_NAME as the drivers answer it, matched at the start without regard to case.
constexpr std::array<TDbmsPrefix, 5> kDbmsPrefixes = {{
    {"Microsoft SQL Server", TDialectKind::MsSql},
    {"PostgreSQL", TDialectKind::PostgreSql},
    {"MariaDB", TDialectKind::MariaDb},
    {"MySQL", TDialectKind::MariaDb},
    {"SQLite", TDialectKind::Sqlite},
}};

struct TKindName {
  TDialectKind Kind;
  const char* Name;
};

constexpr std::array<TKindName, 7> kKindNames = {{
    {TDialectKind::MsSql, "Microsoft SQL Server"},
    {TDialectKind::PostgreSql, "PostgreSQL"},
    {TDialectKind::MariaDb, "MariaDB"},
    {TDialectKind::Sqlite, "SQLite"},
    {TDialectKind::Generic, "ODBC"},
    {TDialectKind::Paradox, "Paradox"},
    {TDialectKind::InterBase, "InterBase"},
}};

// What each destination does with a name and how it names itself. PostgreSQL folds a plain
// name to lower case and cuts every name at 63 bytes; MariaDB refuses a name past 64
// characters and compares column names (table names only where the server is set up so, not
// on Linux by default) without regard to case; SQLite and a Paradox folder ignore the case
// of every name; Firebird refuses names past 31 bytes and keeps a quoted name's case.
struct TNameFacts {
  TDialectKind Kind;
  TNameFold PlainFold;
  std::size_t MaxNameBytes;
  bool CutsLongNames;
  bool TableNamesIgnoreCase;
  bool ColumnNamesIgnoreCase;
  const char* IdentityQuery;
};

constexpr std::array<TNameFacts, 7> kNameFacts = {{
    {TDialectKind::MsSql, TNameFold::None, 128, false, true, true,
     "SELECT CONCAT(@@SERVERNAME, '/', DB_NAME(), '/', SCHEMA_NAME())"},
    {TDialectKind::PostgreSql, TNameFold::Lower, 63, true, false, false,
     "SELECT concat_ws('/', current_database(), current_schema(), current_setting('port'), "
     "pg_postmaster_start_time())"},
    {TDialectKind::MariaDb, TNameFold::None, 64, false, false, true,
     "SELECT CONCAT_WS('/', @@hostname, @@port, @@datadir, DATABASE())"},
    {TDialectKind::Sqlite, TNameFold::None, 0, false, true, true,
     "SELECT file FROM pragma_database_list WHERE name = 'main'"},
    {TDialectKind::Generic, TNameFold::None, 0, false, false, false, ""},
    {TDialectKind::Paradox, TNameFold::None, 0, false, true, true, ""},
    {TDialectKind::InterBase, TNameFold::None, 31, false, false, false, ""},
}};

void ApplyNameFacts(TDialect& dialect) {
  for (const TNameFacts& facts : kNameFacts) {
    if (facts.Kind != dialect.Kind) continue;
    TIdentifierRules& rules = dialect.Identifiers;
    rules.PlainFold = facts.PlainFold;
    rules.MaxNameBytes = facts.MaxNameBytes;
    rules.CutsLongNames = facts.CutsLongNames;
    rules.TableNamesIgnoreCase = facts.TableNamesIgnoreCase;
    rules.ColumnNamesIgnoreCase = facts.ColumnNamesIgnoreCase;
    dialect.IdentityQuery = facts.IdentityQuery;
  }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

TDialect Make(TDialectKind kind, const TColumnTypeTable& types, std::string quote,
              std::vector<std::string> reserved) {
  TDialect dialect;
  dialect.Kind = kind;
  dialect.Name = DialectKindName(kind);
  // The tables are static: the pointer shares them without owning.
  dialect.Types = std::shared_ptr<const TColumnTypeTable>(&types, [](const TColumnTypeTable*) {});
  dialect.Identifiers.Quote = std::move(quote);
  dialect.Identifiers.ReservedWords =
      std::make_shared<const std::vector<std::string>>(std::move(reserved));
  ApplyNameFacts(dialect);
  return dialect;
}

// Every ODBC dialect keeps the local SQL words too: a name quoted before stays quoted.
std::vector<std::string> OdbcReservedWords(std::span<const std::string_view> own = {}) {
  return JoinReservedWords({SqlStandardReservedWords(), ParadoxReservedWords(), own});
}

TDialect MakeFixed(TDialectKind kind) {
  switch (kind) {
    case TDialectKind::PostgreSql: {
      TDialect d =
          Make(kind, PostgreSqlColumnTypes(), "\"", OdbcReservedWords(PostgreSqlReservedWords()));
      d.LongBinaryAsVarBinary = true;
      d.TextHoldsNul = false;
      return d;
    }
    case TDialectKind::MariaDb: {
      TDialect d = Make(kind, MariaDbColumnTypes(), "`", OdbcReservedWords(MariaDbReservedWords()));
      d.TableOptions = " CHARACTER SET utf8mb4";
      return d;
    }
    case TDialectKind::Sqlite:
      return Make(kind, SqliteColumnTypes(), "\"", OdbcReservedWords(SqliteReservedWords()));
    case TDialectKind::Generic:
      return Make(kind, StandardColumnTypes(), "\"", OdbcReservedWords());
    case TDialectKind::Paradox:
      return Make(kind, ParadoxColumnTypes(), "\"",
                  JoinReservedWords({SqlStandardReservedWords(), ParadoxReservedWords()}));
    case TDialectKind::InterBase: {
      TDialect d = Make(kind, InterBaseColumnTypes(), "\"",
                        JoinReservedWords({SqlStandardReservedWords(), FirebirdReservedWords(),
                                           ParadoxReservedWords()}));
      d.Identifiers.UpperCaseOnly = true;
      return d;
    }
    case TDialectKind::MsSql:
      break;
  }
  return Make(TDialectKind::MsSql, MsSqlColumnTypes(), "\"", OdbcReservedWords());
}

}  // namespace

const TDialect& FixedDialect(TDialectKind kind) {
  static const std::array<TDialect, 7> dialects = {
      MakeFixed(TDialectKind::MsSql),     MakeFixed(TDialectKind::PostgreSql),
      MakeFixed(TDialectKind::MariaDb),   MakeFixed(TDialectKind::Sqlite),
      MakeFixed(TDialectKind::Generic),   MakeFixed(TDialectKind::Paradox),
      MakeFixed(TDialectKind::InterBase),
  };
  return dialects[static_cast<std::size_t>(kind)];
}

const TDialect& DialectOfKind(TDatabaseKind kind) {
  switch (kind) {
    case dkInterBase:
      return FixedDialect(TDialectKind::InterBase);
    case dkSqlServer:
      return FixedDialect(TDialectKind::MsSql);
    default:
      // Every other value goes to the desktop engine, as a Paradox folder.
      return FixedDialect(TDialectKind::Paradox);
  }
}

TDialectKind DialectKindOfDbms(const std::string& dbmsName) {
  for (const TDbmsPrefix& entry : kDbmsPrefixes)
    if (StartsWithNoCase(dbmsName, entry.Prefix)) return entry.Kind;
  return TDialectKind::Generic;
}

const char* DialectKindName(TDialectKind kind) {
  for (const TKindName& entry : kKindNames)
    if (entry.Kind == kind) return entry.Name;
  return "ODBC";
}

}  // namespace selvane
