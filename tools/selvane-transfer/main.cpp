// selvane-transfer: copies database tables from the command line; see UsageText.

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Transfer.h"
#include "desktop/Session.h"
#include "version/Version.h"

namespace {

// A copy frees and takes again the same few megabytes for every batch (the drivers' statement
// texts, the batches themselves). By default the C library hands the freed top of the heap
// back to the system each time and maps blocks over 128 KB anew, and the page-table flushes
// that costs took a fifth of the processor time of a copy into SQLite. Kept, the memory is
// reused; the peak stays what the largest batch needs.
void KeepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// A file that reaches the size limit (ulimit -f) would kill the process without a word; ignored,
// the write fails with EFBIG instead, and the table it was for ends with its line like one on a
// full disk. The processes of a run with --jobs are this program too.
void RefuseOversizeWritesInsteadOfDying() { std::signal(SIGXFSZ, SIG_IGN); }

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selvane::cli;
  KeepFreedMemoryForReuse();
  RefuseOversizeWritesInsteadOfDying();
  selvane::Session().SetAliasLocations(selvane::TAliasLocations{
      Variable(selvane::kAliasFileVariable), Variable("XDG_CONFIG_HOME"), Variable("HOME")});
  TTransferArguments arguments;
  try {
    arguments = ParseTransferArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsage& e) {
    std::cerr << "selvane-transfer: " << e.what() << "\n"
              << "Try selvane-transfer --help for the options and an example.\n";
    return 2;
  }
  if (arguments.help) {
    std::cout << UsageText();
    return 0;
  }
  if (arguments.version) {
    std::cout << selvane::VersionLine("selvane-transfer");
    return 0;
  }
  return RunTransfer(arguments, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}
