// What the window shows after a run, through its own buttons: the grid's counts are this run's
// (never an earlier run's), short ones are red, and the box and the logs say what happened.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/Osnovni.h"
#include "app/StatusGrid.h"
#include "dataset/Field.h"
#include "desktop/Table.h"
#include "support/Aliases.h"
#include "support/Scratch.h"

namespace selvane {
namespace {

void MakeParadoxTable(const std::string& dir, const std::string& name, int records) {
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.FieldDefs().Add("ID", ftInteger);
  table.CreateTable();
  table.Open();
  for (int i = 1; i <= records; ++i) {
    table.Append();
    table.FieldByName("ID").SetAsInteger(i);
    table.Post();
  }
  table.Close();
}

int RecordsIn(const std::string& dir, const std::string& name) {
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.Open();
  const int count = table.RecordCount();
  table.Close();
  return count;
}

// A grid row as the operator reads it: name, Zapisov, Prepisanih, and whether it is red.
struct Row {
  std::string name;
  std::string count;
  std::string copied;
  bool red;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << r.name << ", " << r.count << ", " << r.copied << ", " << r.red << "}";
}

std::vector<Row> Grid(TStatusGridModel& model) {
  model.Reload();
  std::vector<Row> rows;
  auto text = [&](int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString().toStdString();
  };
  for (int r = 0; r < model.rowCount(); ++r)
    rows.push_back({text(r, 2), text(r, 3), text(r, 4), model.CalcCellColors(r, 4)});
  return rows;
}

using ScriptedUiMessage = test::ScriptedUi::Message;

class OsnovniRunTruthTest : public testing::Test {
 protected:
  OsnovniRunTruthTest() {
    test::EnsureApplication();
    std::filesystem::create_directories(source_);
    std::filesystem::create_directories(dest_);
    // More than 50 records in the first table, so that an abort meets it part-way.
    MakeParadoxTable(source_, "ARTIKLI", 1200);
    MakeParadoxTable(source_, "KUPCI", 60);
    MakeParadoxTable(source_, "MALO", 3);
    aliases_ = std::make_unique<testsupport::ScopedAliases>(
        dir_.Path(), "[Izvor]\nDRIVER=STANDARD\nPATH=" + source_ +
                         "\nDEFAULT DRIVER=PARADOX\n[Cilj]\nDRIVER=STANDARD\nPATH=" + dest_ +
                         "\nDEFAULT DRIVER=PARADOX\n");
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
    window_ = std::make_unique<TOsnovniF>();
    TOsnovniF& w = *window_;
    w.rgDesnoTipBP->Item(dkParadox)->click();
    Choose(w.cbDesnoImeBP, "Cilj");
    Choose(w.cbLevoImeBP, "Izvor");
    ui_.messages.clear();
  }

  static void Choose(QComboBox* list, const char* name) {
    const int index = list->findText(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    list->setCurrentIndex(index);
    emit list->activated(index);
  }

  // One press of "&Prenos"; the box it ends with.
  ScriptedUiMessage Press() {
    ui_.messages.clear();
    ui_.answers = {TModalResult::mrOK};
    window_->bPrenos->click();
    EXPECT_TRUE(ui_.failures.empty()) << testing::PrintToString(ui_.failures);
    EXPECT_FALSE(ui_.messages.empty());
    return ui_.messages.empty() ? ScriptedUiMessage{} : ui_.messages.back();
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const QString& line : window_->mError->toPlainText().split('\n', Qt::SkipEmptyParts))
      lines.push_back(line.toStdString());
    return lines;
  }

  testsupport::ScratchDir dir_{"window-run-truth"};
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  std::string source_ = dir_ / "izvor";
  std::string dest_ = dir_ / "cilj";
  test::ScriptedUi ui_;
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

TEST_F(OsnovniRunTruthTest, EachRunShowsItsOwnCountsAndSaysWhatHappened) {
  TOsnovniF& w = *window_;
  w.cbDropExistTable->setChecked(true);
  const auto first = Press();
  EXPECT_EQ(first.text, "Prenos končan!");
  EXPECT_EQ(first.type, TMsgDlgType::mtInformation);
  EXPECT_EQ(Grid(w.StatusGrid()), (std::vector<Row>{{"ARTIKLI", "1.200", "1.200", false},
                                                    {"KUPCI", "60", "60", false},
                                                    {"MALO", "3", "3", false}}));
  EXPECT_EQ(LogLines(), std::vector<std::string>{});

  // Again without dropping: every table exists, nothing is copied, and the grid does not keep
  // the first run's counts.
  w.cbDropExistTable->setChecked(false);
  const auto second = Press();
  EXPECT_EQ(second.type, TMsgDlgType::mtWarning);
  EXPECT_EQ(second.text,
            "Prenos končan, vendar ni prišlo vse.\r\n\r\nPrepisanih tabel: 0 od 3, zapisov: 0."
            "\r\nNeprenesenih tabel: 3.\r\nPodrobnosti so na strani \"Napake\".");
  EXPECT_EQ(Grid(w.StatusGrid()), (std::vector<Row>{{"ARTIKLI", "1.200", "0", true},
                                                    {"KUPCI", "60", "0", true},
                                                    {"MALO", "3", "0", true}}));
  EXPECT_EQ(RecordsIn(dest_, "ARTIKLI"), 1200);

  // Dropped, and stopped by the abort button at the run's first look at the window: the first
  // table holds what arrived before the stop, the others were not reached.
  w.cbDropExistTable->setChecked(true);
  const std::size_t logBefore = LogLines().size();
  QTimer::singleShot(0, w.bPrekini, [&w] { w.bPrekini->click(); });
  const auto aborted = Press();
  EXPECT_EQ(aborted.type, TMsgDlgType::mtWarning);
  const int arrived = RecordsIn(dest_, "ARTIKLI");
  EXPECT_GT(arrived, 0);
  EXPECT_LT(arrived, 1200);
  const std::string arrivedText = std::to_string(arrived);
  EXPECT_EQ(aborted.text,
            "Prenos prekinjen\r\n\r\nPrepisanih tabel: 0 od 3, zapisov: " + arrivedText + ".");
  EXPECT_EQ(Grid(w.StatusGrid()), (std::vector<Row>{{"ARTIKLI", "1.200", arrivedText, true},
                                                    {"KUPCI", "60", "0", true},
                                                    {"MALO", "3", "0", true}}));
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), logBefore + 1) << testing::PrintToString(log);
  EXPECT_EQ(log.back(),
            " <-Tabela-> ARTIKLI <-Napaka-> Prenos prekinjen: prepisanih tabel 0 od "
            "3, zapisov " +
                arrivedText);
  // The page "Status" keeps each run's outcome.
  const std::string status = w.mStatus->toPlainText().toStdString();
  EXPECT_NE(status.find("Prenos končan!"), std::string::npos) << status;
  EXPECT_NE(status.find("Prenos prekinjen"), std::string::npos) << status;
}

}  // namespace
}  // namespace selvane
