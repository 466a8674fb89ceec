#pragma once

// Start-up options of the window. Without them the window starts as it always has, with no
// database chosen on either side. With them it starts as if the operator had already picked
// the left side's alias and the right side's data source, so that "&Prenos" can run at once
// (scripts/demo.sh starts it that way on the sample databases):
//
//   selvane --left-alias NAME --right-data-source NAME
//
// Each option may also be written --option=NAME. --help prints the options and --version the
// program's version, and the program ends without opening the window, so both work on a
// machine without a display. Arguments the window does not know are ignored, as they always
// were (Qt's own, such as -platform, among them).

#include <stdexcept>
#include <string>
#include <vector>

namespace selvane {

struct TStartOptions {
  std::string leftAlias;        // chosen in the left side's list (start-up kind: Paradox)
  std::string rightDataSource;  // chosen in the right side's list (start-up kind: SQL Server)
  bool help = false;            // --help or -h: print StartOptionsHelp() and end
  bool version = false;         // --version: print the version and end
};

// `args` without the program name. Throws std::invalid_argument, with a message naming the
// option, for an option given without a name.
TStartOptions ParseStartOptions(const std::vector<std::string>& args);

// What --help prints.
std::string StartOptionsHelp();

}  // namespace selvane
