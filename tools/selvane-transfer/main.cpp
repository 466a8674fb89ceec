// selvane-transfer: copies database tables from the command line; see UsageText.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Transfer.h"
#include "desktop/Session.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selvane::cli;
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
  return RunTransfer(arguments, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0);
}
