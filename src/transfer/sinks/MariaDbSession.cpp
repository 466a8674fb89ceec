/*
 * Puts a session into strict mode, notes its CONNECTION_ID() and later compares against it, and
 * parses the rows of SHOW WARNINGS into TMariaDbWarning values. ParseMariaDbWarning pulls the row
 * and column out of the message text with RowNamed and QuotedNameAfter. ChangesTheRecord and
 * AlteredValueMessage then decide whether a warning is reported against its record, and with what
 * text.
 */
#include "transfer/sinks/MariaDbSession.h"

#include <cctype>

#include "core/ConnectionLost.h"
#include "core/DateTime.h"
#include "core/Text.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"

namespace selvane {

namespace {

// "Data truncated for column ... at row n".
constexpr const char* kDataTruncated = "1265";

// Keeps every mode the server gave the session and adds the one that makes a value that does
// not fit an error instead of a warning.
constexpr const char* kStrictMode =
    "SET SESSION sql_mode = IF(FIND_IN_SET('STRICT_TRANS_TABLES', @@SESSION.sql_mode) > 0, "
    "@@SESSION.sql_mode, CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'STRICT_TRANS_TABLES'))";

std::string ConnectionId(THdbc& dbc) {
  THstmt statement;
  statement.SetHdbc(&dbc);
  statement.SetSQL("SELECT CONNECTION_ID()");
  statement.Execute();
  // Empty when the query yields no row.
  return statement.FetchNext() ? statement.ColString(1) : std::string();
}

// The name after `marker` in a message, written in quotes or backticks; a name qualified by
// database and table (`db`.`t`.`c`) gives its last part.
std::string QuotedNameAfter(const std::string& message, const std::string& marker) {
  std::size_t at = message.find(marker);
  if (at == std::string::npos) return {};
  at += marker.size();
  std::string name;
  // Reads consecutive quoted parts joined by dots and keeps the last. Example: column `db`.`t`.`c`
  // gives c, and column 'c' gives c. An unquoted name, or a missing closing quote, gives what was
  // read so far, possibly empty.
  while (at < message.size() && (message[at] == '\'' || message[at] == '`')) {
    const char quote = message[at];
    const std::size_t end = message.find(quote, at + 1);
    if (end == std::string::npos) break;
    name = message.substr(at + 1, end - at - 1);
    at = end + 1;
    if (at < message.size() && message[at] == '.') ++at;
  }
  return name;
}

int RowNamed(const std::string& message) {
  const std::string marker = " at row ";
  // rfind takes the last " at row " in the message, and the digits after it make the number: at
  // row 12 gives 12, and no digits give 0.
  const std::size_t at = message.rfind(marker);
  if (at == std::string::npos) return 0;
  int row = 0;
  for (std::size_t i = at + marker.size();
       i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])) != 0; ++i)
    row = row * 10 + (message[i] - '0');
  return row;
}

}  // namespace

TMariaDbSession::TMariaDbSession(THdbc& dbc) : dbc_(dbc) {
  THstmt statement;
  statement.SetHdbc(&dbc_);
  // Strict mode is set before the id is taken, so both belong to the same session; if Execute
  // raises, no id is noted.
  statement.SetSQL(kStrictMode);
  statement.Execute();
  statement.Close();
  connectionId_ = ConnectionId(dbc_);
}

void TMariaDbSession::CheckSameSession() {
  const std::string now = ConnectionId(dbc_);
  // An empty id from a lookup that found no row differs from a noted one, and also raises.
  if (now == connectionId_) return;
  throw EConnectionLost("MariaDB: povezava " + connectionId_ +
                        " je bila prekinjena in gonilnik je odprl novo (" + now +
                        "); kar je prenašala transakcija tabele, ni shranjeno");
}

TMariaDbWarning ParseMariaDbWarning(const std::string& level, const std::string& code,
                                    const std::string& message) {
  TMariaDbWarning warning;
  warning.Row = RowNamed(message);
  // The column name is the quoted text after the first "column " in the message.
  warning.Column = QuotedNameAfter(message, "column ");
  warning.Code = code;
  warning.Text = level + " " + code + ": " + message;
  return warning;
}

bool ChangesTheRecord(const TMariaDbWarning& warning, const TRecordValues& record,
                      const std::vector<std::string>& columns) {
  // Only data-truncated warnings can be judged harmless; any other code counts as a change.
  if (warning.Code != kDataTruncated) return true;
  for (std::size_t c = 0; c < columns.size() && c < record.Values.size(); ++c) {
    // Finds the warning's column among the record's columns with SameText; a column not found
    // counts as a change.
    if (!SameText(columns[c], warning.Column)) continue;
    const Variant& sent = record.Values[c];
    // A DateTime whose date part is 0 is a time of day on the empty day, so the note lost nothing.
    return !(sent.VarType() == Variant::Type::DateTime && DatePart(sent.ToDateTime()) == 0);
  }
  return true;
}

std::string AlteredValueMessage(const TMariaDbWarning& warning) {
  // The field prefix appears only when the warning named a column.
  return (warning.Column.empty() ? std::string() : "Polje " + warning.Column + ": ") +
         "strežnik je vrednost shranil spremenjeno (" + warning.Text + ")";
}

std::vector<TMariaDbWarning> ReadMariaDbWarnings(THdbc& dbc) {
  THstmt statement;
  statement.SetHdbc(&dbc);
  statement.SetSQL("SHOW WARNINGS");
  statement.Execute();
  std::vector<TMariaDbWarning> warnings;
  while (statement.FetchNext())
    warnings.push_back(ParseMariaDbWarning(statement.ColString(1), statement.ColString(2),
                                           statement.ColString(3)));
  return warnings;
}

}  // namespace selvane
