#pragma once

// The MariaDB (or MySQL) session a table's records are written through, made to refuse what
// it would otherwise change, and held to be the session the table's transaction began in.
//
// A server whose sql_mode lacks STRICT_TRANS_TABLES (as many installed servers run) stores a
// text too long for its column cut and a character its column cannot hold as '?', with a
// warning only. The session therefore adds STRICT_TRANS_TABLES to its own sql_mode, keeping
// every other mode the server gave it; such a value is then refused with its record. What the
// server still only warns about (a decimal rounded to its column's scale, a value a
// non-transactional table kept changed) is read after every statement (ReadMariaDbWarnings)
// and written down with its record.
//
// A driver told to reconnect on its own (a data source with automatic reconnection) answers
// the first statement after a lost connection with an error and the next one on a new
// session, where the table's transaction never was; a commit there succeeds and keeps
// nothing. The session's CONNECTION_ID() is taken when the table begins and asked again
// before the commit: another one means the transaction is gone, and the table ends as after
// a lost connection.
//
//   TMariaDbSession session(dbc);   // per table, before its records
//   ... records ...
//   session.CheckSameSession();     // right before dbc.Commit()

#include <string>
#include <vector>

#include "transfer/common/RecordCopy.h"

namespace selvane {

class THdbc;

class TMariaDbSession {
 public:
  // Sets the session's strict mode and notes its connection; raises when the server refuses.
  explicit TMariaDbSession(THdbc& dbc);

  // Raises EConnectionLost when the connection now reaches another session than the one the
  // table began in (or none).
  void CheckSameSession();

 private:
  THdbc& dbc_;
  std::string connectionId_;
};

// One warning of the last statement on a connection.
struct TMariaDbWarning {
  // The statement's row it names ("at row 3"), from 1; 0 when it names none.
  int Row = 0;
  // The column it names, empty when none.
  std::string Column;
  // The server's number for it ("1265").
  std::string Code;
  // The server's own text ("Note 1265: Data truncated for column 'c' at row 3").
  std::string Text;
};

// The warnings the last statement on `dbc` left (SHOW WARNINGS).
std::vector<TMariaDbWarning> ReadMariaDbWarnings(THdbc& dbc);

// Whether the warning tells of a value of `record` (whose columns are `columns`) that did not
// arrive as sent. A time of day goes as a date-time on the model's empty day (1899-12-30),
// whose date a TIME column drops with a note while the time arrives exactly: that note tells
// of nothing lost.
bool ChangesTheRecord(const TMariaDbWarning& warning, const TRecordValues& record,
                      const std::vector<std::string>& columns);

// The line of a record the warning names: the field, and that the server changed its value.
std::string AlteredValueMessage(const TMariaDbWarning& warning);

// The row and column a warning's message names, as ReadMariaDbWarnings fills them.
TMariaDbWarning ParseMariaDbWarning(const std::string& level, const std::string& code,
                                    const std::string& message);

}  // namespace selvane
