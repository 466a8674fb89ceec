#include "transfer/sinks/PostgresSessionMatch.h"

#include <libpq-fe.h>

#include <array>
#include <map>

#include "core/Exception.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "transfer/sinks/PostgresConnection.h"

namespace selvane {

namespace {

// Every setting a session may change for itself, and who it is. Per-transaction settings
// change with each transaction; the application name and the client encoding are each
// connection's own.
constexpr const char* kSettings =
    "SELECT name, setting FROM pg_settings WHERE context IN ('user', 'superuser') AND name NOT "
    "IN ('application_name', 'client_encoding', 'transaction_isolation', "
    "'transaction_read_only', 'transaction_deferrable') "
    "UNION ALL SELECT ' user', current_user || ' / ' || session_user";
constexpr const char* kIdentity = " user";

using TSettings = std::map<std::string, std::string>;

TSettings OdbcSettings(THdbc& dbc) {
  THstmt statement;
  statement.SetHdbc(&dbc);
  statement.SetSQL(kSettings);
  statement.Execute();
  TSettings settings;
  while (statement.FetchNext())
    settings[statement.ColString(1)] = statement.ColNull(2) ? "" : statement.ColString(2);
  return settings;
}

TPgResult Query(TPostgresConnection& pg, const char* sql, const std::vector<std::string>& values) {
  std::vector<const char*> params;
  for (const std::string& value : values) params.push_back(value.c_str());
  TPgResult result(PQexecParams(pg.Get(), sql, static_cast<int>(params.size()), nullptr,
                                params.data(), nullptr, nullptr, 0));
  if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) pg.Fail();
  return result;
}

TSettings PgSettings(TPostgresConnection& pg) {
  const TPgResult result = Query(pg, kSettings, {});
  TSettings settings;
  for (int row = 0; row < PQntuples(result.get()); ++row)
    settings[PQgetvalue(result.get(), row, 0)] = PQgetvalue(result.get(), row, 1);
  return settings;
}

// The first setting that differs between the two; empty when none does.
std::string FirstDifference(const TSettings& odbc, const TSettings& pg) {
  for (const auto& [name, value] : odbc) {
    const auto other = pg.find(name);
    if (other == pg.end() || other->second != value) return name;
  }
  return {};
}

std::string SqlText(const std::string& text) {
  std::string literal = "E'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') literal += c;
    literal += c;
  }
  return literal + "'";
}

[[noreturn]] void Refuse(const std::string& why) {
  throw EDatabaseError("PostgreSQL: povezava za COPY " + why +
                       "; tabela gre po povezavi ODBC z ukazi INSERT");
}

}  // namespace

void MatchOdbcSession(TPostgresConnection& pg, THdbc& dbc, const std::string& table) {
  const TSettings odbc = OdbcSettings(dbc);
  const TSettings before = PgSettings(pg);
  if (odbc.at(kIdentity) != before.at(kIdentity))
    Refuse("se prijavi kot " + before.at(kIdentity) + ", povezava ODBC kot " + odbc.at(kIdentity));
  for (const auto& [name, value] : odbc) {
    const auto own = before.find(name);
    if (own != before.end() && own->second == value) continue;
    try {
      Query(pg, "SELECT set_config($1, $2, false)", {name, value});
    } catch (const EDatabaseError& e) {
      Refuse("ne more prevzeti nastavitve " + name + " = " + value + " (" + e.what() + ")");
    }
  }
  if (const std::string name = FirstDifference(odbc, PgSettings(pg)); !name.empty())
    Refuse("nima nastavitve " + name + " = " + odbc.at(name) + " kot povezava ODBC");

  // The same name must reach the same table on both.
  THstmt statement;
  statement.SetHdbc(&dbc);
  statement.SetSQL("SELECT CAST(CAST(" + SqlText(table) + " AS regclass) AS oid)");
  statement.Execute();
  const std::string odbcTable = statement.FetchNext() ? statement.ColString(1) : "";
  const TPgResult own = Query(pg, "SELECT CAST(CAST($1 AS regclass) AS oid)", {table});
  const std::string pgTable = PQntuples(own.get()) > 0 ? PQgetvalue(own.get(), 0, 0) : "";
  if (odbcTable.empty() || odbcTable != pgTable)
    Refuse("najde pod imenom " + table + " drugo tabelo kot povezava ODBC");
}

}  // namespace selvane
