/*
 * Owns and prepares the objects one transfer run works through when no window supplies them. The
 * constructor names both desktop databases and turns off their login prompts. It sets both ODBC
 * statements to updatable result sets that read large values by execution. It points the catalog
 * at every table and procedure name. Ends and Objects hand out pointers and references into this
 * session, so whatever receives them must not outlive it.
 */
#include "transfer/run/TransferSession.h"

#include <exception>
#include <initializer_list>

namespace selvane {

TTransferSession::TTransferSession(const std::string& sourceDatabaseName,
                                   const std::string& destDatabaseName) {
  SourceDatabase.SetDatabaseName(sourceDatabaseName);
  SourceDatabase.SetLoginPrompt(false);
  DestDatabase.SetDatabaseName(destDatabaseName);
  DestDatabase.SetLoginPrompt(false);
  // Both statements get the same settings, so DDL and table listing behave alike on an ODBC end.
  for (THstmt* statement : {&DdlStatement, &ListStatement}) {
    statement->SetConcurrencyType(SQL_CONCUR_VALUES);
    statement->SetBlobPlacement(TBlobPlacement::bpByExec);
  }
  // "%" is the ODBC catalog pattern that matches any name, and the table type keeps views out of
  // the list.
  Catalog.SetTableName("%");
  Catalog.SetTableType({TTableType::ttTable});
  Catalog.SetProcedureName("%");
}

TTransferSession::~TTransferSession() {
  for (TDataSet* dataSet : std::initializer_list<TDataSet*>{&SourceTable, &DestTable, &StatusTable,
                                                            &Query, &CountQuery}) {
    // A failing Close must not escape the destructor or keep the remaining data sets from closing,
    // so its exception is dropped.
    try {
      dataSet->Close();
    } catch (const std::exception&) {
    }
  }
}

TTransferEnds TTransferSession::Ends(TDatabaseKind sourceKind, const std::string& sourceName,
                                     TDatabaseKind destKind, const std::string& destName) {
  TTransferEnds ends;
  ends.SourceKind = sourceKind;
  ends.DestKind = destKind;
  ends.SourceName = sourceName;
  ends.DestName = destName;
  // Both kinds of slot are filled whatever the kinds are, and the pointers stay valid only while
  // this session lives.
  ends.SourceDatabase = &SourceDatabase;
  ends.DestDatabase = &DestDatabase;
  ends.SourceConnection = &SourceConnection;
  ends.DestConnection = &DestConnection;
  return ends;
}

TTransferObjects TTransferSession::Objects() {
  return TTransferObjects{SourceTable,  SourceOdbc, DestTable,   DestOdbc, Query,
                          DdlStatement, Catalog,    StatusTable, ErrorLog};
}

}  // namespace selvane
