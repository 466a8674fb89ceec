#pragma once

// The libpq connection of the COPY path must write exactly where, and exactly as, the ODBC
// connection beside it would: a data source may give its session settings of its own
// (ConnSettings: a search_path that finds the table in another schema, a time zone that reads
// a timestamp otherwise, a role). MatchOdbcSession gives the libpq session every setting a
// user may set that the ODBC session has otherwise (its application name and client encoding
// are the library's own), checks that they now agree, and that the table's name reaches the
// same table on both. When anything stays different it raises EDatabaseError, and the table
// goes by the ODBC connection's INSERTs instead.

#include <string>

namespace selvane {

class THdbc;
class TPostgresConnection;

// `table` is the table's name as a statement writes it (quoted as the dialect quotes it).
void MatchOdbcSession(TPostgresConnection& pg, THdbc& dbc, const std::string& table);

}  // namespace selvane
