#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <QSettings>

#include "app/Application.h"
#include "desktop/Session.h"
#include "support/Scratch.h"

// The application object lives exactly as long as the tests: destroying it among the exit
// handlers would run after Qt's own statics are gone.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  selvane::TApplication application(argc, argv);
  // The desktop engine's configuration for every test: one alias of each desktop kind, so
  // that the window's lists have something to offer. One file per process, as tests run
  // side by side.
  namespace ts = selvane::testsupport;
  ts::KeepFirebirdLocksInBuildFolder();
  const auto folder = ts::BuildFolder();
  const auto aliases = folder / ("app-aliases-" + std::to_string(getpid()) + ".conf");
  ts::WriteTextFile(aliases, "[APP_PARADOX]\nDRIVER=STANDARD\nPATH=" + folder.string() +
                                 "\nDEFAULT DRIVER=PARADOX\n[APP_INTERBASE]\nDRIVER=INTRBASE\n"
                                 "SERVER NAME=" +
                                 (folder / "app-none.fdb").string() + "\n");
  setenv("SELVANE_ALIASES", aliases.c_str(), 1);
  selvane::Session().SetAliasLocations({aliases.string(), "", ""});
  // The window's remembered choices go to a folder of this process, never the user's.
  const auto settings = folder / ("app-settings-" + std::to_string(getpid()));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(settings.string()));
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove(aliases);
  std::filesystem::remove_all(settings);
  return result;
}
