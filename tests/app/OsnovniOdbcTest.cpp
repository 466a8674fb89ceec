#include <gtest/gtest.h>
#include <odbcinst.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "app/AppTestSupport.h"
#include "app/Osnovni.h"
#include "app/Program.h"
#include "odbc/OCL.h"
#include "odbc/OVCL.h"
#include "odbcsetup/SetupDialog.h"
#include "support/PrivateOdbcConfig.h"
#include "support/Scratch.h"

namespace selvane {
namespace {

class OsnovniOdbcTest : public testing::Test {
 protected:
  OsnovniOdbcTest() {
    test::EnsureApplication();
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
  }
  TOsnovniF& Start() {
    window_ = std::make_unique<TOsnovniF>();
    return *window_;
  }

  test::ScriptedUi ui_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

// Every ODBC object of the window, checked not to have reached the driver manager.
void ExpectNothingAllocated(const TOsnovniF& w) {
  for (const THbase* handle :
       std::initializer_list<const THbase*>{w.hdbcLevo, w.hdbcDesno, w.oehstmtLevo, w.oehstmtDesno})
    EXPECT_FALSE(handle->Allocated()) << handle->Name();
  EXPECT_FALSE(w.hdbcLevo->Connected());
  EXPECT_FALSE(w.hdbcDesno->Connected());
}

TEST_F(OsnovniOdbcTest, OwnsTheConnectionsStatementsCatalogAndAdministratorAsSetUp) {
  // An empty value counts as not set: the built-in password stays.
  testsupport::ScopedEnv password("SELVANE_SQLSERVER_PASSWORD", "");
  TOsnovniF& w = Start();
  ExpectNothingAllocated(w);

  struct Side {
    THdbc* connection;
    THstmt* statement;
    const char* connectionName;
    const char* statementName;
    const char* password;
    TSideIndex index;
  };
  for (const Side& side :
       {Side{w.hdbcLevo, w.oehstmtLevo, "hdbcLevo", "oehstmtLevo", "", sdLeft},
        Side{w.hdbcDesno, w.oehstmtDesno, "hdbcDesno", "oehstmtDesno", "tulifora", sdRight}}) {
    SCOPED_TRACE(side.connectionName);
    ASSERT_NE(side.connection, nullptr);
    ASSERT_NE(side.statement, nullptr);
    EXPECT_EQ(side.connection->Name(), side.connectionName);
    EXPECT_EQ(side.connection->UserName(), "sa");
    EXPECT_EQ(side.connection->Password(), side.password);
    EXPECT_TRUE(side.connection->DataSource().empty());
    EXPECT_TRUE(side.connection->Driver().empty());
    EXPECT_EQ(side.connection->Attributes().Count(), 0);
    EXPECT_EQ(side.statement->Name(), side.statementName);
    EXPECT_EQ(side.statement->hDbc(), side.connection);
    EXPECT_EQ(side.statement->ConcurrencyType(), 4u);
    EXPECT_EQ(side.statement->BlobPlacement(), TBlobPlacement::bpByExec);
    // The side model reaches the side through these very objects.
    EXPECT_EQ(w.Sides[side.index].Connection, side.connection);
    EXPECT_EQ(w.Sides[side.index].Statement, side.statement);
  }

  ASSERT_NE(w.oeCatalog, nullptr);
  EXPECT_EQ(w.oeCatalog->hDbc(), w.hdbcDesno);
  EXPECT_EQ(w.oeCatalog->TableName(), "%");
  EXPECT_EQ(w.oeCatalog->TableType(), TTableTypes{TTableType::ttTable});
  EXPECT_EQ(w.oeCatalog->ProcedureName(), "%");
  ASSERT_NE(w.oeAdministrator, nullptr);
  EXPECT_EQ(w.oeAdministrator->Name(), "oeAdministrator");
  // The data sets over ODBC, with the settings OsnovniDataSetsTest checks.
  EXPECT_NE(w.oedsLevo, nullptr);
  EXPECT_NE(w.oedsDesno, nullptr);

  // Reading the pooling mode makes the environment; nothing else has been allocated by then.
  ExpectNothingAllocated(w);
  EXPECT_EQ(w.hdbcLevo->ConnectionPooling(), TConnectionPooling::cpDefault);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(OsnovniOdbcTest, TheRightConnectionsPasswordComesFromTheSetting) {
  testsupport::ScopedEnv password("SELVANE_SQLSERVER_PASSWORD", "drugo geslo");
  TOsnovniF& w = Start();
  EXPECT_EQ(w.hdbcDesno->Password(), "drugo geslo");
  EXPECT_EQ(w.hdbcLevo->Password(), "");
  EXPECT_EQ(w.hdbcDesno->UserName(), "sa");
}

// A side that has been used (connected, a statement run, the catalog read) is freed with the
// window, statements before their connection, and leaves nothing with the environment.
TEST_F(OsnovniOdbcTest, AUsedSideIsFreedWithTheWindow) {
  const test::RealDriver& sqlite = test::FindRealDriver("SQLite");
  TOsnovniF& w = Start();
  const int before = GlobalEnv().Children().Count();

  sqlite.UseDataSource(*w.hdbcDesno);
  w.oehstmtDesno->SetSQL("SELECT 1");
  w.oehstmtDesno->Execute();
  w.oeCatalog->Tables();
  EXPECT_TRUE(w.hdbcDesno->Connected());
  EXPECT_TRUE(w.hdbcDesno->Children().Contains(*w.oehstmtDesno));
  EXPECT_EQ(GlobalEnv().Children().Count(), before + 1);
  EXPECT_FALSE(w.hdbcLevo->Allocated());

  window_.reset();
  EXPECT_EQ(GlobalEnv().Children().Count(), before);
}

// The form every receiver of the handle reads: the installer's window structure naming the
// setup window plugin, holding the main window's native id.
const ODBCINSTWND* AsInstallerWindow(SQLHWND handle) {
  return static_cast<const ODBCINSTWND*>(handle);
}

TEST(OsnovniOdbcProgram, TheMainWindowParentsDriverDialogsWhileTheProgramLives) {
  test::EnsureApplication();
  test::ScriptedUi ui;
  {
    TProgram program(ui.Seams());
    const SQLHWND handle = PromptWindow();
    ASSERT_NE(handle, nullptr);
    const ODBCINSTWND* window = AsInstallerWindow(handle);
    EXPECT_STREQ(window->szUI, SELVANE_SETUP_DIALOG_UI);
    EXPECT_EQ(QWidget::find(reinterpret_cast<WId>(window->hWnd)), &program.OsnovniF());
    // The same handle on every call, so a driver may keep it for as long as it needs.
    EXPECT_EQ(PromptWindow(), handle);
  }
  EXPECT_EQ(PromptWindow(), nullptr);
  EXPECT_TRUE(ui.messages.empty());
}

// With a prompt asked for and no data source or driver named, the driver manager itself reads
// the handle as its window structure to find a prompt plugin. The project's plugin has none, so
// the connection fails as with no data source, cleanly.
TEST(OsnovniOdbcProgram, ADriverManagerPromptWithTheMainWindowFailsCleanly) {
  test::EnsureApplication();
  test::ScriptedUi ui;
  TProgram program(ui.Seams());
  THdbc& dbc = *program.OsnovniF().hdbcLevo;
  dbc.SetInfoPrompt(SQL_DRIVER_COMPLETE);
  ASSERT_TRUE(dbc.UsesDriverConnect());
  EXPECT_THROW(dbc.Connect(), EODBC);
  EXPECT_FALSE(dbc.Connected());
}

// On a machine with no ODBC driver and no data source the program starts as anywhere else: the
// page "Napake" says once, calmly, that the SQL Server side has nothing to offer and which
// files were looked in; no box, and nothing is connected.
TEST(OsnovniOdbcProgram, StartsWithNoDataSourcesAtAll) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  for (const char* file : {"odbcinst.ini", "odbc.ini", "user-odbc.ini"})
    std::ofstream(test::PrivateOdbcDir() / file, std::ios::trunc);
  test::EnsureApplication();
  test::ScriptedUi ui;
  TProgram program(ui.Seams());
  TOsnovniF& w = program.OsnovniF();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(w.mError->toPlainText().toStdString(),
            " <-Opozorilo-> Na sistemu ni SQL Server DataSource(ov). Iskane datoteke: " +
                (test::PrivateOdbcDir() / "user-odbc.ini").string() + ", " +
                (test::PrivateOdbcDir() / "odbc.ini").string() + ".");
  EXPECT_TRUE(ui.failures.empty());
  ExpectNothingAllocated(w);
  EXPECT_EQ(w.cbDesnoImeBP->count(), 0);
  EXPECT_EQ(w.oeAdministrator->DataSourceList().Count(), 0);
}

}  // namespace
}  // namespace selvane
