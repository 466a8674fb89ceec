#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/Table.h"
#include "support/RealDrivers.h"
#include "support/Scratch.h"

namespace selvane {
namespace {

// The real program, started with an alias file and data sources of its own, makes its empty
// status table in the temporary directory it is given.
TEST(ProgramStatusTable, TheProgramMakesItsStatusTableInItsTemporaryDirectory) {
  testsupport::ScratchDir dir("program-status");
  std::filesystem::create_directories(dir.Path() / "tmp");
  std::filesystem::create_directories(dir.Path() / "data");
  testsupport::WriteTextFile(
      dir.Path() / "aliases.conf",
      "[Podatki]\nDRIVER=STANDARD\nPATH=" + dir / "data" + "\nDEFAULT DRIVER=PARADOX\n");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("TMPDIR", QString::fromStdString(dir / "tmp"));
  environment.insert("SELVANE_ALIASES", QString::fromStdString(dir / "aliases.conf"));
  // The fixture's data sources: with none for SQL Server the start would stop at a message.
  environment.insert("ODBCSYSINI", QString::fromStdString(test::FixtureValue("ODBCSYSINI")));
  environment.insert("ODBCINI", QString::fromStdString(test::FixtureValue("ODBCINI")));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(SELVANE_APP_BINARY, {});
  ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
  const std::filesystem::path file = dir.Path() / "tmp" / "SelvaneStatus.DB";
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) QThread::msleep(20);
  // Up and waiting for the operator, not stopped at a message or a failure.
  EXPECT_FALSE(process.waitForFinished(1000)) << process.readAllStandardError().toStdString();
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(10000));
  ASSERT_TRUE(std::filesystem::exists(file));

  TTable status;
  status.SetTableName(file.string());
  status.Open();
  EXPECT_EQ(status.FieldNames(), (std::vector<std::string>{"TableName", "Transfer", "No",
                                                           "RecordCount", "RecordTransfered"}));
  EXPECT_EQ(status.RecordCount(), 0);
}

}  // namespace
}  // namespace selvane
