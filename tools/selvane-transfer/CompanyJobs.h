#pragma once

// --jobs N for a company run: up to N companies at once, each copied by a process of this
// program that takes that one company (its share is the company's position of all of them,
// so its database gets the name a run of all companies gives it) and writes its row into a
// destination company table of its own. As each process ends, its company's block (database,
// progress, status table), messages and error-log lines are told whole; when all have ended,
// the destination company table is written anew with every started company's row, in the
// order of the source company table, as a run without --jobs leaves it.
//
// Ctrl-C or SIGTERM stops the companies being copied (what arrived is committed and
// counted) and starts no other: those get no database and no row, and are listed as not
// started. A process that ends without its report leaves one error-log line naming its
// company and how it ended.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "transfer/common/ErrorLog.h"
#include "transfer/common/RunOutcome.h"

namespace selvane::cli {

struct TCompanyJobsResult {
  struct TCompany {
    std::string name;
    // Its row as its process wrote it; empty when it got none.
    std::string server;
    std::string database;
    bool started = false;
    // Its copy began (its database was created).
    bool copied = false;
    // Everything of it arrived, as its process found.
    bool arrived = false;
    // What its process reported of its tables.
    TRunOutcome outcome = {};
  };
  // In the order of the source company table.
  std::vector<TCompany> companies;
  int tablesCompared = 0;
  int tablesVerified = 0;
  std::int64_t recordsVerified = 0;
  // Every process got to its end and found everything of its company arrived.
  bool complete = true;
};

// The companies by up to `jobs` processes, their files in `folder`. Nothing, before anything
// is done, when the run is better left to go without --jobs: a company table that does not
// open with its layout (the run without --jobs says so), or a single company.
std::optional<TCompanyJobsResult> CopyCompaniesByJobs(const TTransferArguments& arguments, int jobs,
                                                      const std::string& folder,
                                                      TErrorLog& errorLog, std::ostream& out,
                                                      std::ostream& err);

// The line a company gets whose process ended without its report.
std::string UnexpectedCompanyEndLine(const std::string& company, const std::string& howItEnded);

}  // namespace selvane::cli
