#pragma once

// The source data set of an ODBC source: the table read forward, without a record cache and
// without editing, so that a table of any size passes through one record at a time.

#include <string>

namespace selvane {

class TDataSet;
class THdbc;
class TwwOEDataSet;

// Closes `dataSet`, points it at `connection` and the source table `tableName` and opens it.
TDataSet& OpenOdbcSource(TwwOEDataSet& dataSet, THdbc& connection, const std::string& tableName);
// The same for a table a statement names `reference`, quoted already (a destination's table,
// named as its CREATE TABLE named it).
TDataSet& OpenOdbcTable(TwwOEDataSet& dataSet, THdbc& connection, const std::string& reference);

// How a statement names the source table `tableName`: as its catalog spells it, quoted, so
// that neither letter case nor a reserved word changes which table is read. The catalog is
// asked for the name as given, then in lower and in upper case (a name typed by the operator
// need not be spelled as the server keeps it); where one schema holds it, the name goes with
// that schema ("other"."Racuni"). Where several schemas hold it, the connection's search path
// chooses, as it would for any statement.
std::string SourceTableReference(THdbc& connection, const std::string& tableName);
// Closes it, keeping quiet about failures (the table is done with either way).
void CloseOdbcSource(TwwOEDataSet& dataSet);

// Drivers hold a statement's whole result in memory unless the connection asks them to hand
// it out as it is read (SQLite: StepAPI; PostgreSQL: UseDeclareFetch, a server cursor), which
// a forward read needs nothing else for. A connected connection of such a driver that does not
// ask is connected again asking; any other connection is left as it is. When the connection
// cannot be made so, it is made again as it was; raises only when that fails too.
void ReadRowByRow(THdbc& connection);

}  // namespace selvane
