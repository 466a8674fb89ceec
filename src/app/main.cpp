#include <iostream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Osnovni.h"
#include "app/Program.h"
#include "app/ProgramSettings.h"
#include "app/StartOptions.h"
#include "core/UiSeams.h"
#include "desktop/Session.h"
#include "version/Version.h"

int main(int argc, char** argv) {
  // Read before Qt starts, which needs a display: --help and --version must not. Qt's own
  // arguments are among those the options ignore.
  selvane::TStartOptions options;
  try {
    options = selvane::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "selvane: " << e.what() << "\n";
    return 2;
  }
  if (options.help) {
    std::cout << selvane::StartOptionsHelp();
    return 0;
  }
  if (options.version) {
    std::cout << selvane::VersionLine("selvane");
    return 0;
  }
  selvane::TApplication application(argc, argv);
  selvane::Session().SetAliasLocations(selvane::AliasLocations());
  selvane::TProgram program;
  selvane::RunHandler([&] {
    for (const std::string& problem : program.OsnovniF().PresetSides(options))
      std::cerr << "selvane: " << problem << "\n";
  });
  return program.Run();
}
