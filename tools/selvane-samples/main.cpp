// selvane-samples: writes the sample databases scripts/samples.sh sets up. Each option names
// one thing to make; whatever was made there before is replaced, nothing else is touched.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "SampleData.h"
#include "desktop/firebird/Client.h"
#include "version/Version.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: selvane-samples [--paradox DIR] [--interbase FILE] [--check-data-source NAME]\n"
      "  --paradox DIR            Paradox tables Stranke, Artikli, Racuni, \"Stare stranke\"\n"
      "  --interbase FILE         a Firebird database (embedded) with KRAJI and ZAPOSLENI\n"
      "  --check-data-source NAME connect once to the ODBC data source NAME\n"
      "  -h, --help               this text\n"
      "  --version                the program's version\n",
      to);
}

// The InterBase samples start the embedded engine outside any session, so no session stops
// it; stopped here, its threads end before the process exits, as in every other program of
// the tool, instead of being cut off in the middle of whatever they do.
struct EngineStop {
  EngineStop() = default;
  EngineStop(const EngineStop&) = delete;
  EngineStop& operator=(const EngineStop&) = delete;
  ~EngineStop() { selvane::firebird::ShutdownEngine(); }
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path paradox;
  std::filesystem::path interbase;
  std::string dataSource;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      PrintUsage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::cout << selvane::VersionLine("selvane-samples");
      return 0;
    }
    if (i + 1 >= argc ||
        (arg != "--paradox" && arg != "--interbase" && arg != "--check-data-source")) {
      std::cerr << "selvane-samples: " << (i + 1 >= argc ? "missing value for " : "unknown option ")
                << arg << "\n";
      PrintUsage(stderr);
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--paradox")
      paradox = value;
    else if (arg == "--interbase")
      interbase = value;
    else
      dataSource = value;
  }

  const EngineStop engineStop;
  std::string step;
  try {
    if (!paradox.empty()) {
      step = "Paradox tables in " + paradox.string();
      selvane::samples::MakeParadoxTables(paradox);
      std::cout << "made " << step << "\n";
    }
    if (!interbase.empty()) {
      step = "InterBase database " + interbase.string();
      selvane::samples::MakeInterBaseDatabase(interbase);
      std::cout << "made " << step << "\n";
    }
    if (!dataSource.empty()) {
      step = "ODBC data source " + dataSource;
      selvane::samples::CheckDataSource(dataSource);
      std::cout << "reached " << step << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "selvane-samples: " << step << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
