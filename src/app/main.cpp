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

int main(int argc, char** argv) {
  // Qt takes its own arguments out of argv first.
  selvane::TApplication application(argc, argv);
  selvane::Session().SetAliasLocations(selvane::AliasLocations());
  selvane::TStartOptions options;
  try {
    options = selvane::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::cerr << "selvane: " << e.what() << "\n";
    return 2;
  }
  selvane::TProgram program;
  selvane::RunHandler([&] {
    for (const std::string& problem : program.OsnovniF().PresetSides(options))
      std::cerr << "selvane: " << problem << "\n";
  });
  return program.Run();
}
