/*
 * Picks the sink for each table of the ODBC destination and keeps the transaction state around it.
 * The libpq connection is made on the first PostgreSQL table and kept until Close, while each
 * MariaDB table gets a session of its own. Commit and EndTable act on whichever of the two exists.
 */
#include "transfer/sinks/OdbcBulkLoad.h"

#include <exception>

#include "odbc/Dbc.h"
#include "odbc/ServerLogin.h"
#include "transfer/sinks/MariaDbInsertSink.h"
#include "transfer/sinks/MariaDbSession.h"
#include "transfer/sinks/OdbcBatchInsert.h"
#include "transfer/sinks/PostgresConnection.h"
#include "transfer/sinks/PostgresCopySink.h"
#include "transfer/sinks/SameCauseRefusals.h"

namespace selvane {

TOdbcBulkLoad::TOdbcBulkLoad(THdbc& connection, int batchRows)
    : connection_(connection), batchRows_(batchRows) {}

TOdbcBulkLoad::~TOdbcBulkLoad() = default;

std::unique_ptr<TRecordSink> TOdbcBulkLoad::OpenSink(const std::string& tableName,
                                                     const TDialect& dialect) {
  return std::make_unique<TSameCauseRefusals>(OpenFastestSink(tableName, dialect));
}

std::unique_ptr<TRecordSink> TOdbcBulkLoad::OpenFastestSink(const std::string& tableName,
                                                            const TDialect& dialect) {
  // A failed connect is remembered in pgRefused_, so later tables skip straight to the fallbacks
  // without trying again until Close.
  if (!pg_ && !pgRefused_ && dialect.Kind == TDialectKind::PostgreSql) {
    try {
      pg_ = std::make_unique<TPostgresConnection>(ServerLogin(connection_));
    } catch (const std::exception&) {
      pgRefused_ = true;
    }
  }
  if (pg_) {
    // A table the COPY sink cannot open falls through to the INSERTs, but pg_ stays open for the
    // next table.
    try {
      return std::make_unique<TPostgresCopySink>(*pg_, connection_, tableName, dialect);
    } catch (const std::exception&) {
    }
  }
  if (dialect.Kind == TDialectKind::MariaDb) {
    // Whichever way the records go, they go through a strict session that is checked at the
    // commit; a session that cannot be made so copies nothing.
    mariaDb_ = std::make_unique<TMariaDbSession>(connection_);
    try {
      return std::make_unique<TMariaDbInsertSink>(connection_, tableName, dialect);
    } catch (const std::exception&) {
    }
  }
  return std::make_unique<TOdbcBatchInsert>(connection_, tableName, dialect, batchRows_);
}

void TOdbcBulkLoad::Commit() {
  // The MariaDB session check runs first; when it raises, the libpq transaction is not committed.
  if (mariaDb_) mariaDb_->CheckSameSession();
  if (pg_) pg_->Commit();
}

void TOdbcBulkLoad::EndTable() noexcept {
  mariaDb_.reset();
  if (pg_) pg_->Rollback();
}

void TOdbcBulkLoad::Close() {
  mariaDb_.reset();
  pg_.reset();
  // Cleared so that the next run tries libpq again.
  pgRefused_ = false;
}

}  // namespace selvane
