#pragma once

// A window on two Paradox folders, "Izvor" (ARTIKLI 1,200 records, KUPCI 60, MALO 3) and
// "Cilj" (empty), both chosen as the operator would: the source's tables are listed and
// ticked. ARTIKLI is long enough that a run pumps the window's events many times inside it
// (every 50 records), which is where a test acts "during the run".

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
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

namespace selvane::test {

inline void MakeParadoxTable(const std::string& dir, const std::string& name, int records,
                             int first = 1) {
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  if (first == 1) {
    table.FieldDefs().Add("ID", ftInteger);
    table.CreateTable();
  }
  table.Open();
  for (int i = first; i < first + records; ++i) {
    table.Append();
    table.FieldByName("ID").SetAsInteger(i);
    table.Post();
  }
  table.Close();
}

inline int RecordsIn(const std::string& dir, const std::string& name) {
  TTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.Open();
  const int count = table.RecordCount();
  table.Close();
  return count;
}

// A grid row as the operator reads it: name, Zapisov, Prepisanih, and whether it is red.
struct GridRow {
  std::string name;
  std::string count;
  std::string copied;
  bool red;
  bool operator==(const GridRow&) const = default;
};

inline void PrintTo(const GridRow& r, std::ostream* os) {
  *os << "{" << r.name << ", " << r.count << ", " << r.copied << ", " << r.red << "}";
}

inline std::vector<GridRow> Grid(TStatusGridModel& model) {
  model.Reload();
  std::vector<GridRow> rows;
  auto text = [&](int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString().toStdString();
  };
  for (int r = 0; r < model.rowCount(); ++r)
    rows.push_back({text(r, 2), text(r, 3), text(r, 4),
                    model.CalcCellColors(r, 3) || model.CalcCellColors(r, 4)});
  return rows;
}

class RunFixture : public testing::Test {
 protected:
  using Message = ScriptedUi::Message;

  RunFixture() {
    EnsureApplication();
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
    // What start-up found about this machine's other data sources is not these tests' concern.
    w.ClearLog();
  }

  // The operator picks `name` from `list`.
  static void Choose(QComboBox* list, const char* name) {
    const int index = list->findText(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    list->setCurrentIndex(index);
    emit list->activated(index);
  }

  // Runs `act` at the run's first look at the window's events, inside the first table.
  static void DuringTheRun(QObject* context, std::function<void()> act) {
    QTimer::singleShot(0, context, std::move(act));
  }

  // One press of "&Prenos"; the box it ends with (answered OK), after any answers given.
  Message Press(std::deque<TModalResult> answersBefore = {}) {
    ui_.messages.clear();
    ui_.answers = std::move(answersBefore);
    ui_.answers.push_back(TModalResult::mrOK);
    window_->bPrenos->click();
    EXPECT_TRUE(ui_.failures.empty()) << testing::PrintToString(ui_.failures);
    EXPECT_FALSE(ui_.messages.empty());
    return ui_.messages.empty() ? Message{} : ui_.messages.back();
  }

  // The lines of the page "Napake" without the lines that mark where each run starts.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const QString& line : window_->mError->toPlainText().split('\n', Qt::SkipEmptyParts))
      if (!line.startsWith(QStringLiteral("===== "))) lines.push_back(line.toStdString());
    return lines;
  }

  testsupport::ScratchDir dir_{"window-run"};
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  std::string source_ = dir_ / "izvor";
  std::string dest_ = dir_ / "cilj";
  ScriptedUi ui_;
  std::unique_ptr<testsupport::ScopedAliases> aliases_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

}  // namespace selvane::test
