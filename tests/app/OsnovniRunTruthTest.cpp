// What the window shows after a run, through its own buttons: the grid's counts are this run's
// (never an earlier run's), short ones are red, and the box and the logs say what happened.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "app/RunFixture.h"

namespace selvane {
namespace {

using test::Grid;
using test::RecordsIn;
using Row = test::GridRow;

class OsnovniRunTruthTest : public test::RunFixture {};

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

namespace selvane {
namespace {

QString BarText(QProgressBar* bar) { return bar->text(); }

// Before any run nothing is red (there is nothing to compare the counts with yet), and "Zap"
// is the row's place in the grid whatever numbers the listing gave.
TEST_F(OsnovniRunTruthTest, RowsAreColouredOnlyAfterARunAndZapIsThePosition) {
  TOsnovniF& w = *window_;
  EXPECT_EQ(Grid(w.StatusGrid()), (std::vector<Row>{{"ARTIKLI", "1.200", "0", false},
                                                    {"KUPCI", "60", "0", false},
                                                    {"MALO", "3", "0", false}}));
  // The listing's own numbers, as an engine listing in another order writes them.
  const int listed[] = {7, 1, 2};
  int i = 0;
  for (w.tTabele->First(); !w.tTabele->Eof(); w.tTabele->Next()) {
    w.tTabele->Edit();
    w.tTabele->FieldByName("No").SetAsInteger(listed[i++]);
    w.tTabele->Post();
  }
  w.StatusGrid().Reload();
  std::vector<std::string> zap;
  for (int r = 0; r < w.StatusGrid().rowCount(); ++r)
    zap.push_back(
        w.StatusGrid().data(w.StatusGrid().index(r, 0), Qt::DisplayRole).toString().toStdString());
  EXPECT_EQ(zap, (std::vector<std::string>{"1", "2", "3"}));

  // A run that stops part-way colours what fell short; a new choice clears the colours.
  w.cbDropExistTable->setChecked(true);
  DuringTheRun(&w, [&] { w.bPrekini->click(); });
  Press();
  EXPECT_TRUE(Grid(w.StatusGrid())[0].red);
  Choose(w.cbLevoImeBP, "Izvor");
  for (const Row& row : Grid(w.StatusGrid())) EXPECT_FALSE(row.red) << row.name;
}

// The counts a run is judged against are read when it starts: a table that grew after the
// listing arrives whole and is not called short.
TEST_F(OsnovniRunTruthTest, SourceCountsAreReadAgainAtTheStartOfEachRun) {
  TOsnovniF& w = *window_;
  test::MakeParadoxTable(source_, "KUPCI", 10, 61);
  w.cbDropExistTable->setChecked(true);
  EXPECT_EQ(Press().text, "Prenos končan!");
  EXPECT_EQ(Grid(w.StatusGrid()), (std::vector<Row>{{"ARTIKLI", "1.200", "1.200", false},
                                                    {"KUPCI", "70", "70", false},
                                                    {"MALO", "3", "3", false}}));
}

// The bars: empty at the start of a run that cannot start and after a new choice; after an
// abort the table bar counts no table the abort stopped in; the end rate is the records copied
// over the run's own time.
TEST_F(OsnovniRunTruthTest, TheBarsSayThisRunsFigures) {
  TOsnovniF& w = *window_;
  auto bars = [&] {
    return std::vector<QString>{BarText(w.ProgressBar1), BarText(w.ProgressBar2),
                                BarText(w.ProgressBar3)};
  };
  const std::vector<QString> empty = {"", "", ""};
  w.cbDropExistTable->setChecked(true);
  DuringTheRun(&w, [&] { w.bPrekini->click(); });
  Press();
  const int arrived = RecordsIn(dest_, "ARTIKLI");
  EXPECT_EQ(BarText(w.ProgressBar1).toStdString(),
            "ARTIKLI: " + std::to_string(arrived) + " / 1200");
  EXPECT_EQ(BarText(w.ProgressBar2), "0 / 3");

  for (const auto& [what, choose] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"the destination", [&] { Choose(w.cbDesnoImeBP, "Cilj"); }},
           {"the source", [&] { Choose(w.cbLevoImeBP, "Izvor"); }}}) {
    DuringTheRun(&w, [&] { w.bPrekini->click(); });
    Press();
    EXPECT_NE(bars(), empty);
    choose();
    EXPECT_EQ(bars(), empty) << what;
  }

  // Only ARTIKLI, slowed down so that the run's time is measured, not its start-up: the rate
  // at the end is its 1,200 records over about the time the press took, not twice that.
  w.bSelectAllClick(w.bDeSelectAll);
  w.StatusGrid().setData(w.StatusGrid().index(0, 1), Qt::Checked, Qt::CheckStateRole);
  QTimer slow;
  QObject::connect(&slow, &QTimer::timeout, [] { QThread::msleep(10); });
  slow.start(0);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Press().text, "Prenos končan!");
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  slow.stop();
  const QString rate = BarText(w.ProgressBar3);
  ASSERT_TRUE(rate.endsWith(" zapisov/s")) << rate.toStdString();
  const double shown = rate.chopped(10).remove('.').toDouble();
  EXPECT_GE(shown * seconds, 1200 * 0.98) << rate.toStdString() << " over " << seconds << " s";
  EXPECT_LE(shown * seconds, 1200 * 1.3) << rate.toStdString() << " over " << seconds << " s";
  EXPECT_EQ(BarText(w.ProgressBar2), "1 / 1");
}

// "&Prenos" without a database on a side says which and does nothing else: no login, no run,
// nothing on "Napake" or "Status", the bars and the grid as they were.
TEST_F(OsnovniRunTruthTest, APressWithoutADatabaseSaysSoAndDoesNothingElse) {
  TOsnovniF& w = *window_;
  struct Case {
    const char* what;
    bool leftChosen;
    bool rightChosen;
    const char* text;
  };
  const Case cases[] = {
      {"no destination", true, false,
       "Na strani \"V\" ni izbrana banka podatkov.\r\nIzberite jo na strani \"Nastavitve\", "
       "nato znova pritisnite \"Prenos\"."},
      {"no source", false, true,
       "Na strani \"IZ\" ni izbrana banka podatkov.\r\nIzberite jo na strani \"Nastavitve\", "
       "nato znova pritisnite \"Prenos\"."},
      {"neither", false, false,
       "Na straneh \"IZ\" in \"V\" ni izbrana banka podatkov.\r\nIzberite jo na strani "
       "\"Nastavitve\", nato znova pritisnite \"Prenos\"."},
  };
  const auto gridBefore = Grid(w.StatusGrid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.cbLevoImeBP->setCurrentIndex(c.leftChosen ? w.cbLevoImeBP->findText("Izvor") : -1);
    w.cbDesnoImeBP->setCurrentIndex(c.rightChosen ? w.cbDesnoImeBP->findText("Cilj") : -1);
    w.PageControl1->setCurrentWidget(w.tsNastavitve);
    const auto box = Press();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(w.mError->toPlainText().isEmpty());
    EXPECT_TRUE(w.mStatus->toPlainText().isEmpty());
    EXPECT_EQ(w.PageControl1->currentWidget(), w.tsNastavitve);
    EXPECT_EQ(Grid(w.StatusGrid()), gridBefore);
  }
}

// What happened, where the operator looks afterwards: the box and "Status" say what the
// read-back found; "Status" keeps each run's time, route, counts and duration; "Napake" marks
// where each run starts.
TEST_F(OsnovniRunTruthTest, StatusAndNapakeKeepEachRun) {
  TOsnovniF& w = *window_;
  w.cbDropExistTable->setChecked(true);
  w.cbPreveriPrenos->setChecked(true);
  const auto verified = Press();
  EXPECT_EQ(verified.text,
            "Prenos končan!\r\n\r\nPreverjanje: ujemajočih se tabel 3, različnih 0.");
  EXPECT_EQ(verified.type, TMsgDlgType::mtInformation);
  w.cbPreveriPrenos->setChecked(false);
  w.cbDropExistTable->setChecked(false);
  Press();

  const QStringList status = w.mStatus->toPlainText().split('\n');
  const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d  ");
  ASSERT_EQ(status.size(), 13) << w.mStatus->toPlainText().toStdString();
  EXPECT_TRUE(time.match(status[0]).hasMatch()) << status[0].toStdString();
  EXPECT_TRUE(status[0].endsWith("Paradox \"Izvor\" -> Paradox \"Cilj\""));
  EXPECT_EQ(status[1], "  Tabele: prepisanih 3 od 3, neprenesenih 0, prekinjenih zaradi napake 0");
  EXPECT_EQ(status[2], "  Zapisi: prepisanih 1.263, zavrnjenih 0");
  EXPECT_TRUE(status[3].startsWith("  Trajanje: ")) << status[3].toStdString();
  EXPECT_EQ(status[4], "  Preverjanje: ujemajočih se tabel 3, različnih 0.");
  EXPECT_EQ(status[5], "  Prenos končan! Preverjanje: ujemajočih se tabel 3, različnih 0.");
  EXPECT_EQ(status[6], "");
  EXPECT_EQ(status[8], "  Tabele: prepisanih 0 od 3, neprenesenih 3, prekinjenih zaradi napake 0");
  EXPECT_EQ(status[11], "  Preverjanje: ni bilo izbrano.");
  EXPECT_EQ(status[12],
            "  Prenos končan, vendar ni prišlo vse. Prepisanih tabel: 0 od 3, zapisov: 0. "
            "Neprenesenih tabel: 3. Podrobnosti so na strani \"Napake\".");

  const QStringList log = w.mError->toPlainText().split('\n');
  const QRegularExpression mark(
      "^===== \\d\\d:\\d\\d:\\d\\d Prenos: Paradox \"Izvor\" -> Paradox \"Cilj\" =====$");
  ASSERT_EQ(log.size(), 5) << w.mError->toPlainText().toStdString();
  EXPECT_TRUE(mark.match(log[0]).hasMatch()) << log[0].toStdString();
  EXPECT_TRUE(mark.match(log[1]).hasMatch()) << log[1].toStdString();
  EXPECT_TRUE(log[2].startsWith(" <-Tabela-> ARTIKLI <-Napaka-> ")) << log[2].toStdString();
}

// "Samodejni prikaz tabel" unticked: choosing the source lists nothing until the page
// "Tabele" is opened; "Prikaz števila zapisov v tabeli" unticked: names without counts.
TEST_F(OsnovniRunTruthTest, TheParametriBoxesDoWhatTheySay) {
  TOsnovniF& w = *window_;
  w.cbPrikazTabelSam->setChecked(false);
  Choose(w.cbLevoImeBP, "Izvor");
  EXPECT_EQ(w.StatusGrid().rowCount(), 0);
  EXPECT_EQ(w.PageControl1->currentWidget(), w.tsNastavitve);
  w.PageControl1->setCurrentWidget(w.tsTabele);
  EXPECT_EQ(w.PageControl1->currentWidget(), w.tsTabele);
  EXPECT_EQ(Grid(w.StatusGrid()), (std::vector<Row>{{"ARTIKLI", "1.200", "0", false},
                                                    {"KUPCI", "60", "0", false},
                                                    {"MALO", "3", "0", false}}));

  w.cbPrikazTabelSam->setChecked(true);
  w.cbPrikazTabelSamRecords->setChecked(false);
  Choose(w.cbLevoImeBP, "Izvor");
  EXPECT_EQ(Grid(w.StatusGrid()), (std::vector<Row>{{"ARTIKLI", "0", "0", false},
                                                    {"KUPCI", "0", "0", false},
                                                    {"MALO", "0", "0", false}}));
  // The run still counts what it copies against.
  w.cbDropExistTable->setChecked(true);
  EXPECT_EQ(Press().text, "Prenos končan!");
  EXPECT_EQ(Grid(w.StatusGrid())[0], (Row{"ARTIKLI", "1.200", "1.200", false}));
}

// Space ticks the current row and Down goes to the next row, as in any Qt table.
TEST_F(OsnovniRunTruthTest, SpaceAndDownInTheGridBehaveAsInAnyTable) {
  TOsnovniF& w = *window_;
  w.show();
  w.PageControl1->setCurrentWidget(w.tsTabele);
  QCoreApplication::processEvents();
  QTableView* grid = w.wwDBGrid1;
  grid->setFocus();
  grid->setCurrentIndex(w.StatusGrid().index(0, 1));
  QTest::keyClick(grid, Qt::Key_Space);
  QCoreApplication::processEvents();
  QTest::keyClick(grid, Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->currentIndex().row(), 1);
  QTest::keyClick(grid, Qt::Key_Space);
  QCoreApplication::processEvents();
  QTest::keyClick(grid, Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->currentIndex().row(), 2);
  std::vector<std::string> ticks;
  for (w.tTabele->First(); !w.tTabele->Eof(); w.tTabele->Next())
    ticks.push_back(w.tTabele->FieldByName("Transfer").AsString());
  EXPECT_EQ(ticks, (std::vector<std::string>{"F", "F", "T"}));
}

}  // namespace
}  // namespace selvane
