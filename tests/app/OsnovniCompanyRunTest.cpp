// The transfer button's company mode in the window: its edits, dialogs and flags, over a
// Paradox company directory and a PostgreSQL server reached through the "SQL Server" driver.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <memory>

#include "app/AppTestSupport.h"
#include "app/CompanyGridModel.h"
#include "app/Controls.h"
#include "app/KreiraSQLDB.h"
#include "app/Osnovni.h"
#include "app/SQLPrijava.h"
#include "desktop/Table.h"
#include "odbc/Dbc.h"
#include "odbc/Stmt.h"
#include "support/Aliases.h"
#include "support/RealDrivers.h"
#include "support/Scratch.h"
#include "transfer/company/CompanyTable.h"
#include "transfer/company/CompanyTransfer.h"
#include "transfer/run/TransferRun.h"

namespace selvane {
namespace {

using test::FixtureValue;

// The first column of every row `sql` returns on `database` of the fixture's server; nothing
// for a statement without rows.
std::vector<std::string> Select(const std::string& database, const std::string& sql,
                                bool rows = true) {
  THdbc dbc;
  dbc.SetDriver("SQL Server");
  dbc.Attributes().Add("SERVER=" + FixtureValue("SELVANE_PG_HOST"));
  dbc.Attributes().Add("DATABASE=" + database);
  dbc.SetUserName(FixtureValue("SELVANE_PG_USER"));
  dbc.SetPassword(FixtureValue("SELVANE_PG_PASSWORD"));
  dbc.Connect();
  std::vector<std::string> values;
  {
    THstmt stmt;
    stmt.SetHdbc(&dbc);
    stmt.SetSQL(sql);
    stmt.Execute();
    while (rows && stmt.FetchNext()) values.push_back(stmt.ColString(1));
  }
  dbc.Disconnect();
  return values;
}

class OsnovniCompanyRunTest : public testing::Test {
 protected:
  OsnovniCompanyRunTest() {
    test::EnsureApplication();
    port_ = std::make_unique<testsupport::ScopedEnv>("PGPORT", FixtureValue("SELVANE_PG_PORT"));
    aliases_ = std::make_unique<testsupport::ScopedAliases>(
        dir_.Path(),
        "[Podatki]\nDRIVER=STANDARD\nPATH=" + (dir_ / "") + "\nDEFAULT DRIVER=PARADOX\n");
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
    window_ = std::make_unique<TOsnovniF>();
    kreira_ = new TKreiraSQLDBF(window_.get());
    prijava_ = new TSQLPrijavaF(window_.get());
    window_->AttachDialogs(*kreira_, *prijava_);
    kreira_->eUserName->setText(QString::fromStdString(FixtureValue("SELVANE_PG_USER")));
    kreira_->ePassword->setText(QString::fromStdString(FixtureValue("SELVANE_PG_PASSWORD")));
  }

  ~OsnovniCompanyRunTest() override {
    window_.reset();
    for (const std::string& name : databases_) {
      try {
        Select(FixtureValue("SELVANE_PG_DATABASE"), "DROP DATABASE IF EXISTS " + name, false);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "cleanup of " << name << ": " << e.what();
      }
    }
  }

  // One company in a Paradox directory named `database`, with ARTIKLI of `articles` rows.
  void OneCompany(const std::string& database, int articles) {
    databases_.push_back(database);
    const auto path = dir_.Path() / database;
    std::filesystem::create_directories(path);
    TTable table;
    table.SetDatabaseName(path.string());
    table.SetTableName("ARTIKLI");
    table.FieldDefs().Add("ID", ftInteger);
    table.FieldDefs().Add("NAZIV", ftString, 20);
    table.CreateTable();
    table.Open();
    for (int i = 1; i <= articles; ++i)
      table.AppendRecord({Variant::FromInteger(i), Variant::FromString("a" + std::to_string(i))});
    table.Close();
    TTable companies;
    ASSERT_TRUE(CreateCompanyTable(companies, dir_ / "Podjetje.db", dkParadox));
    companies.AppendRecord(
        {Variant::FromString("Edina d.o.o."), Variant::FromString("PATH=" + path.string())});
    companies.Close();
    ASSERT_TRUE(CreateCompanyTable(companies, dir_ / "sqlPodjetje.db", dkSqlServer));
    companies.Close();
  }

  testsupport::ScratchDir dir_{"window-company-run"};
  // The status table of this window, apart from those of tests running beside it.
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  test::ScriptedUi ui_;
  std::unique_ptr<testsupport::ScopedEnv> port_;
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
  TKreiraSQLDBF* kreira_ = nullptr;
  TSQLPrijavaF* prijava_ = nullptr;
  std::vector<std::string> databases_;
};

TEST_F(OsnovniCompanyRunTest, TheCompanyGoesToTheServerOfTheDestinationSide) {
  TOsnovniF& w = *window_;
  const std::string database = "w" + std::to_string(getpid()) + "_run";
  OneCompany(database, 3);
  w.cbLevoPodjetja->click();
  w.cbDesnoPodjetja->click();
  w.eLevoPodjetja->setText(QString::fromStdString(dir_ / "Podjetje.db"));
  w.eDesnoPodjetja->setText(QString::fromStdString(dir_ / "sqlPodjetje.db"));
  w.eDesnoSQLServer->setText(QString::fromStdString(FixtureValue("SELVANE_PG_HOST")));

  // The grid shows the destination company table, still closed.
  w.dsPodjetja->SetDataSet(w.tDesnoPodjetja);
  ASSERT_EQ(w.dsPodjetja->rowCount(), 0);

  // The built-in login is refused; the operator logs in with the creation dialog's user.
  ui_.answers = {TModalResult::mrYes, TModalResult::mrOK};
  test::WhenModal([this](QWidget* modal) {
    EXPECT_EQ(modal, prijava_);
    prijava_->bPrijava->click();
  });
  w.bPrenos->click();

  EXPECT_EQ(Select(database, "SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"3"});
  // The grid shows what the run wrote.
  ASSERT_EQ(w.dsPodjetja->rowCount(), 1);
  EXPECT_EQ(w.dsPodjetja->data(w.dsPodjetja->index(0, 2)).toString().toStdString(), database);
  TTable companies;
  ASSERT_TRUE(OpenCompanyTable(companies, dir_ / "sqlPodjetje.db", dkSqlServer));
  EXPECT_EQ(companies.FieldByName("Podjetje").AsString(), "Edina d.o.o.");
  EXPECT_EQ(companies.FieldByName("ServerName").AsString(), FixtureValue("SELVANE_PG_HOST"));
  EXPECT_EQ(companies.FieldByName("DatabaseName").AsString(), database);
  EXPECT_TRUE(w.CompanyRun);
  EXPECT_FALSE(w.CompanyHeaderLogged);
  // The page "Napake" marks the run's start, names the dialect the server was written in, and
  // nothing went wrong.
  const QStringList log = w.mError->toPlainText().split('\n');
  ASSERT_EQ(log.size(), 2) << w.mError->toPlainText().toStdString();
  EXPECT_TRUE(log[0].startsWith("===== ") &&
              log[0].contains("Prenos: Vsa podjetja: Paradox -> SQL Server"))
      << log[0].toStdString();
  EXPECT_EQ(log[1], "Ciljna baza: PostgreSQL");
  EXPECT_TRUE(w.ErrorLog.Lines().empty());
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_TRUE(
      ui_.messages[0].text.ends_with("Ali želite poskusiti z drugim uporabnikom in geslom?"))
      << ui_.messages[0].text;
  EXPECT_EQ(ui_.messages[1].text, "Prenos končan!");
  EXPECT_TRUE(w.wwDBGrid1->isEnabled());
  EXPECT_TRUE(ui_.failures.empty());
}

TEST_F(OsnovniCompanyRunTest, OtherKindsAndMissingCompanyTablesAreRefusedWithoutAFinalMessage) {
  TOsnovniF& w = *window_;
  w.cbLevoPodjetja->click();
  w.cbDesnoPodjetja->click();
  // Both company tables missing.
  ui_.answers = {TModalResult::mrOK};
  w.bPrenos->click();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kCompanyTablesNotOpen);
  EXPECT_EQ(ui_.messages[0].type, TMsgDlgType::mtWarning);
  EXPECT_TRUE(w.wwDBGrid1->isEnabled());

  // A Paradox destination: no company table says where a company goes.
  w.rgDesnoTipBP->SetItemIndex(dkParadox);
  ui_.messages.clear();
  ui_.answers = {TModalResult::mrOK};
  w.bPrenos->click();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kCompanyKindsRefused);
  // Only the two runs' start marks: nothing was tried.
  for (const QString& line : w.mError->toPlainText().split('\n'))
    EXPECT_TRUE(line.startsWith("===== ")) << line.toStdString();
  EXPECT_TRUE(ui_.failures.empty()) << testing::PrintToString(ui_.failures);
}

}  // namespace
}  // namespace selvane
