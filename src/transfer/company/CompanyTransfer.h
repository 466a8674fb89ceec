#pragma once

// The transfer of every company of a company table: for each company a SQL Server database is
// created and the company's whole desktop database is copied into it.
//
// A run serves a desktop source (InterBase or Paradox) and a SQL Server destination, the only
// combination whose company tables say both where a company's data is and where it is to go.
// Any other is refused before anything is opened, with kCompanyKindsRefused.
//
// One run:
//  1. opens the source company table (desktop layout) and the destination company table (SQL
//     Server layout); unless both open with their layouts, the operator is told
//     "Za Selvane podjetij morata biti odprti obe tabeli podjetij!" and nothing happens;
//  2. empties the destination company table;
//  3. for each source company, in table order: appends a destination row with the company, the
//     server and a database name derived from the company's directory (DeriveDatabaseName,
//     names unique within the run); creates that database (CreateSqlDatabase logs why it could
//     not, and the company is skipped, its row staying); then transfers the company: the
//     source database opened by the company's "Database" line, the destination by server and
//     database, the status table refilled with every source table ticked and uncounted, every
//     table created and copied. A company with refused records closes its error-log lines,
//     which begin with "Podjetje: " and the company, with "------". An end of the company that
//     does not open is one of those lines (kCompanySourceNotOpened, kCompanyDestNotOpened).
//
// A share of the companies (Shard) leaves the others out, rows included; a resumed run
// (Resume) keeps the table's rows and goes on where an earlier run left off. Where arrival is
// recorded, each change of a company's row is on disk before the next step: the row and its
// mark "N" before its database is made (a creation that fails takes the mark back), "T" once
// everything arrived. A run killed at any point thus leaves "N" on every company whose database
// it may have made, and a resumed run takes such a database as it finds it.
//
// An abort does not end the loop: every remaining company still gets its database, and its
// transfer stops at its first check (after 50 records or after its first table).
//
// A failure outside these steps (a company table refusing a row) ends the run with that
// failure; the companies handled before stay handled.

#include <functional>
#include <string>

#include "transfer/common/TransferHooks.h"
#include "transfer/common/TransferOptions.h"
#include "transfer/common/TransferProgress.h"
#include "transfer/company/CompanyShard.h"
#include "transfer/ends/OpenDatabase.h"
#include "transfer/run/TransferRun.h"

namespace selvane {

class TTable;
struct TSqlDatabaseCreation;

inline constexpr const char* kCompanyTablesNotOpen =
    "Za Selvane podjetij morata biti odprti obe tabeli podjetij!";
inline constexpr const char* kCompanyKindsRefused =
    "Prenos vseh podjetij je možen samo iz banke podatkov InterBase ali Paradox v banko "
    "podatkov SQL Server.";
inline constexpr const char* kCompanySeparator = "------";
// After " <-Database-> " and the company's "Database" line, or " <-Server-> ", the server,
// " <-Database-> " and the database name, with " <-Napaka-> " between: a company whose source
// or destination did not open (the destination's line ends with the connection's cause).
inline constexpr const char* kCompanySourceNotOpened = "izvorne baze podjetja ni mogoče odpreti";
inline constexpr const char* kCompanyDestNotOpened = "s ciljno bazo podjetja se ni mogoče povezati";

bool CompanyTransferServes(TDatabaseKind sourceKind, TDatabaseKind destKind);

struct TCompanyTransferSettings {
  // The company table files of the source and the destination side.
  std::string SourceCompanyFile;
  std::string DestCompanyFile;
  // The destination side's "SQL Server" and "Pot za podatke".
  std::string ServerName;
  std::string DataPath;
  // The password the companies' InterBase databases are opened with, as the user SYSDBA.
  std::string InterBasePassword;
};

class TCompanyTransfer {
 public:
  // `ends` as the side model binds them; `creation` makes the companies' databases.
  TCompanyTransfer(TTransferObjects& objects, TTransferEnds ends, TTransferOptions options,
                   TTable& sourceCompanies, TTable& destCompanies, TSqlDatabaseCreation& creation,
                   TTransferHooks hooks = {});

  // Handed to each company's TTransferRun, with the company's settings and listing added.
  TTransferHooks Hooks;
  // Told as each company's transfer starts (with its run) and ends.
  std::function<void(TTransferRun&)> OnCompanyStarted;
  std::function<void(TTransferRun&)> OnCompanyFinished;
  // The companies this run takes; every one by default. Database names are derived over the
  // whole table whatever the share, so each company gets the name a run of all would give it.
  TCompanyShard Shard;
  // Keep in the destination company table whether each company arrived (CompanyArrival.h).
  bool RecordArrival = false;
  // Keep the destination company table's rows, skip the companies recorded as arrived and
  // copy the others again, without creating a database an earlier run created. Implies
  // RecordArrival.
  bool Resume = false;
  // Told of each company a resumed run skips because it arrived in an earlier run.
  std::function<void(const std::string& company)> OnCompanySkipped;
  // Told of each company taken, once it is done: whether everything of it arrived (its
  // database made or found, both ends open, every table and record copied, nothing logged).
  std::function<void(const std::string& company, bool arrived)> OnCompanyArrival;

  // False when the run was refused before any company (the operator was told why).
  bool Run(const TCompanyTransferSettings& settings);

 private:
  // True when everything of the company arrived.
  bool TransferCompany(const std::string& company, const std::string& interBasePassword);
  void ApplyCompanySettings(TTransferRun& run, const std::string& interBasePassword);
  void RefillStatusTable(TTransferRun& run);

  TTransferObjects& objects_;
  TTransferEnds ends_;
  TTransferOptions options_;
  TTable& sourceCompanies_;
  TTable& destCompanies_;
  TSqlDatabaseCreation& creation_;
};

// One attribute line of a connect string. A value that holds ";", "{" or "}" is put in braces
// (a "}" doubled), so that it stays one value and cannot add attributes of its own.
std::string ConnectAttribute(const std::string& name, const std::string& value);

}  // namespace selvane
