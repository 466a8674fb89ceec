// The company table buttons of both sides and the grid of the page "Podjetja", driven through
// the seams.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/AppTestSupport.h"
#include "app/CompanyGridModel.h"
#include "app/Osnovni.h"
#include "desktop/Table.h"
#include "support/Aliases.h"
#include "support/Scratch.h"
#include "transfer/company/CompanyTable.h"

namespace selvane {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A company table of the kind's layout holding the given rows.
void MakeCompanyTable(const std::string& path, TDatabaseKind kind,
                      const std::vector<std::vector<std::string>>& rows) {
  TTable table;
  ASSERT_TRUE(CreateCompanyTable(table, path, kind));
  for (const auto& row : rows) {
    std::vector<Variant> values;
    for (const std::string& v : row) values.push_back(Variant::FromString(v));
    table.AppendRecord(values);
  }
}

class OsnovniCompaniesTest : public testing::Test {
 protected:
  OsnovniCompaniesTest() {
    test::EnsureApplication();
    std::filesystem::create_directories(home_);
    aliases_ = std::make_unique<testsupport::ScopedAliases>(
        dir_.Path(),
        "[Podatki]\nDRIVER=STANDARD\nPATH=" + (dir_ / "") + "\nDEFAULT DRIVER=PARADOX\n");
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
    window_ = std::make_unique<TOsnovniF>();
    // Company mode on both sides enables both sides' company buttons.
    window_->cbLevoPodjetja->click();
    window_->cbDesnoPodjetja->click();
  }

  // The next open or save dialog answers `path` (nothing: cancelled) and keeps its request.
  void ScriptOpen(std::optional<std::string> path) {
    Ui().openFileDialog = [this, path](const FileDialogRequest& r) {
      requests_.push_back(r);
      return path;
    };
  }
  void ScriptSave(std::optional<std::string> path) {
    Ui().saveFileDialog = [this, path](const FileDialogRequest& r) {
      requests_.push_back(r);
      return path;
    };
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : ui_.messages) out.push_back(m.text);
    return out;
  }
  std::string Cell(int row, int column) const {
    const auto* model = window_->dsPodjetja;
    return model->data(model->index(row, column)).toString().toStdString();
  }

  testsupport::ScratchDir dir_{"window-companies"};
  // The status table of this window, apart from those of tests running beside it.
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  std::string home_ = dir_ / "home";
  testsupport::ScopedEnv homeEnv_{"HOME", home_};
  testsupport::ScopedEnv copyEnv_{"SELVANE_COMPANY_COPY", dir_ / "copy/Podjetje.db"};
  test::ScriptedUi ui_;
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
  std::vector<FileDialogRequest> requests_;
};

TEST_F(OsnovniCompaniesTest, OpenChecksTheLayoutOfTheSidesKindAndShowsTheTable) {
  TOsnovniF& w = *window_;
  const std::string desktop = dir_ / "Podjetje.db";
  const std::string sql = dir_ / "sqlPodjetje.db";
  MakeCompanyTable(desktop, dkParadox, {{"Firma A", "PATH=/srv/a"}, {"Firma B", "PATH=/srv/b"}});
  MakeCompanyTable(sql, dkSqlServer, {{"Firma A", "srv", "A"}});

  // A desktop-layout table on the SQL Server side is refused, and stays open.
  w.eDesnoPodjetja->setText("prej.db");
  ScriptOpen(desktop);
  ui_.answers = {TModalResult::mrOK};
  w.sbDesnoPodjetja->click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Tabela podjetij nima pravega formata!"}));
  EXPECT_EQ(ui_.messages[0].type, TMsgDlgType::mtWarning);
  EXPECT_EQ(w.eDesnoPodjetja->text(), "prej.db");
  EXPECT_TRUE(w.tDesnoPodjetja->Active());
  EXPECT_FALSE(w.tDesnoPodjetja->ControlsDisabled());
  EXPECT_EQ(w.CurrentCompanyTable, w.tDesnoPodjetja);
  EXPECT_EQ(w.CurrentCompanyEdit, w.eDesnoPodjetja);
  EXPECT_EQ(w.CurrentKind, dkSqlServer);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].title, "Odpiranje tabele podjetij");
  EXPECT_EQ(requests_[0].initialDir, home_);
  EXPECT_EQ(requests_[0].fileName, "sqlPodjetje.db");
  EXPECT_EQ(requests_[0].filter, "sqlPodjetje (*.db)|*.db");
  EXPECT_EQ(requests_[0].defaultExt, "*.db");

  // The right layout goes into the edit and the grid.
  ScriptOpen(sql);
  w.sbDesnoPodjetja->click();
  EXPECT_EQ(w.eDesnoPodjetja->text().toStdString(), sql);
  EXPECT_EQ(w.dsPodjetja->DataSet(), w.tDesnoPodjetja);
  ASSERT_EQ(w.dsPodjetja->rowCount(), 1);
  EXPECT_EQ(Cell(0, 2), "A");
  EXPECT_GT(w.wwDBGrid2->columnWidth(2), w.wwDBGrid2->columnWidth(0));

  // The left side (Paradox) asks for its own file and layout.
  ScriptOpen(desktop);
  w.sbLevoPodjetja->click();
  EXPECT_EQ(requests_.back().fileName, "Podjetje.db");
  EXPECT_EQ(requests_.back().filter, "Podjetje (*.db)|*.db");
  EXPECT_EQ(w.eLevoPodjetja->text().toStdString(), desktop);
  EXPECT_EQ(w.CurrentKind, dkParadox);
  ASSERT_EQ(w.dsPodjetja->rowCount(), 2);
  EXPECT_EQ(Cell(1, 0), "Firma B");
  EXPECT_EQ(Cell(1, 1), "PATH=/srv/b");
  // Podjetje 20 characters, Database 60.
  EXPECT_NEAR(w.wwDBGrid2->columnWidth(1), 3 * w.wwDBGrid2->columnWidth(0), 3);

  // Without "Samodejni prikaz podjetij" the table is only checked, then closed.
  w.cbPrikazPodjetijSam->setChecked(false);
  w.eLevoPodjetja->clear();
  w.sbLevoPodjetja->click();
  EXPECT_EQ(w.eLevoPodjetja->text().toStdString(), desktop);
  EXPECT_FALSE(w.tLevoPodjetja->Active());

  // A cancelled dialog changes nothing.
  ScriptOpen(std::nullopt);
  w.sbLevoPodjetja->click();
  EXPECT_EQ(w.eLevoPodjetja->text().toStdString(), desktop);
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_TRUE(ui_.failures.empty());
}

TEST_F(OsnovniCompaniesTest, CreateAsksBeforeReplacingAndEmptiesTheEditWhenItFails) {
  TOsnovniF& w = *window_;
  const std::string existing = dir_ / "sqlPodjetje.db";
  MakeCompanyTable(existing, dkSqlServer, {{"Firma A", "srv", "A"}});
  const std::string before = ReadFile(existing);

  // No: the chosen name goes into the edit, the file is not read or changed.
  ScriptSave(existing);
  ui_.answers = {TModalResult::mrNo};
  w.sbDesnoPodjetjaCreate->click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Tabela že obstaja. Ali jo prepišem?"}));
  EXPECT_EQ(ui_.messages[0].buttons, TMsgDlgButtons::mbYesNo);
  EXPECT_EQ(w.eDesnoPodjetja->text().toStdString(), existing);
  EXPECT_EQ(ReadFile(existing), before);
  EXPECT_FALSE(w.tDesnoPodjetja->Active());
  EXPECT_EQ(requests_.back().initialDir, home_);
  EXPECT_EQ(requests_.back().fileName, "sqlPodjetje.db");

  // Yes: a new, empty table of the side's layout, shown.
  ui_.answers = {TModalResult::mrYes};
  w.sbDesnoPodjetjaCreate->click();
  EXPECT_TRUE(w.tDesnoPodjetja->Active());
  EXPECT_TRUE(w.tDesnoPodjetja->IsEmpty());
  EXPECT_TRUE(HasCompanyLayout(*w.tDesnoPodjetja, dkSqlServer));
  EXPECT_EQ(w.dsPodjetja->columnCount(), 3);

  // A place where no table can be written.
  w.eLevoPodjetja->setText("prej.db");
  ScriptSave(dir_ / "no/such/folder/Podjetje.db");
  ui_.messages.clear();
  ui_.answers = {TModalResult::mrOK};
  w.sbLevoPodjetjaCreate->click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Kreiranje tabele ni bilo uspešno!"}));
  EXPECT_EQ(ui_.messages[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(w.eLevoPodjetja->text().isEmpty());
  EXPECT_TRUE(ui_.failures.empty());
}

TEST_F(OsnovniCompaniesTest, CopyChecksTheFileNameAndAsksBeforeReplacingTheCopy) {
  TOsnovniF& w = *window_;
  const std::string target = dir_ / "copy/Podjetje.db";
  EXPECT_EQ(w.sbDesnoPodjetjaPrepis->toolTip().toStdString(),
            "Prepis SQL tabele podjetij na " + target);

  const std::string desktop = dir_ / "Podjetje.db";
  MakeCompanyTable(desktop, dkParadox, {{"Firma A", "PATH=/srv/a"}});
  w.eDesnoPodjetja->setText(QString::fromStdString(desktop));
  ui_.answers = {TModalResult::mrOK};
  w.sbDesnoPodjetjaPrepis->click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Prepisati je možno samo tabelo podjetij za SQL (sqlPodjetje.db)!"}));
  EXPECT_FALSE(std::filesystem::exists(target));

  // The open table is closed first, so the copy holds its last row.
  const std::string sql = dir_ / "SQLPODJETJE.DB";
  MakeCompanyTable(sql, dkSqlServer, {{"Firma A", "srv", "A"}});
  ScriptOpen(sql);
  w.sbDesnoPodjetja->click();
  w.tDesnoPodjetja->AppendRecord(
      {Variant::FromString("Firma B"), Variant::FromString("srv"), Variant::FromString("B")});
  testsupport::WriteTextFile(target, "older copy");
  const std::string ask =
      "Tabela podjetij '" + target + "' že obstaja. Ali vseeno želiš nadaljevati s prepisom?";
  ui_.messages.clear();
  ui_.answers = {TModalResult::mrNo};
  w.sbDesnoPodjetjaPrepis->click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{ask}));
  EXPECT_EQ(ReadFile(target), "older copy");
  EXPECT_FALSE(w.tDesnoPodjetja->Active());

  ui_.messages.clear();
  ui_.answers = {TModalResult::mrYes, TModalResult::mrOK};
  w.sbDesnoPodjetjaPrepis->click();
  EXPECT_EQ(Texts(), (std::vector<std::string>{ask, "Prepis tabele podjetij uspešen."}));
  EXPECT_EQ(ui_.messages[1].type, TMsgDlgType::mtInformation);
  TTable copy;
  ASSERT_TRUE(OpenCompanyTable(copy, target, dkSqlServer));
  EXPECT_EQ(copy.RecordCount(), 2);
  EXPECT_TRUE(ui_.failures.empty());
}

}  // namespace
}  // namespace selvane
