// "&Prenos" with both sides on one Paradox folder (two aliases to one path) and "Drop
// obstoječih tabel" ticked: the window says in one box that source and destination are one
// database, writes the line to "Napake", and the source keeps every record.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/Osnovni.h"
#include "desktop/Table.h"
#include "support/Aliases.h"
#include "support/Scratch.h"
#include "transfer/common/RunOutcome.h"

namespace selvane {
namespace {

int RecordsIn(const std::string& dir, const std::string& name) {
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.Open();
  const int count = table.RecordCount();
  table.Close();
  return count;
}

void Choose(QComboBox* list, const char* name) {
  const int index = list->findText(QString::fromUtf8(name));
  ASSERT_GE(index, 0) << name;
  list->setCurrentIndex(index);
  emit list->activated(index);
}

TEST(OsnovniSameDatabaseTest, OneFolderByTwoAliasesIsRefusedInOneBoxAndOneLine) {
  test::EnsureApplication();
  testsupport::ScratchDir dir{"window-same-database"};
  testsupport::ScopedEnv tmp{"TMPDIR", dir.Path().string()};
  const std::string folder = dir / "izvor";
  std::filesystem::create_directories(folder);
  TTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("ARTIKLI");
  table.FieldDefs().Add("ID", ftInteger);
  table.CreateTable();
  table.Open();
  for (int i = 1; i <= 7; ++i) {
    table.Append();
    table.FieldByName("ID").SetAsInteger(i);
    table.Post();
  }
  table.Close();
  testsupport::ScopedAliases aliases(
      dir.Path(), "[Izvor]\nDRIVER=STANDARD\nPATH=" + folder +
                      "\nDEFAULT DRIVER=PARADOX\n[Isti]\nDRIVER=STANDARD\nPATH=" + folder +
                      "\nDEFAULT DRIVER=PARADOX\n");
  test::ScriptedUi ui;
  ScopedUiSeams seams(ui.Seams());
  TOsnovniF w;
  w.rgDesnoTipBP->Item(dkParadox)->click();
  Choose(w.cbDesnoImeBP, "Isti");
  Choose(w.cbLevoImeBP, "Izvor");
  w.cbDropExistTable->setChecked(true);
  ui.messages.clear();
  ui.answers = {TModalResult::mrOK};

  w.bPrenos->click();

  EXPECT_TRUE(ui.failures.empty()) << testing::PrintToString(ui.failures);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages.front().text, kSameDatabaseMessage);
  EXPECT_EQ(ui.messages.front().type, TMsgDlgType::mtError);
  // The run's own start line, then the refusal and nothing else.
  const QStringList log = w.mError->toPlainText().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(log.front().startsWith("===== ")) << log.front().toStdString();
  EXPECT_TRUE(log.back().contains(QString::fromUtf8("Izvor in cilj sta ista baza podatkov")))
      << log.back().toStdString();
  EXPECT_EQ(RecordsIn(folder, "ARTIKLI"), 7);
}

}  // namespace
}  // namespace selvane
