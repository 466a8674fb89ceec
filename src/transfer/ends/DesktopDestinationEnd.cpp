/*
 * Writes a copy into a desktop database through one query, used for DDL and single-value reads,
 * and one table, used for appending and reading back. Each table goes through CreateTable,
 * OpenSink, Begin, the records, Commit and CloseTable. Begin commits any transaction still open
 * before starting its own. Commit closes the table before committing so its records are written
 * inside the transaction. The query and table are held by reference and are re-pointed for each
 * use.
 */
#include "transfer/ends/DesktopDestinationEnd.h"

#include <exception>

#include "desktop/Database.h"
#include "desktop/Query.h"
#include "desktop/Table.h"
#include "transfer/ends/DesktopTables.h"
#include "transfer/schema/StructureCopy.h"

namespace selvane {
namespace {

// The engine refuses any isolation but dirty read for a transaction on local tables.
void StartDesktopTransaction(TDatabase& database) {
  if (database.IsSQLBased()) {
    database.StartTransaction();
    return;
  }
  const TTransIsolation kept = database.TransIsolation();
  // Dirty read is set only around the StartTransaction call, and the earlier isolation is restored
  // whether that call succeeds or throws, so the database's setting is the same afterwards.
  database.SetTransIsolation(TTransIsolation::tiDirtyRead);
  try {
    database.StartTransaction();
  } catch (...) {
    database.SetTransIsolation(kept);
    throw;
  }
  database.SetTransIsolation(kept);
}

}  // namespace

TDesktopDestinationEnd::TDesktopDestinationEnd(TDatabaseKind kind, std::string name,
                                               TDatabase* database, TTable& table, TQuery& query)
    : TDestinationEnd(kind, std::move(name)), database_(database), table_(table), query_(query) {}

bool TDesktopDestinationEnd::Open(const TTransferHooks& hooks, bool byName) {
  return database_ != nullptr && hooks.OpenDesktopDatabase &&
         hooks.OpenDesktopDatabase(*database_, Name(), Kind(), byName);
}

void TDesktopDestinationEnd::Close() {
  if (database_ == nullptr) return;
  try {
    database_->Close();
  } catch (const std::exception&) {
  }
}

std::optional<std::string> TDesktopDestinationEnd::Execute(const std::string& sql) {
  return ExecuteDesktopDdl(query_, *database_, sql);
}

std::optional<std::string> TDesktopDestinationEnd::CreateTable(const std::string&,
                                                               const std::string& sql) {
  // The table name is unused; only the statement is run.
  return Execute(sql);
}

TDataSet& TDesktopDestinationEnd::ReadBack(const std::string& tableName) {
  OpenDesktopTable(table_, *database_, tableName, true);
  return table_;
}

void TDesktopDestinationEnd::CloseReadBack() { CloseQuietly(table_); }

std::unique_ptr<TRecordSink> TDesktopDestinationEnd::OpenSink(const std::string& tableName) {
  OpenDesktopTable(table_, *database_, tableName, false);
  return MakeDataSetSink(table_);
}

std::optional<std::int64_t> TDesktopDestinationEnd::ReadInteger(const std::string& sql) {
  // Closing first drops whatever statement the shared query last held; setting the database name
  // points it at this end's database before the new text is added.
  query_.Close();
  query_.SetDatabaseName(database_->DatabaseName());
  query_.SQL().Clear();
  query_.SQL().Add(sql);
  query_.Open();
  std::optional<std::int64_t> value;
  // An empty result or a NULL first field leaves the value empty.
  if (!query_.Eof() && !query_.Fields(0).IsNull()) value = query_.Fields(0).AsLargeInt();
  query_.Close();
  return value;
}

void TDesktopDestinationEnd::Begin() {
  if (database_->InTransaction()) database_->Commit();
  StartDesktopTransaction(*database_);
}

void TDesktopDestinationEnd::Commit() {
  // Local tables write their records when they close, before the transaction ends.
  table_.Close();
  if (database_->InTransaction()) database_->Commit();
}

void TDesktopDestinationEnd::CloseTable() { CloseQuietly(table_); }

TEndIdentity TDesktopDestinationEnd::Identity() { return DesktopIdentity(*database_); }

}  // namespace selvane
