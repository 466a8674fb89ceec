// selvane-transfer: copies database tables from the command line; see UsageText.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Transfer.h"

int main(int argc, char** argv) {
  using namespace selvane::cli;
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
