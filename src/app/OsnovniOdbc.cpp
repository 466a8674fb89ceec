// The window's ODBC objects: a connection, a statement and a data set per side, the catalog
// and the data source administrator. Creating them allocates no handle and connects nothing;
// that happens when a side is first opened.

#include "app/OdbcSettings.h"
#include "app/Osnovni.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "odbcdataset/OEDataSet.h"

namespace selvane {

void TOsnovniF::CreateOdbcObjects() {
  odbc_ = std::make_unique<TComponent>();
  // The environment starts with the driver manager's default pooling, which is what the
  // connections ask for; setting it here would allocate the environment before any use.
  auto connection = [this](const char* name, const std::string& password) {
    auto& dbc = odbc_->CreateOwned<THdbc>();
    dbc.SetName(name);
    dbc.SetUserName("sa");
    dbc.SetPassword(password);
    return &dbc;
  };
  auto statement = [this](const char* name, THdbc* dbc) {
    auto& stmt = odbc_->CreateOwned<THstmt>();
    stmt.SetName(name);
    stmt.SetHdbc(dbc);
    stmt.SetConcurrencyType(SQL_CONCUR_VALUES);
    stmt.SetBlobPlacement(TBlobPlacement::bpByExec);
    return &stmt;
  };
  // The owner destroys the newest first: statements and catalog go before their connections.
  hdbcLevo = connection("hdbcLevo", "");
  hdbcDesno = connection("hdbcDesno", SqlServerPassword());
  oehstmtLevo = statement("oehstmtLevo", hdbcLevo);
  oehstmtDesno = statement("oehstmtDesno", hdbcDesno);

  // The settings the data sets are stored with, applied as a stored form is read: the transfer
  // switches Cached and Editable per use, and a source then reads through a keyset-driven
  // cursor, a destination cached through a forward-only one.
  auto dataSet = [this](const char* name, THdbc* dbc) {
    auto& ds = odbc_->CreateOwned<TwwOEDataSet>(odbc_.get());
    ds.SetName(name);
    ds.SetReading(true);
    ds.hStmt().SetConcurrencyType(SQL_CONCUR_VALUES);
    ds.hStmt().SetCursorType(SQL_CURSOR_FORWARD_ONLY);
    ds.hStmt().SetSkipByPosition(true);
    ds.hStmt().SetSkipByCursor(true);
    ds.hStmt().SetBlobPlacement(TBlobPlacement::bpByExec);
    ds.hStmt().Target().Clear();
    ds.SetRequestLive(true);
    ds.SetUniDirectional(true);
    ds.SetEditable(true);
    ds.SetCached(true);
    ds.OnUpdateRecord = [this](TDataSet& d, TUpdateKind kind, bool& apply) {
      UpdateRecord(d, kind, apply);
    };
    ds.SetDatabaseName(dbc->Name());
    ds.SetReading(false);
    return &ds;
  };
  oedsLevo = dataSet("oedsLevo", hdbcLevo);
  oedsDesno = dataSet("oedsDesno", hdbcDesno);

  auto& catalog = odbc_->CreateOwned<TOECatalog>();
  catalog.SetName("oeCatalog");
  catalog.SetHdbc(hdbcDesno);
  catalog.SetTableName("%");
  catalog.SetTableType({TTableType::ttTable});
  catalog.SetProcedureName("%");
  oeCatalog = &catalog;

  oeAdministrator = &odbc_->CreateOwned<TOEAdministrator>();
  oeAdministrator->SetName("oeAdministrator");
}

void TOsnovniF::UpdateRecord(TDataSet&, TUpdateKind, bool&) {}

}  // namespace selvane
