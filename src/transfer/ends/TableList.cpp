#include "transfer/ends/TableList.h"

#include <exception>

#include "core/StringList.h"
#include "core/Text.h"
#include "dataset/Field.h"
#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "odbc/Catalog.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/StatusTable.h"
#include "transfer/dialects/ConnectionDialect.h"
#include "transfer/dialects/Dialect.h"
#include "transfer/dialects/Identifier.h"
#include "transfer/ends/OdbcSource.h"
#include "transfer/ends/SourceEnd.h"

namespace selvane {
namespace {

constexpr const char* kCountStatement = "SELECT COUNT(*) FROM ";

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

// The tables only, every name: the window's catalog is set up this way too, but a listing
// must not depend on what an earlier user of the catalog left in it.
TStringList CatalogTableNames(THdbc& connection, TOECatalog& catalog) {
  catalog.SetHdbc(&connection);
  catalog.SetTableName("%");
  catalog.SetTableType({TTableType::ttTable});
  catalog.RefreshCatalog();
  TStringList names = catalog.TableNames();
  catalog.ReleaseStatement();
  // SQLite keeps its own bookkeeping in tables named "sqlite_..." (sqlite_sequence, the
  // counters of AUTOINCREMENT keys), a prefix no table of a user may have: no data of theirs.
  if (DialectKindOfDbms(connection.DbmsName()) == TDialectKind::Sqlite)
    for (int i = names.Count() - 1; i >= 0; --i)
      if (UpperCase(names.Strings(i)).rfind("SQLITE_", 0) == 0) names.Delete(i);
  return names;
}

// Appends the row of one table; a table that cannot be counted or whose name the status
// table cannot hold is told to NotListed instead.
template <class Count>
void ListOne(TTable& statusTable, const TTableListHooks& hooks, const std::string& name, int no,
             Count count) {
  try {
    AppendStatusRow(statusTable, name, no, count(name));
  } catch (const std::exception& e) {
    if (statusTable.State() == TDataSetState::dsInsert) statusTable.Cancel();
    if (hooks.NotListed) hooks.NotListed(name, e.what());
  }
}

// Appends the rows of `names` with the counts `count` gives, repainting after each.
template <class Count>
void ListCounted(const TStringList& names, TTable& statusTable, const TTableListHooks& hooks,
                 Count count) {
  Call(hooks.ShowTablesPage);
  Call(hooks.Repaint);
  for (int i = 0; i < names.Count(); ++i) {
    if (hooks.Takes && !hooks.Takes(names.Strings(i))) continue;
    ListOne(statusTable, hooks, names.Strings(i), i + 1, count);
    Call(hooks.Repaint);
  }
}

void ListUncounted(const TStringList& names, TTable& statusTable, const TTableListHooks& hooks) {
  statusTable.DisableControls();
  try {
    for (int i = 0; i < names.Count(); ++i)
      ListOne(statusTable, hooks, names.Strings(i), i + 1, [](const std::string&) { return 0; });
    statusTable.First();
  } catch (...) {
    statusTable.EnableControls();
    throw;
  }
  statusTable.EnableControls();
}

// A counted listing ends where it began: on the settings page, at the first row.
void FinishCountedListing(TTable& statusTable, const TTableListHooks& hooks) {
  Call(hooks.ShowSettingsPage);
  Call(hooks.Repaint);
  statusTable.First();
}

}  // namespace

std::string NotListedLine(const std::string& table, const std::string& cause) {
  return " <-Tabela-> " + table + kErrorMarker + "ni na seznamu tabel: " + cause;
}

void CountDesktopTables(TDatabase& source, TQuery& query, TDatabaseKind kind, TTable& statusTable,
                        const TTableListHooks& hooks) {
  query.Close();
  query.SetDatabaseName(source.DatabaseName());
  TStringList names;
  source.GetTableNames(names);
  ListCounted(names, statusTable, hooks, [&](const std::string& name) {
    query.Close();
    query.SQL().Clear();
    query.SQL().Add(kCountStatement + QuoteIdentifier(name, kind));
    query.Open();
    return query.Fields(0).AsInteger();
  });
  query.Close();
}

bool ListDesktopTables(TDatabase& source, TQuery& query, const std::string& aliasName,
                       TDatabaseKind kind, const std::string& interBasePassword,
                       TTable& statusTable, const TTableListHooks& hooks) {
  if (!OpenDesktopDatabase(source, aliasName, kind, true, interBasePassword)) return false;
  CountDesktopTables(source, query, kind, statusTable, hooks);
  FinishCountedListing(statusTable, hooks);
  return true;
}

void CountOdbcTables(THdbc& connection, THstmt& statement, TOECatalog& catalog, TTable& statusTable,
                     const TTableListHooks& hooks) {
  statement.SetHdbc(&connection);
  statement.Close();
  const TStringList names = CatalogTableNames(connection, catalog);
  ListCounted(names, statusTable, hooks, [&](const std::string& name) {
    statement.Close();
    statement.SetSQL(kCountStatement + SourceTableReference(connection, name));
    statement.Execute();
    statement.FetchNext();
    return statement.ColInteger(1);
  });
  statement.Close();
}

bool ListOdbcTables(THdbc& connection, THstmt& statement, TOECatalog& catalog,
                    const std::string& dataSource, TTable& statusTable, const TLoginDialog& login,
                    const TTableListHooks& hooks) {
  if (!ConnectDataSource(connection, dataSource, true, login)) return false;
  CountOdbcTables(connection, statement, catalog, statusTable, hooks);
  FinishCountedListing(statusTable, hooks);
  return true;
}

bool OpenAndListTables(TSourceEnd& source, const TListingLogin& login,
                       const TListingObjects& objects, const TTableListHooks& hooks) {
  if (!source.OpenForListing(login)) return false;
  source.ListTables(objects, true, hooks);
  FinishCountedListing(objects.StatusTable, hooks);
  return true;
}

void ListDesktopTableNames(TDatabase& source, TTable& statusTable, const TTableListHooks& hooks) {
  TStringList names;
  source.GetTableNames(names);
  ListUncounted(names, statusTable, hooks);
}

void ListOdbcTableNames(THdbc& connection, THstmt& statement, TOECatalog& catalog,
                        TTable& statusTable, const TTableListHooks& hooks) {
  statement.SetHdbc(&connection);
  statement.Close();
  const TStringList names = CatalogTableNames(connection, catalog);
  statement.Close();
  ListUncounted(names, statusTable, hooks);
}

}  // namespace selvane
