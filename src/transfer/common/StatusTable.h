#pragma once

// The status table "SelvaneStatus": one row per table of the source database, with the tick
// that says whether it is transferred, the records the source held when it was listed and the
// records the last transfer copied. It is a Paradox table in the user's temporary directory,
// created once per program start (replacing whatever an earlier start left there) and
// emptied, never recreated, on every later refill.
//
// Every operation here works on a table and a query handed in, so the window, a command-line
// run and the tests share it. Statements on the status table run through the query pointed at
// the table's directory; the table is refreshed afterwards so that it shows their effect.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace selvane {

class TQuery;
class TTable;

inline constexpr const char* kStatusTableName = "SelvaneStatus";

// Field names, in the order the fields are defined.
inline constexpr const char* kStatusTableNameField = "TableName";
inline constexpr const char* kStatusTransferField = "Transfer";
inline constexpr const char* kStatusNoField = "No";
inline constexpr const char* kStatusRecordCountField = "RecordCount";
inline constexpr const char* kStatusRecordTransferedField = "RecordTransfered";

// The values of Transfer: "T" transfers the table, "F" skips it.
inline constexpr const char* kTransferYes = "T";
inline constexpr const char* kTransferNo = "F";

// How the status grid shows one field. The window builds its grid from these, in this order.
struct TStatusColumn {
  const char* FieldName;
  const char* Label;
  int Width;  // in characters
  // Thousands-grouped integer formats; empty for a text column.
  const char* DisplayFormat;
  // Shown as a check box: checked is "T", unchecked "F".
  bool CheckBox;
};
const std::array<TStatusColumn, 5>& StatusColumns();

// The directory the status table lives in: the user's temporary directory as the system
// reports it ($TMPDIR, then the usual fallbacks, on Linux), with its final separator. Raises
// when that directory does not exist.
std::string StatusTableDirectory();

// Gives `table` the five field definitions and the unnamed primary, unique index on TableName.
// The table must be closed.
void DefineStatusTable(TTable& table);

// Names `table` by the path of "SelvaneStatus" in `directory` (no database name, so nothing of
// the engine's alias configuration is needed), creates the file (an existing one is replaced)
// and opens it.
void CreateStatusTable(TTable& table, const std::string& directory);

// Readies the status table for a refill: empties it with "DELETE FROM SelvaneStatus" when it
// is open, otherwise creates it in StatusTableDirectory().
void PrepareStatusTable(TTable& table, TQuery& query);

// Removes every row ("DELETE FROM SelvaneStatus") and refreshes the open table.
void EmptyStatusTable(TTable& table, TQuery& query);

// Ticks (`transfer` true) or unticks every row with one UPDATE and refreshes the table; the
// counts stay as they are.
void SetTransferAll(TTable& table, TQuery& query, bool transfer);

// Appends and posts one row, ticked, with RecordTransfered 0. A name already listed is refused
// by the primary index; a name TableName cannot hold whole (over 80 characters) is refused with
// EDatabaseError rather than stored cut short.
void AppendStatusRow(TTable& table, const std::string& tableName, std::int32_t no,
                     std::int32_t recordCount);

// The colour rule of the status grid: the two count cells of a ticked row whose counts differ
// are drawn white on red, so every table whose copy fell short stands out.
bool IsShortCountCell(std::string_view fieldName, std::string_view transfer,
                      std::int32_t recordCount, std::int32_t recordTransfered);

}  // namespace selvane
