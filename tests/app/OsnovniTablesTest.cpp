/*
 * Checks the "Tabele" grid of the main window against three Paradox tables made in a scratch
 * folder. Choosing the source alias fills the grid with every table ticked and its record count; a
 * choice on the destination side leaves the grid alone until the direction turns; the tick buttons
 * and a direct edit change the ticks; and the navigator moves the current row. The fixture builds
 * the tables and aliases before it creates the window, and Grid reads rows back through the status
 * grid model.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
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

// Creates a table with one integer field ID holding 1 to records; with records 0 the table exists
// but is empty.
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

// One row of the grid as shown: the columns Zap, Prenos, Tabela, Zapisov, Prepisanih.
struct GridRow {
  std::string no;
  bool ticked;
  std::string name;
  std::string count;
  std::string transfered;
  // True when the cell's background is red.
  bool countRed;
  bool transferedRed;
  bool operator==(const GridRow&) const = default;
};

void PrintTo(const GridRow& r, std::ostream* os) {
  *os << "{" << r.no << ", " << r.ticked << ", " << r.name << ", " << r.count << ", "
      << r.transfered << ", " << r.countRed << ", " << r.transferedRed << "}";
}

std::vector<GridRow> Grid(const TStatusGridModel& model) {
  std::vector<GridRow> rows;
  auto text = [&](int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString().toStdString();
  };
  auto red = [&](int row, int column) {
    const QVariant background = model.data(model.index(row, column), Qt::BackgroundRole);
    // A cell counts as red only when a background is set and equals Qt::red exactly.
    return background.isValid() && background.value<QColor>() == QColor(Qt::red);
  };
  for (int r = 0; r < model.rowCount(); ++r)
    rows.push_back({text(r, 0),
                    model.data(model.index(r, 1), Qt::CheckStateRole).toInt() == Qt::Checked,
                    text(r, 2), text(r, 3), text(r, 4), red(r, 3), red(r, 4)});
  return rows;
}

class OsnovniTablesTest : public testing::Test {
 protected:
  // The window is made last, after the tables, the aliases and the UI seams, so it starts up
  // seeing them all.
  OsnovniTablesTest() {
    test::EnsureApplication();
    std::filesystem::create_directories(data_);
    MakeParadoxTable(data_, "ARTIKLI", 1234);
    MakeParadoxTable(data_, "Order Details", 0);
    MakeParadoxTable(data_, "Stanje-2024", 2);
    std::filesystem::create_directories(empty_);
    aliases_ = std::make_unique<testsupport::ScopedAliases>(
        dir_.Path(), "[Podatki]\nDRIVER=STANDARD\nPATH=" + data_ +
                         "\nDEFAULT DRIVER=PARADOX\n[Prazno]\nDRIVER=STANDARD\nPATH=" + empty_ +
                         "\nDEFAULT DRIVER=PARADOX\n");
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
    window_ = std::make_unique<TOsnovniF>();
  }

  // Chooses `name` in a side's list as the operator does.
  static void Choose(QComboBox* list, const char* name) {
    const int index = list->findText(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    list->setCurrentIndex(index);
    emit list->activated(index);
  }

  // The members depend on declaration order: dir_ first, then TMPDIR pointed at it, then data_ and
  // empty_ built from its path. Destruction runs in reverse, so the window goes before the seams,
  // the aliases and the folder.
  testsupport::ScratchDir dir_{"window-tables"};
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  std::string data_ = dir_ / "data";
  std::string empty_ = dir_ / "empty";
  test::ScriptedUi ui_;
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

TEST_F(OsnovniTablesTest, ChoosingTheSourceListsItsTablesTickedWithCountsAndNothingRed) {
  TOsnovniF& w = *window_;
  // With TMPDIR pointing at the scratch folder, the window's status table is created there as it
  // is constructed.
  ASSERT_TRUE(std::filesystem::exists(dir_.Path() / "SelvaneStatus.DB"));
  EXPECT_EQ(w.StatusGrid().rowCount(), 0);
  Choose(w.cbLevoImeBP, "Podatki");
  EXPECT_TRUE(ui_.failures.empty()) << testing::PrintToString(ui_.failures);
  EXPECT_TRUE(ui_.messages.empty());
  // The engine's name order; every name listed, the blank one too.
  const std::vector<GridRow> listed = Grid(w.StatusGrid());
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "ARTIKLI");
  // Thousands grouped as a Slovenian reader writes them, whatever the desktop's locale.
  EXPECT_EQ(listed[0].count, "1.234");
  EXPECT_TRUE(listed[0].ticked);
  // No run has copied anything yet: there is nothing short to colour.
  EXPECT_FALSE(listed[0].countRed);
  EXPECT_FALSE(listed[0].transferedRed);
  // The row number is compared with itself here; the numbers are checked below as a set, sorted to
  // "1", "2", "3".
  EXPECT_EQ(listed[1], (GridRow{listed[1].no, true, "Order Details", "0", "0", false, false}));
  EXPECT_EQ(listed[2], (GridRow{listed[2].no, true, "Stanje-2024", "2", "0", false, false}));
  std::vector<std::string> numbers;
  for (const GridRow& row : listed) numbers.push_back(row.no);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));
  // The listing showed "Tabele" and went back.
  EXPECT_EQ(w.PageControl1->currentWidget(), w.tsNastavitve);

  // The operator unticks a row in the grid: the table holds "F".
  auto& model = w.StatusGrid();
  // Row 2 is Stanje-2024 in the engine's order; Reload rereads the model so the untick is seen
  // coming back from the table.
  ASSERT_TRUE(model.setData(model.index(2, 1), Qt::Unchecked, Qt::CheckStateRole));
  model.Reload();
  EXPECT_EQ(Grid(model)[2], (GridRow{listed[2].no, false, "Stanje-2024", "2", "0", false, false}));

  w.bDeSelectAll->click();
  for (const GridRow& row : Grid(model)) {
    EXPECT_FALSE(row.ticked) << row.name;
    EXPECT_FALSE(row.countRed) << row.name;
  }
  w.bSelectAll->click();
  const std::vector<GridRow> again = Grid(model);
  // Select-all restores every row exactly as first listed, counts and numbers included.
  EXPECT_EQ(again, listed);
}

TEST_F(OsnovniTablesTest, ChoosingOnTheDestinationSideLeavesTheStatusTableAlone) {
  TOsnovniF& w = *window_;
  Choose(w.cbLevoImeBP, "Podatki");
  const std::vector<GridRow> listed = Grid(w.StatusGrid());
  ASSERT_EQ(listed.size(), 3u);
  // Make the right side Paradox and choose the empty database there.
  w.rgDesnoTipBP->Item(dkParadox)->click();
  Choose(w.cbDesnoImeBP, "Prazno");
  // Lets queued work run before checking that the destination choice changed nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(Grid(w.StatusGrid()), listed);
  // Turning the direction makes it the source: its (no) tables replace the list.
  w.bPrenosSmer->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Grid(w.StatusGrid()).empty());
  EXPECT_EQ(w.PageControl1->currentWidget(), w.tsNastavitve);
  EXPECT_TRUE(ui_.failures.empty()) << testing::PrintToString(ui_.failures);
}

TEST_F(OsnovniTablesTest, TheNavigatorMovesThroughTheGrid) {
  TOsnovniF& w = *window_;
  Choose(w.cbLevoImeBP, "Podatki");
  struct Step {
    int button;
    int row;
  };
  // first, next, forward 10 (stops at the last), prior, back 10 (stops at the first), last.
  const Step steps[] = {{0, 0}, {3, 1}, {4, 2}, {2, 1}, {1, 0}, {5, 2}};
  for (const Step& s : steps) {
    QToolButton* button = w.DBNavigator1->Button(s.button);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(w.wwDBGrid1->currentIndex().row(), s.row) << button->toolTip().toStdString();
  }
}

}  // namespace
}  // namespace selvane
