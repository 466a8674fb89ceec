#pragma once

// The command line a run with --jobs gives each process it starts: the run's own ends,
// passwords (by where they come from, never by value), users and options, narrowed to one
// table or one company, with the process's report and progress in place of the run's.

#include <string>
#include <vector>

#include "Arguments.h"

namespace selvane::cli {

// KIND:NAME of an end as ParseEnd reads it back to the same end.
std::string EndArgumentText(const TEndArgument& end);

// The arguments (without the program name) of a process that copies only `table`.
std::vector<std::string> TableWorkerArguments(const TTransferArguments& run,
                                              const std::string& table,
                                              const std::string& reportFile);

// The arguments of a process that copies only the company at `position` (counted from 1) of
// the `companies` in the source company table, with its own destination company table.
std::vector<std::string> CompanyWorkerArguments(const TTransferArguments& run, int position,
                                                int companies, const std::string& destCompanyTable,
                                                const std::string& reportFile);

}  // namespace selvane::cli
