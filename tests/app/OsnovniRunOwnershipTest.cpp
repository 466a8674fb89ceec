// A run owns the window from its start to its end: nothing the operator can reach changes its
// ends, tables or options meanwhile, "Prekini" and Escape stop it, closing the window asks, and
// nothing thrown inside it reaches the operator as a library's message.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QTableView>
#include <QTest>

#include "app/RunFixture.h"

namespace selvane {
namespace {

using test::Grid;
using test::RecordsIn;
using Row = test::GridRow;

class OsnovniRunOwnershipTest : public test::RunFixture {};

const std::vector<Row> kAllCopied = {
    {"ARTIKLI", "1.200", "1.200", false}, {"KUPCI", "60", "60", false}, {"MALO", "3", "3", false}};

// What the operator did in the reported sessions, each tried in the middle of the first table:
// another source chosen, another kind, the direction, the ticks, and "&Prenos" again. None of
// them may change the run, and the run ends with its own box and every record.
TEST_F(OsnovniRunOwnershipTest, NothingTheOperatorReachesChangesARunningCopy) {
  TOsnovniF& w = *window_;
  w.cbDropExistTable->setChecked(true);
  struct Control {
    const char* name;
    QWidget* widget;
  };
  const std::vector<Control> locked = {{"&Prenos", w.bPrenos},
                                       {"direction", w.bPrenosSmer},
                                       {"left list", w.cbLevoImeBP},
                                       {"right list", w.cbDesnoImeBP},
                                       {"left kind", w.rgLevoTipBP},
                                       {"right kind", w.rgDesnoTipBP},
                                       {"companies", w.cbLevoPodjetja},
                                       {"Append", w.fAppendVObstojece},
                                       {"Drop", w.cbDropExistTable},
                                       {"Izb.Vse", w.bSelectAll},
                                       {"Odk.Vse", w.bDeSelectAll},
                                       {"grid", w.wwDBGrid1},
                                       {"Kreira SQL DB", w.bKreiraSQLDB},
                                       {"Kreira DS", w.bCreateDS},
                                       {"Briše DS", w.bRemoveDS},
                                       {"Preveri", w.cbPreveriPrenos},
                                       {"Ključi in indeksi", w.cbKljuciIndeksi},
                                       {"Samodejni prikaz tabel", w.cbPrikazTabelSam}};
  std::vector<std::string> enabledDuring;
  bool abortEnabledDuring = false;
  DuringTheRun(&w, [&] {
    for (const Control& c : locked)
      if (c.widget->isEnabled()) enabledDuring.push_back(c.name);
    abortEnabledDuring = w.bPrekini->isEnabled();
    // As a hand that got there anyway would: the handlers themselves.
    emit w.cbLevoImeBP->activated(w.cbLevoImeBP->findText(QStringLiteral("Cilj")));
    w.rgLevoTipBPClick();
    w.bPrenosSmerClick();
    w.bSelectAllClick(w.bDeSelectAll);
    w.bPrenosClick();
  });
  const auto box = Press();
  EXPECT_EQ(enabledDuring, std::vector<std::string>{});
  EXPECT_TRUE(abortEnabledDuring);
  ASSERT_EQ(ui_.messages.size(), 1u) << testing::PrintToString(ui_.messages.front().text);
  EXPECT_EQ(box.text, "Prenos končan!");
  EXPECT_EQ(Grid(w.StatusGrid()), kAllCopied);
  EXPECT_EQ(RecordsIn(dest_, "ARTIKLI"), 1200);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  EXPECT_TRUE(w.LeftToRight);
  EXPECT_EQ(w.cbLevoImeBP->currentText(), "Izvor");

  // The window is the operator's again, and the next run works as the first.
  for (const Control& c : locked) {
    EXPECT_TRUE(c.widget->isEnabled()) << c.name;
  }
  EXPECT_FALSE(w.bPrekini->isEnabled());
  EXPECT_EQ(Press().text, "Prenos končan!");
  EXPECT_EQ(Grid(w.StatusGrid()), kAllCopied);
}

// "Prekini" and Escape (wherever the focus is in the window) stop the run in its first table;
// what arrived is committed and counted.
TEST_F(OsnovniRunOwnershipTest, PrekiniAndEscapeStopTheRun) {
  TOsnovniF& w = *window_;
  const std::vector<std::pair<const char*, std::function<void()>>> stops = {
      {"Prekini", [&] { w.bPrekini->click(); }},
      {"Escape on the grid", [&] { QTest::keyClick(w.wwDBGrid1, Qt::Key_Escape); }},
      {"Escape on the window", [&] { QTest::keyClick(&w, Qt::Key_Escape); }},
  };
  for (const auto& [what, stop] : stops) {
    SCOPED_TRACE(what);
    w.cbDropExistTable->setChecked(true);
    DuringTheRun(&w, stop);
    const auto box = Press();
    const int arrived = RecordsIn(dest_, "ARTIKLI");
    EXPECT_GT(arrived, 0);
    EXPECT_LT(arrived, 1200);
    EXPECT_EQ(box.text, "Prenos prekinjen\r\n\r\nPrepisanih tabel: 0 od 3, zapisov: " +
                            std::to_string(arrived) + ".");
  }
  // Escape with no run going on stops nothing and asks nothing.
  QTest::keyClick(w.wwDBGrid1, Qt::Key_Escape);
  EXPECT_EQ(Press().text, "Prenos končan!");
}

// Closing the window during a run asks; "Da" stops the run at its next look at the window,
// commits what arrived, and closes without the run's box; "Ne" lets the run finish.
TEST_F(OsnovniRunOwnershipTest, ClosingDuringARunAsksAndYesStopsCommitsAndCloses) {
  TOsnovniF& w = *window_;
  w.cbDropExistTable->setChecked(true);
  w.show();
  QCoreApplication::processEvents();

  DuringTheRun(&w, [&] { w.close(); });
  ui_.messages.clear();
  ui_.answers = {TModalResult::mrNo, TModalResult::mrOK};
  w.bPrenos->click();
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[0].type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(ui_.messages[1].text, "Prenos končan!");
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(RecordsIn(dest_, "ARTIKLI"), 1200);

  DuringTheRun(&w, [&] { w.close(); });
  ui_.messages.clear();
  ui_.answers = {TModalResult::mrYes};
  w.bPrenos->click();
  ASSERT_EQ(ui_.messages.size(), 1u) << ui_.messages.back().text;
  EXPECT_EQ(ui_.messages[0].type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(ui_.messages[0].buttons, TMsgDlgButtons::mbYesNo);
  EXPECT_FALSE(w.isVisible());
  const int arrived = RecordsIn(dest_, "ARTIKLI");
  EXPECT_GT(arrived, 0);
  EXPECT_LT(arrived, 1200);
  EXPECT_EQ(Grid(w.StatusGrid()).front(), (Row{"ARTIKLI", "1.200", std::to_string(arrived), true}));
  EXPECT_TRUE(ui_.failures.empty()) << testing::PrintToString(ui_.failures);
}

// A failure no step of the run catches (here: the status table closed under the run, as the
// reported source change did) is one error-log line and a sentence in the box, never the
// library's own message; the next choice and run work again.
TEST_F(OsnovniRunOwnershipTest, AFailureInsideARunIsALogLineAndASentence) {
  TOsnovniF& w = *window_;
  w.cbDropExistTable->setChecked(true);
  DuringTheRun(&w, [&] { w.tTabele->Close(); });
  const auto box = Press();
  EXPECT_TRUE(box.text.starts_with("Prenos se je ustavil zaradi nepričakovane napake."))
      << box.text;
  EXPECT_TRUE(box.text.ends_with("Podrobnosti so na strani \"Napake\".")) << box.text;
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 1u) << testing::PrintToString(log);
  EXPECT_TRUE(
      log[0].starts_with(" <-Tabela-> ARTIKLI <-Napaka-> prenos se je ustavil zaradi "
                         "napake: '"))
      << log[0];

  Choose(w.cbLevoImeBP, "Izvor");
  EXPECT_EQ(Press().text, "Prenos končan!");
  EXPECT_EQ(Grid(w.StatusGrid()), kAllCopied);
}

}  // namespace
}  // namespace selvane
