#pragma once

// Filling the status table from the source database. Each kind of source end lists its own
// tables (TSourceEnd::ListTables) through the functions of its kind below. A listing takes the
// source's table names in the order its engine or catalog gives them and appends one ticked row per
// name, numbered by its position in that list (counted from 1). The counting variants run "SELECT
// COUNT(*) FROM " with the name for each; the names-only variants, used once per company, write 0.
//
// Table names come from the databases, so every name is listed, a name with a blank or any
// other character included, and each is quoted for its kind (QuoteIdentifier) wherever it is
// put into a statement. A table that cannot be counted or listed (a damaged header, a name the
// status table cannot hold) is told through NotListed with the cause, and the listing goes on
// with the next: one bad table never hides the others.

#include <functional>
#include <string>

#include "transfer/common/DatabaseKind.h"
#include "transfer/ends/OpenDatabase.h"

namespace selvane {

class TDatabase;
class THdbc;
class THstmt;
class TOECatalog;
class TQuery;
class TSourceEnd;
class TTable;

// What a counting listing shows while it runs. It repaints but takes no input: the window
// switches to its page "Tabele" at the start, repaints after each table and goes back to
// "Nastavitve" at the end. Any hook may be left empty.
struct TTableListHooks {
  std::function<void()> ShowTablesPage;
  std::function<void()> Repaint;
  std::function<void()> ShowSettingsPage;
  // A table left out of the list, and why.
  std::function<void(const std::string& table, const std::string& cause)> NotListed;
  // When set, only the tables it takes are counted and listed (each still numbered by its
  // position among all), so that a run of a few tables does not count every other one.
  std::function<bool(const std::string& table)> Takes = nullptr;
};

// What a listing counts on, beside the source's own database or connection. The kind of the
// source decides which counting slot is read (a desktop source its query, an ODBC source its
// statement); the other may be left empty.
struct TListingObjects {
  TTable& StatusTable;
  TQuery* CountQuery = nullptr;
  THstmt* CountStatement = nullptr;
  // Reads an ODBC source's catalog.
  TOECatalog* Catalog = nullptr;
};

// How a listing opens its source by name: a desktop database with the InterBase password, a
// data source offering `Login` after a refused connect.
struct TListingLogin {
  std::string InterBasePassword;
  TLoginDialog Login;
};

// Opens `source` by its name (TSourceEnd::OpenForListing) and lists its tables with their
// counts, as the window does when a source is chosen; then shows the settings page again and
// goes to the first row. False, with nothing listed, when the source did not open.
bool OpenAndListTables(TSourceEnd& source, const TListingLogin& login,
                       const TListingObjects& objects, const TTableListHooks& hooks);

// The error-log line of a table left out of the list:
// " <-Tabela-> " + table + " <-Napaka-> ni na seznamu tabel: " + cause.
std::string NotListedLine(const std::string& table, const std::string& cause);

// Opens `source` by `aliasName` (OpenDesktopDatabase, set-alias flag set, with
// `interBasePassword`), points `query` at it and lists its tables with their counts. False,
// with nothing listed, when the open failed.
bool ListDesktopTables(TDatabase& source, TQuery& query, const std::string& aliasName,
                       TDatabaseKind kind, const std::string& interBasePassword,
                       TTable& statusTable, const TTableListHooks& hooks);

// Connects `connection` to `dataSource` (ConnectDataSource, use-name flag set), reads the
// tables of its catalog and counts each on `statement`. False, with nothing listed, when the
// connection failed.
bool ListOdbcTables(THdbc& connection, THstmt& statement, TOECatalog& catalog,
                    const std::string& dataSource, TTable& statusTable, const TLoginDialog& login,
                    const TTableListHooks& hooks);

// The tables of the open `source` with their counts, counted on `query`; the page hooks are
// not called. A company run lists each company's tables this way, so that the status table
// says what each source holds.
void CountDesktopTables(TDatabase& source, TQuery& query, TDatabaseKind kind, TTable& statusTable,
                        const TTableListHooks& hooks = {});

// The tables of the connected `connection`'s catalog with their counts, counted on
// `statement`; the page hooks are not called.
void CountOdbcTables(THdbc& connection, THstmt& statement, TOECatalog& catalog, TTable& statusTable,
                     const TTableListHooks& hooks = {});

// The names of the open `source`, without counting; the grid is not updated meanwhile.
void ListDesktopTableNames(TDatabase& source, TTable& statusTable,
                           const TTableListHooks& hooks = {});

// The table names of the catalog of the connected `connection`, without counting; `statement`
// is closed before and after.
void ListOdbcTableNames(THdbc& connection, THstmt& statement, TOECatalog& catalog,
                        TTable& statusTable, const TTableListHooks& hooks = {});

}  // namespace selvane
