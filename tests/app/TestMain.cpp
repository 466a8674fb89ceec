#include <gtest/gtest.h>

#include "app/Application.h"

// The application object lives exactly as long as the tests: destroying it among the exit
// handlers would run after Qt's own statics are gone.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  selvane::TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
