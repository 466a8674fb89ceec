#pragma once

// The fastest way records reach an ODBC destination, by what the destination is:
//
// | destination  | records go                                                            |
// |--------------|-----------------------------------------------------------------------|
// | PostgreSQL   | by COPY on a libpq connection of the run (TPostgresCopySink)          |
// | MariaDB      | by INSERTs of many rows of literals, packet-sized (TMariaDbInsertSink)|
// | anything else| by the batch of INSERTs over the ODBC connection (TOdbcBatchInsert)    |
//
// A table the libpq connection cannot read (its name found otherwise than by the driver), or
// whose columns or server settings MariaDB will not tell, goes by the batch of INSERTs too.
// PostgreSQL falls back to the batch of INSERTs for the whole run when its libpq connection
// cannot be made (a server reached in a way libpq does not share with the driver): slower,
// never different. The libpq connection's transaction commits just before the ODBC
// connection's, so that a run's commit keeps both or, failing, says so.
//
// Into MariaDB every table's records go through a session in strict mode, whose identity is
// checked before the run commits (MariaDbSession.h): a commit on a session the driver opened
// anew after losing the table's would keep nothing and count everything.

#include <memory>
#include <string>

#include "transfer/common/RecordCopy.h"
#include "transfer/dialects/Dialect.h"

namespace selvane {

class THdbc;
class TMariaDbSession;
class TPostgresConnection;

class TOdbcBulkLoad {
 public:
  // `batchRows`: the most records one INSERT of the batch carries.
  TOdbcBulkLoad(THdbc& connection, int batchRows);
  ~TOdbcBulkLoad();
  TOdbcBulkLoad(const TOdbcBulkLoad&) = delete;
  TOdbcBulkLoad& operator=(const TOdbcBulkLoad&) = delete;

  // The sink for one table of the connected destination; a table whose every record is
  // refused alike gets one line (SameCauseRefusals.h).
  std::unique_ptr<TRecordSink> OpenSink(const std::string& tableName, const TDialect& dialect);
  // Makes permanent what arrived by another connection than the ODBC one, and raises
  // EConnectionLost when the ODBC connection is no longer the session the table began in;
  // called right before the ODBC connection commits.
  void Commit();
  // After each table: a transaction a failure left open on the other connection is given up,
  // so that it holds no lock the next statement of the run would wait for.
  void EndTable() noexcept;
  // At the end of the run: the other connection goes.
  void Close();

 private:
  std::unique_ptr<TRecordSink> OpenFastestSink(const std::string& tableName,
                                               const TDialect& dialect);

  THdbc& connection_;
  int batchRows_;
  std::unique_ptr<TPostgresConnection> pg_;
  bool pgRefused_ = false;
  // The current table's MariaDB session (MariaDbSession.h).
  std::unique_ptr<TMariaDbSession> mariaDb_;
};

}  // namespace selvane
