// Start-up options of the window: choosing each side's database as the operator would.

#include <gtest/gtest.h>

#include <QComboBox>
#include <memory>

#include "app/AppTestSupport.h"
#include "app/Osnovni.h"
#include "app/StartOptions.h"
#include "desktop/Table.h"
#include "support/Aliases.h"
#include "support/Scratch.h"

namespace selvane {
namespace {

TEST(StartOptionsTest, ReadsBothFormsAndLeavesOtherArgumentsAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string left;
    std::string right;
  } cases[] = {
      {{}, "", ""},
      {{"--left-alias", "SAMPLES", "--right-data-source", "Vzorci SQL"}, "SAMPLES", "Vzorci SQL"},
      {{"--right-data-source=DS", "--left-alias=A=B"}, "A=B", "DS"},
      {{"-style", "fusion", "--left-aliasX", "--left-alias", "X"}, "X", ""},
  };
  for (const Case& c : cases) {
    const TStartOptions options = ParseStartOptions(c.args);
    EXPECT_EQ(options.leftAlias, c.left) << testing::PrintToString(c.args);
    EXPECT_EQ(options.rightDataSource, c.right) << testing::PrintToString(c.args);
  }
}

TEST(StartOptionsTest, HelpAndVersionAreNoticedAmongOtherArguments) {
  struct Case {
    std::vector<std::string> args;
    bool help;
    bool version;
  } cases[] = {
      {{}, false, false},
      {{"--help"}, true, false},
      {{"-platform", "offscreen", "-h"}, true, false},
      {{"--left-alias", "X", "--version"}, false, true},
      // A name is a name, even one that looks like an option.
      {{"--left-alias", "--help"}, false, false},
      {{"--helpful", "--version=1"}, false, false},
  };
  for (const Case& c : cases) {
    const TStartOptions options = ParseStartOptions(c.args);
    EXPECT_EQ(options.help, c.help) << testing::PrintToString(c.args);
    EXPECT_EQ(options.version, c.version) << testing::PrintToString(c.args);
  }
}

TEST(StartOptionsTest, AnOptionWithoutANameIsRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--left-alias"}, {"--right-data-source="}, {"--left-alias="}}) {
    EXPECT_THROW(ParseStartOptions(args), std::invalid_argument) << testing::PrintToString(args);
  }
}

class PresetSidesTest : public testing::Test {
 protected:
  PresetSidesTest() { test::EnsureApplication(); }

  void Start() {
    std::filesystem::create_directories(dir_.Path() / "data");
    TTable table;
    table.SetDatabaseName(dir_ / "data");
    table.SetTableName("Artikli");
    table.FieldDefs().Add("Sifra", ftInteger);
    table.CreateTable();
    aliases_ = std::make_unique<testsupport::ScopedAliases>(
        dir_.Path(), "[Drugi]\nDRIVER=STANDARD\nPATH=" + (dir_ / "data") +
                         "\nDEFAULT DRIVER=PARADOX\n[Vzorci]\nDRIVER=STANDARD\nPATH=" +
                         (dir_ / "data") + "\nDEFAULT DRIVER=PARADOX\n");
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
    window_ = std::make_unique<TOsnovniF>();
  }

  testsupport::ScratchDir dir_{"window-preset"};
  test::ScriptedUi ui_;
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

TEST_F(PresetSidesTest, WithoutOptionsNothingIsChosen) {
  Start();
  EXPECT_TRUE(window_->PresetSides({}).empty());
  EXPECT_EQ(window_->cbLevoImeBP->currentIndex(), -1);
  EXPECT_EQ(window_->cbDesnoImeBP->currentIndex(), -1);
}

TEST_F(PresetSidesTest, PicksTheLeftAliasAsTheSourceAndReportsWhatIsNotOffered) {
  Start();
  const auto problems = window_->PresetSides({"vzorci", "NoSuchSource"});
  EXPECT_EQ(window_->cbLevoImeBP->currentText(), QStringLiteral("Vzorci"));
  // Picked as the operator would: the left side is now the bound source, its tables listed.
  EXPECT_EQ(window_->CurrentNameList, window_->cbLevoImeBP);
  ASSERT_EQ(window_->tTabele->RecordCount(), 1);
  window_->tTabele->First();
  EXPECT_EQ(window_->tTabele->FieldByName("TableName").AsString(), "Artikli");
  EXPECT_EQ(window_->cbDesnoImeBP->currentIndex(), -1);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0],
            "--right-data-source NoSuchSource: the right side's list does not offer it");
  EXPECT_TRUE(ui_.failures.empty());
}

}  // namespace
}  // namespace selvane

namespace selvane {
namespace {

TEST_F(PresetSidesTest, PicksTheRightDataSourceAsTheDestination) {
  Start();
  ASSERT_GE(window_->cbDesnoImeBP->findText(QStringLiteral("selvane_mssql")), 0)
      << "the fixture's SQL Server data source is not offered";
  EXPECT_TRUE(window_->PresetSides({"", "SELVANE_MSSQL"}).empty());
  EXPECT_EQ(window_->cbDesnoImeBP->currentText(), QStringLiteral("selvane_mssql"));
  // Choosing the destination lists nothing: the status table follows the source only.
  EXPECT_EQ(window_->cbLevoImeBP->currentIndex(), -1);
  EXPECT_TRUE(ui_.failures.empty());
}

}  // namespace
}  // namespace selvane
