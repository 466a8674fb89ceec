#pragma once

// Filling the status table from the source database. A listing takes the source's table names
// in the order its engine or catalog gives them and appends one ticked row per name, numbered
// by its position in that list (counted from 1). The counting variants run
// "SELECT COUNT(*) FROM " with the name for each; the names-only variants, used once per
// company, write 0.
//
// Table names come from the databases, so every name is listed, a name with a blank or any
// other character included, and each is quoted for its kind (QuoteIdentifier) wherever it is
// put into a statement. A failed count ends the listing with the failure: the rows appended so
// far stay.

#include <functional>
#include <string>

#include "transfer/DatabaseKind.h"
#include "transfer/OpenDatabase.h"

namespace selvane {

class TDatabase;
class THdbc;
class THstmt;
class TOECatalog;
class TQuery;
class TTable;

// What a counting listing shows while it runs. It repaints but takes no input: the window
// switches to its page "Tabele" at the start, repaints after each table and goes back to
// "Nastavitve" at the end. Any hook may be left empty.
struct TTableListHooks {
  std::function<void()> ShowTablesPage;
  std::function<void()> Repaint;
  std::function<void()> ShowSettingsPage;
};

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

// The names of the open `source`, without counting; the grid is not updated meanwhile.
void ListDesktopTableNames(TDatabase& source, TTable& statusTable);

// The table names of the catalog of the connected `connection`, without counting; `statement`
// is closed before and after.
void ListOdbcTableNames(THdbc& connection, THstmt& statement, TOECatalog& catalog,
                        TTable& statusTable);

}  // namespace selvane
