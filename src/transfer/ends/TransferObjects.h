#pragma once

// The objects a transfer works through, by the role each plays. The window owns one set for
// its whole life and hands it over by reference; the command line, the tests and the
// benchmark own theirs through a TTransferSession. Nothing here is owned.

namespace selvane {

class TDatabase;
class TQuery;
class TTable;
class THdbc;
class THstmt;
class TOECatalog;
class TwwOEDataSet;
class TErrorLog;

struct TTransferObjects {
  // The source data set for a desktop source and for an ODBC source (tLevo, oedsLevo).
  TTable& SourceTable;
  TwwOEDataSet& SourceOdbc;
  // The destination data set for a desktop and for an ODBC destination (tDesno, oedsDesno).
  TTable& DestTable;
  TwwOEDataSet& DestOdbc;
  // Runs the status table's statements and DDL on a desktop destination (qLevo).
  TQuery& Query;
  // Runs DDL on an ODBC destination (oehstmtLevo).
  THstmt& DdlStatement;
  // Lists an ODBC source's tables (oeCatalog).
  TOECatalog& Catalog;
  // The status table "SelvaneStatus" (tTabele).
  TTable& StatusTable;
  TErrorLog& ErrorLog;
};

}  // namespace selvane
