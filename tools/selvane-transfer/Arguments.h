#pragma once

// The command line of selvane-transfer, read into plain values with no side effect: nothing
// is opened, no file read and no variable looked up here, so every rule can be tested alone.
// A bad command line raises EUsage with a message naming the argument at fault; the program
// prints it and exits with status 2.
//
// An end of the transfer is KIND:NAME. KIND is paradox, interbase or sqlserver (letter case
// ignored). For paradox and interbase NAME is an alias; for sqlserver it is an ODBC data
// source, or, when it holds "=", a connection string of KEY=VALUE pairs separated by ";"
// (DRIVER=..., SERVER=..., DATABASE=...). A connection string may name the user (UID) but
// never the password: a password on a command line is visible to every user of the machine.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "transfer/common/DatabaseKind.h"
#include "transfer/company/CompanyShard.h"

namespace selvane::cli {

class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where an end's password comes from.
struct TPasswordSource {
  enum class From {
    Setting,      // the setting every Selvane program reads for the kind (see Passwords.h)
    Environment,  // the environment variable `name`
    File,         // the first line of the file `name`
  };
  From from = From::Setting;
  std::string name;
};

struct TEndArgument {
  TDatabaseKind kind = dkParadox;
  // The alias or data source; empty for a connection string.
  std::string name;
  // A connection string's driver and its other KEY=VALUE lines, as given.
  std::string driver;
  std::vector<std::string> attributes;
  // SQL Server only: the user; "sa", as the window starts, unless given.
  std::string user = "sa";
  TPasswordSource password;

  bool IsConnectionString() const { return name.empty(); }
};

struct TTransferArguments {
  bool help = false;
  bool version = false;
  TEndArgument source;
  TEndArgument dest;
  // --table: names or shell patterns ("Ra*", "?ik[0-9]"), letter case ignored; empty: every
  // table the source lists (unless --tables-from names a file).
  std::vector<std::string> tables;
  // --exclude: patterns of tables left out of those chosen.
  std::vector<std::string> excludes;
  // --tables-from: a file of names or patterns, one a line (read when the run starts).
  std::string tablesFrom;
  // --report: the JSON file the run's report is written to at its end.
  std::string report;
  // --plan: tell what the run would do, change nothing.
  bool plan = false;
  // --verify-only: compare the destination's tables with the source, copy nothing.
  bool verifyOnly = false;
  bool dropExisting = false;
  bool appendToExisting = false;
  // Read each copied table back and compare it with the source.
  bool verify = false;
  // --no-keys: columns and records only, no key, index, NOT NULL or counter.
  bool noKeys = false;
  // --blob-limit BYTES: binary values above it are left out, each with its error-log line;
  // 0 (the default) leaves nothing out.
  std::int64_t blobLimit = 0;
  // Company mode: the two company tables (Paradox files), the SQL Server the companies'
  // databases are created on and the folder of their files.
  bool companies = false;
  std::string sourceCompanyTable;
  std::string destCompanyTable;
  std::string server;
  std::string dataPath;
  // --shard K/N: this run takes companies K, K+N, K+2N, ... of the source company table.
  TCompanyShard shard;
  // --resume: skip the companies the destination company table records as arrived.
  bool resume = false;
  // Where error-log lines go; they are appended, an existing file keeps what it holds.
  std::string errorLog = "selvane-transfer-errors.log";
  enum class Progress { Auto, Lines, None };
  Progress progress = Progress::Auto;
  // --jobs N: up to N tables (or companies) at once, each in a process of its own.
  int jobs = 1;
  // Set only on the command line a run with --jobs gives the processes it starts: the file
  // where such a process reports what its table or company did (WorkerReport.h), in place of
  // the header, status table and summary a run of its own prints.
  std::string workerReport;
};

// The most --jobs takes: each job holds a connection to each end.
inline constexpr int kMostJobs = 64;

// `args` without the program name.
TTransferArguments ParseTransferArguments(const std::vector<std::string>& args);

// What --help prints.
std::string UsageText();

// --jobs's value, a whole number from 1 to kMostJobs.
int ParseJobs(const std::string& text);

// --blob-limit's value, a whole number of bytes (0: no limit).
std::int64_t ParseBlobLimit(const std::string& text);

// --shard's value, K/N with 1 <= K <= N.
TCompanyShard ParseShard(const std::string& text);

// KIND:NAME as described above.
TEndArgument ParseEnd(const std::string& option, const std::string& text);

}  // namespace selvane::cli
