/*
 * Fits an ODBC connection and one caller-owned data set to the source-end interface. Open connects
 * through the run's hook and then has the driver hand results out row by row. OpenTable and
 * CloseTable both work on that one data set, so only one table is read at a time. Listing connects
 * by name with the listing's own login, then either counts or only names the tables. Every method
 * except Open, OpenForListing and Close dereferences the connection without a check, so they need
 * an end that opened.
 */
#include "transfer/ends/OdbcSourceEnd.h"

#include <exception>

#include "odbc/Dbc.h"
#include "transfer/ends/OdbcSource.h"
#include "transfer/ends/OpenDatabase.h"
#include "transfer/ends/TableList.h"

namespace selvane {

TOdbcSourceEnd::TOdbcSourceEnd(TDatabaseKind kind, std::string name, THdbc* connection,
                               TwwOEDataSet& dataSet)
    : TSourceEnd(kind, std::move(name)), connection_(connection), dataSet_(dataSet) {}

bool TOdbcSourceEnd::Open(const TTransferHooks& hooks, bool byName) {
  if (connection_ == nullptr || !hooks.ConnectDataSource ||
      !hooks.ConnectDataSource(*connection_, Name(), byName))
    return false;
  // ReadRowByRow may disconnect and connect again. If it throws, it has already failed to restore
  // the connection as it was, so the end counts as not opened.
  try {
    ReadRowByRow(*connection_);
  } catch (const std::exception&) {
    // Connected a moment ago, it could not be connected again as it was.
    return false;
  }
  return true;
}

bool TOdbcSourceEnd::OpenForListing(const TListingLogin& login) {
  return connection_ != nullptr && ConnectDataSource(*connection_, Name(), true, login.Login);
}

void TOdbcSourceEnd::ListTables(const TListingObjects& objects, bool counted,
                                const TTableListHooks& hooks) {
  if (counted)
    CountOdbcTables(*connection_, *objects.CountStatement, *objects.Catalog, objects.StatusTable,
                    hooks);
  else
    ListOdbcTableNames(*connection_, *objects.CountStatement, *objects.Catalog, objects.StatusTable,
                       hooks);
}

void TOdbcSourceEnd::Close() {
  if (connection_ == nullptr) return;
  try {
    connection_->Disconnect();
  } catch (const std::exception&) {
  }
}

// OpenOdbcSource closes the data set first, so opening a table ends the read of the table before
// it.
TDataSet& TOdbcSourceEnd::OpenTable(const std::string& tableName) {
  return OpenOdbcSource(dataSet_, *connection_, tableName);
}

void TOdbcSourceEnd::CloseTable() { CloseOdbcSource(dataSet_); }

TEndIdentity TOdbcSourceEnd::Identity() { return OdbcIdentity(*connection_); }

std::string TOdbcSourceEnd::ServerIdentity() { return selvane::ServerIdentity(*connection_); }

}  // namespace selvane
