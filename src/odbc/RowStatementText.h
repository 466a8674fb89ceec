#pragma once

// The texts of the generated row statements (INSERT, UPDATE, DELETE and the re-reading SELECT)
// and the order in which their parameters take the row's values. Values never enter a text:
// every value is a "?" marker bound to the row buffers.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace selvane {

// Row operation codes, as the row flags and OnStatement carry them.
enum TRowOperation : int {
  roUpdate = 1,
  roDelete = 2,
  roRefresh = 4,
  roInsert = 8,
};

// A name as it goes into a generated text: in double quotes when it holds a blank or "$",
// unchanged when it already is an expression (" AS ", "{FN ") or holds a double quote.
std::string QuoteName(const std::string& name);

// A name as the database reported it (a column the driver described, a table from a catalog
// or TargetTable): unchanged when it is a plain identifier (an ASCII letter or "_", then ASCII
// letters, digits and "_"), otherwise in double quotes with every double quote in it doubled,
// so that it names exactly that object and nothing in it is read as SQL.
std::string QuoteDatabaseName(const std::string& name);

// The table of a query text: the word after " FROM " (line breaks read as blanks); empty
// when the text has no " FROM ".
std::string TableFromSelect(const std::string& sql);

// "k1 = ? AND k2 = ?" over the key names, quoted as database names; raises "Unable to
// determine primary columns:  set PrimaryCols property." when there is none.
std::string KeyCondition(const std::vector<std::string>& keyNames);

// The column names are those the driver described and are quoted as database names; `table`
// is the table as the text writes it, already quoted by the rule of where its name came from.
std::string InsertText(const std::string& table, const std::vector<std::string>& columns);
std::string UpdateText(const std::string& table, const std::vector<std::string>& columns,
                       const std::string& condition);
std::string DeleteText(const std::string& table, const std::string& condition);
std::string RefreshText(const std::string& table, const std::vector<std::string>& columns,
                        const std::string& condition);

// What a row statement needs of one query column.
struct TRowColumn {
  std::string Name;
  SQLLEN Length = SQL_NULL_DATA;  // the row-1 length/indicator
  SQLSMALLINT CType = SQL_C_CHAR;
  bool Primary = false;
  bool IsBlob = false;
};

// One parameter of a row statement: which column (0-based) it takes and, for a value that is
// not long data, the length it is sent with.
struct TRowParam {
  int Param;   // 1-based marker number
  int Column;  // 0-based index into the columns
  SQLLEN Size;
};

enum class TParamPass { Values, Keys };

// The columns a pass takes, in column order, numbered on from `firstParam`: the values pass
// every column not marked SQL_COLUMN_IGNORE, the keys pass every key column.
std::vector<TRowParam> PassParams(const std::vector<TRowColumn>& columns, TParamPass pass,
                                  int firstParam);

}  // namespace selvane
