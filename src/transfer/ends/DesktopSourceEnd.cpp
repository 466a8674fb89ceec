#include "transfer/ends/DesktopSourceEnd.h"

#include <exception>

#include "desktop/Database.h"
#include "desktop/Table.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/ends/DesktopTables.h"
#include "transfer/ends/OpenDatabase.h"
#include "transfer/ends/TableList.h"

namespace selvane {

TDesktopSourceEnd::TDesktopSourceEnd(TDatabaseKind kind, std::string name, TDatabase* database,
                                     TTable& table, TErrorLog& errorLog)
    : TSourceEnd(kind, std::move(name)), database_(database), table_(table), errorLog_(errorLog) {}

bool TDesktopSourceEnd::Open(const TTransferHooks& hooks, bool byName) {
  return database_ != nullptr && hooks.OpenDesktopDatabase &&
         hooks.OpenDesktopDatabase(*database_, Name(), Kind(), byName);
}

bool TDesktopSourceEnd::OpenForListing(const TListingLogin& login) {
  return database_ != nullptr &&
         OpenDesktopDatabase(*database_, Name(), Kind(), true, login.InterBasePassword);
}

void TDesktopSourceEnd::ListTables(const TListingObjects& objects, bool counted,
                                   const TTableListHooks& hooks) {
  if (counted)
    CountDesktopTables(*database_, *objects.CountQuery, Kind(), objects.StatusTable, hooks);
  else
    ListDesktopTableNames(*database_, objects.StatusTable, hooks);
}

void TDesktopSourceEnd::Close() {
  if (database_ == nullptr) return;
  try {
    database_->Close();
  } catch (const std::exception&) {
  }
}

TDataSet& TDesktopSourceEnd::OpenTable(const std::string& tableName) {
  OpenDesktopTable(table_, *database_, tableName, true);
  return table_;
}

void TDesktopSourceEnd::CloseTable() { CloseQuietly(table_); }

void TDesktopSourceEnd::LogReadProblems(const std::string& tableName) const {
  const desktop::DecodeProblems problems = table_.DecodeProblems();
  // Both are warnings: every record arrived, the text with U+FFFD where bytes were unknown.
  if (problems.values > 0)
    errorLog_.AppendWarning(WarningLine(
        tableName, std::to_string(problems.values) +
                       " vrednosti z znaki, ki jih kodna stran ne pozna (prva v zapisu " +
                       std::to_string(problems.firstRecord) + ", polje " + problems.firstField +
                       ")"));
  if (const auto disagreement = table_.RecordCountDisagreement())
    errorLog_.AppendWarning(WarningLine(
        tableName, "glava navaja " + std::to_string(disagreement->headerCount) +
                       " zapisov, tabela jih ima " + std::to_string(disagreement->blockCount)));
}

TEndIdentity TDesktopSourceEnd::Identity() { return DesktopIdentity(*database_); }

}  // namespace selvane
