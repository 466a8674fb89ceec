/*
 * Reads tables from a desktop database through a single TTable, reopened read-only and
 * forward-only for each table. Open goes through the run's hook. OpenForListing instead opens the
 * database directly by name, with the login's InterBase password, so its tables can be listed or
 * counted. LogReadProblems asks that same table object for its decode problems and its
 * record-count disagreement and writes each as a warning line. Describe ignores the open data set
 * and reads the Paradox table's own declaration file for its key, indexes and AutoInc fields.
 */
#include "transfer/ends/DesktopSourceEnd.h"

#include <exception>

#include "desktop/Database.h"
#include "desktop/ParadoxDeclarations.h"
#include "desktop/ParadoxFiles.h"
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
  // A counted listing dereferences objects.CountQuery, so it must be set whenever counted is true.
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
  // Warns only when the table reports a disagreement, giving the count from the header and the
  // count found in the blocks.
  if (const auto disagreement = table_.RecordCountDisagreement())
    errorLog_.AppendWarning(WarningLine(
        tableName, "glava navaja " + std::to_string(disagreement->headerCount) +
                       " zapisov, tabela jih ima " + std::to_string(disagreement->blockCount)));
}

TEndIdentity TDesktopSourceEnd::Identity() { return DesktopIdentity(*database_); }

TTableDescription TDesktopSourceEnd::Describe(const std::string& tableName, const TDataSet&) {
  TTableDescription description;
  // With no database, or any driver other than Paradox, the description comes back empty.
  if (database_ == nullptr || database_->Driver() != kParadoxDriver) return description;
  const desktop::ParadoxDeclarations declared = desktop::ReadParadoxDeclarations(
      desktop::ParadoxTableFile(database_->Directory(), tableName), database_->TextCodePage());
  description.PrimaryKey = declared.keyFields;
  for (const desktop::ParadoxIndex& index : declared.indexes) {
    TIndexDescription described;
    described.Name = index.name;
    described.Columns = index.fields;
    described.CaseInsensitive = index.caseInsensitive;
    described.Descending = index.descending;
    description.Indexes.push_back(std::move(described));
  }
  if (!declared.autoIncFields.empty()) {
    description.Counter = declared.autoIncFields.front();
    // The next counter value follows the last one the file declares: a last AutoInc of 41 gives
    // 42.
    description.CounterNext = declared.lastAutoInc + 1;
  }
  // The table numbers one field; a second AutoInc field stays a plain integer.
  for (std::size_t i = 1; i < declared.autoIncFields.size(); ++i)
    description.Skipped.push_back("polje " + declared.autoIncFields[i] +
                                  " ni števec, le celo število: tabela šteje le eno polje");
  // The declaration reader's own skipped notes come after those for the extra AutoInc fields.
  description.Skipped.insert(description.Skipped.end(), declared.skipped.begin(),
                             declared.skipped.end());
  return description;
}

}  // namespace selvane
