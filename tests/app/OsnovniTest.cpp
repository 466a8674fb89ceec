#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/Funkcije.h"
#include "app/LayoutCheck.h"
#include "app/Osnovni.h"

namespace selvane {
namespace {

class OsnovniTest : public testing::Test {
 protected:
  OsnovniTest() {
    test::EnsureApplication();
    seams_ = std::make_unique<ScopedUiSeams>(ui_.Seams());
    window_ = std::make_unique<TOsnovniF>();
  }

  // The eight "SQL Server" / "Pot za podatke" controls as "LLLL RRRR", 1 for enabled.
  std::string ServerControls() const {
    std::string s;
    for (QWidget* w :
         {static_cast<QWidget*>(window_->lLevoSQLServer),
          static_cast<QWidget*>(window_->eLevoSQLServer),
          static_cast<QWidget*>(window_->lLevoPotZaPodatke),
          static_cast<QWidget*>(window_->eLevoPotZaPodatke), static_cast<QWidget*>(nullptr),
          static_cast<QWidget*>(window_->lDesnoSQLServer),
          static_cast<QWidget*>(window_->eDesnoSQLServer),
          static_cast<QWidget*>(window_->lDesnoPotZaPodatke),
          static_cast<QWidget*>(window_->eDesnoPotZaPodatke)})
      s += w ? (w->isEnabled() ? '1' : '0') : ' ';
    return s;
  }

  test::ScriptedUi ui_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

TEST_F(OsnovniTest, StartsWithParadoxLeftSqlServerRightLeftToRightCompanyModeOff) {
  TOsnovniF& w = *window_;
  EXPECT_EQ(w.rgLevoTipBP->ItemIndex(), dkParadox);
  EXPECT_EQ(w.rgDesnoTipBP->ItemIndex(), dkSqlServer);
  EXPECT_EQ(w.LeftKind, dkParadox);
  EXPECT_EQ(w.RightKind, dkSqlServer);
  EXPECT_TRUE(w.LeftToRight);
  EXPECT_EQ(w.bPrenosSmer->text(), "--->");
  EXPECT_EQ(w.bPrenosSmer->toolTip(), "Selvane iz Leve na Desno");
  // The last thing start-up bound is the left side, the source, through its name handler.
  EXPECT_EQ(w.EditedSide, sdLeft);
  EXPECT_EQ(w.CurrentKind, dkParadox);
  EXPECT_EQ(w.CurrentNameList, w.cbLevoImeBP);
  for (QComboBox* list : {w.cbLevoImeBP, w.cbDesnoImeBP}) {
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(list->currentText().isEmpty());
    EXPECT_FALSE(list->isEditable());
    EXPECT_TRUE(list->isEnabled());
  }
  EXPECT_FALSE(w.cbLevoPodjetja->isChecked());
  EXPECT_FALSE(w.cbDesnoPodjetja->isChecked());
  for (QWidget* off : std::initializer_list<QWidget*>{w.eLevoPodjetja, w.sbLevoPodjetja,
                                                      w.sbLevoPodjetjaCreate, w.eDesnoPodjetja,
                                                      w.sbDesnoPodjetja, w.sbDesnoPodjetjaCreate})
    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  // They name where a company run creates databases: closed while no company run is set up.
  EXPECT_EQ(ServerControls(), "0000 0000");
  EXPECT_TRUE(w.cbPrikazPodjetijSam->isChecked());
  EXPECT_TRUE(w.cbPrikazTabelSam->isChecked());
  // Listing counts each table's records unless the operator unticks it.
  EXPECT_TRUE(w.cbPrikazTabelSamRecords->isChecked());
  EXPECT_FALSE(w.AbortRequested);
  EXPECT_FALSE(w.CompanyRun);
  EXPECT_EQ(w.OpenDialog1.initialDir, HomeDirectory());
  EXPECT_EQ(w.SaveDialog1.initialDir, HomeDirectory());
  EXPECT_EQ(w.PageControl1->currentWidget(), w.tsNastavitve);
  EXPECT_TRUE(w.mError->toPlainText().isEmpty());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.failures.empty());
}

TEST_F(OsnovniTest, ControlsCarryTheirCaptionsAndHints) {
  TOsnovniF& w = *window_;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "Selvane");
  // The desktop's own font, not one of the window's.
  EXPECT_EQ(w.font(), QApplication::font());

  struct Button {
    QPushButton* button;
    const char* name;
    const char* caption;
    const char* hint;
  };
  const Button buttons[] = {
      {w.bPrenos, "bPrenos", "&Prenos", "Selvane"},
      {w.bPrenosSmer, "bPrenosSmer", "--->", "Selvane iz Leve na Desno"},
      {w.bKreiraSQLDB, "bKreiraSQLDB", "Kreira &SQL DB", "Kreiranje banke podatkov na SQL Server"},
      {w.bCreateDS, "bCreateDS", "&Kreira DS", "Kreiranje DataSource(a)"},
      {w.bRemoveDS, "bRemoveDS", "&Briše DS", "Brisanje DataSource(a)"},
      // The operator reads a word, not the button's name; Alt+R presses it.
      {w.bPrekini, "bPrekini", "P&rekini", "Prekinitev prenosa"},
      {w.bSelectAll, "bSelectAll", "&Izb.Vse", ""},
      {w.bDeSelectAll, "bDeSelectAll", "&Odk.Vse", "Odkloni Vse"},
  };
  int previousRight = -1;
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.button->objectName(), b.name);
    EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_GE(b.button->height(), 21);
    // The bottom panel's buttons stand from left to right in this order.
    if (b.button->parentWidget() == w.Panel1) {
      EXPECT_GT(b.button->x(), previousRight);
      previousRight = b.button->x() + b.button->width();
    }
  }

  const char* pages[] = {"Nastavitve", "Podjetja", "Tabele", "Status", "Parametri", "Napake"};
  ASSERT_EQ(w.PageControl1->count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.PageControl1->tabText(i), pages[i]);

  EXPECT_EQ(w.gbLevo->title(), "IZ");
  EXPECT_EQ(w.gbDesno->title(), "V");
  EXPECT_EQ(w.fAppendVObstojece->text(), QString::fromUtf8("Append v obstoječe"));
  EXPECT_EQ(w.cbDropExistTable->text(), QString::fromUtf8("Drop obstoječih tabel"));
  EXPECT_EQ(w.cbPrikazTabelSamRecords->text(),
            QString::fromUtf8("Prikaz števila zapisov v tabeli"));
  for (QGroupBox* g : {w.gbLevoImeBP, w.gbDesnoImeBP}) EXPECT_EQ(g->title(), "Ime Banke Podatkov");
  for (QGroupBox* g : {w.gbLevoPodjetja, w.gbDesnoPodjetja}) EXPECT_EQ(g->title(), "Podjetja");
  for (TRadioGroup* g : {w.rgLevoTipBP, w.rgDesnoTipBP}) {
    EXPECT_EQ(g->title(), "Tip Banke podatkov");
    ASSERT_EQ(g->ItemCount(), 3);
    EXPECT_EQ(g->Item(0)->text(), "InterBase");
    EXPECT_EQ(g->Item(1)->text(), "SQL Server");
    EXPECT_EQ(g->Item(2)->text(), "Paradox");
  }
  // A side reads from the top: the kind, the database, the companies.
  for (auto [kind, name, companies] :
       {std::tuple{w.rgLevoTipBP, w.gbLevoImeBP, w.gbLevoPodjetja},
        std::tuple{w.rgDesnoTipBP, w.gbDesnoImeBP, w.gbDesnoPodjetja}}) {
    EXPECT_LT(kind->y(), name->y());
    EXPECT_LT(name->y(), companies->y());
  }
  // The transfer options belong to neither side.
  EXPECT_EQ(w.fAppendVObstojece->parentWidget(), w.tsNastavitve);
  EXPECT_EQ(w.cbDropExistTable->parentWidget(), w.tsNastavitve);

  EXPECT_EQ(w.sbLevoPodjetjaCreate->toolTip(), "Kreiranje tabele podjetij");
  EXPECT_EQ(w.sbDesnoPodjetja->toolTip(), "Odpiranje tabele podjetij");
  // The copy's place is a setting; OsnovniCompaniesTest checks the hint names it.
  EXPECT_TRUE(w.sbDesnoPodjetjaPrepis->toolTip().startsWith("Prepis SQL tabele podjetij na "));
  EXPECT_EQ(w.findChild<QToolButton*>("sbLevoPodjetjaPrepis"), nullptr);

  // Nothing has run: the bars are empty and say nothing.
  for (QProgressBar* bar : {w.ProgressBar1, w.ProgressBar2, w.ProgressBar3}) {
    EXPECT_EQ(bar->value(), 0) << bar->objectName().toStdString();
    EXPECT_TRUE(bar->text().isEmpty()) << bar->text().toStdString();
  }
  // No page shows a control's name as its text.
  EXPECT_TRUE(w.mStatus->toPlainText().isEmpty()) << w.mStatus->toPlainText().toStdString();
  EXPECT_TRUE(w.mError->toPlainText().isEmpty());
  for (const QAbstractButton* button : w.findChildren<QAbstractButton*>()) {
    if (button->objectName().isEmpty()) continue;
    EXPECT_NE(button->text(), button->objectName()) << button->objectName().toStdString();
  }
}

// Laid out, not placed: the window starts big enough for every caption, and what it gains
// goes to the grids and the log, never to empty room above the settings.
TEST_F(OsnovniTest, TheWindowStartsComfortableAndGrowsWhereTheContentIs) {
  TOsnovniF& w = *window_;
  w.show();
  QCoreApplication::processEvents();
  // As large as the screen's free area allows, up to a size that shows everything at once.
  const QSize free = w.screen()->availableGeometry().size();
  EXPECT_GE(w.width(), std::min(800, free.width() - 16));
  EXPECT_GE(w.height(), std::min(560, free.height() - 48));

  auto clippedOnEveryPage = [&] {
    std::vector<std::string> found;
    for (int page = 0; page < w.PageControl1->count(); ++page) {
      w.PageControl1->setCurrentIndex(page);
      QCoreApplication::processEvents();
      for (std::string& line : ClippedCaptions(w))
        found.push_back(w.PageControl1->tabText(page).toStdString() + ": " + line);
    }
    w.PageControl1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    return found;
  };
  EXPECT_EQ(clippedOnEveryPage(), std::vector<std::string>{});

  w.PageControl1->setCurrentWidget(w.tsNastavitve);
  QCoreApplication::processEvents();
  const int kindTop = w.rgLevoTipBP->mapTo(&w, QPoint(0, 0)).y();
  const int leftWidth = w.gbLevo->width();
  const QSize gridBefore = w.wwDBGrid1->size();
  const QSize logBefore = w.mError->size();

  w.resize(w.width() + 300, w.height() + 250);
  QCoreApplication::processEvents();
  // The settings stay at the top; both sides share the width.
  EXPECT_EQ(w.rgLevoTipBP->mapTo(&w, QPoint(0, 0)).y(), kindTop);
  EXPECT_GT(w.gbLevo->width(), leftWidth);
  EXPECT_NEAR(w.gbLevo->width(), w.gbDesno->width(), 2);
  w.PageControl1->setCurrentWidget(w.tsTabele);
  QCoreApplication::processEvents();
  EXPECT_GE(w.wwDBGrid1->height(), gridBefore.height() + 200);
  EXPECT_GE(w.wwDBGrid1->width(), gridBefore.width() + 250);
  w.PageControl1->setCurrentWidget(w.tsNapake);
  QCoreApplication::processEvents();
  EXPECT_GE(w.mError->height(), logBefore.height() + 200);
  EXPECT_EQ(clippedOnEveryPage(), std::vector<std::string>{});

  // Down to its smallest: still nothing cut.
  w.resize(w.minimumSizeHint());
  QCoreApplication::processEvents();
  EXPECT_EQ(clippedOnEveryPage(), std::vector<std::string>{});
}

TEST_F(OsnovniTest, DirectionButtonSwapsCaptionHintAndRebindsTheNewSource) {
  TOsnovniF& w = *window_;
  w.bPrenosSmer->click();
  EXPECT_FALSE(w.LeftToRight);
  EXPECT_EQ(w.bPrenosSmer->text(), "<---");
  EXPECT_EQ(w.bPrenosSmer->toolTip(), "Selvane iz Desne na Levo");
  // The source side is "IZ" whichever side it is.
  EXPECT_EQ(w.gbLevo->title(), "V");
  EXPECT_EQ(w.gbDesno->title(), "IZ");
  EXPECT_EQ(w.EditedSide, sdRight);
  EXPECT_EQ(w.CurrentKind, dkSqlServer);
  EXPECT_EQ(w.CurrentNameList, w.cbDesnoImeBP);

  w.bPrenosSmer->click();
  EXPECT_TRUE(w.LeftToRight);
  EXPECT_EQ(w.bPrenosSmer->text(), "--->");
  EXPECT_EQ(w.bPrenosSmer->toolTip(), "Selvane iz Leve na Desno");
  EXPECT_EQ(w.gbLevo->title(), "IZ");
  EXPECT_EQ(w.gbDesno->title(), "V");
  EXPECT_EQ(w.EditedSide, sdLeft);
  EXPECT_EQ(w.CurrentKind, dkParadox);
  EXPECT_EQ(w.CurrentNameList, w.cbLevoImeBP);
}

TEST_F(OsnovniTest, ChoosingANameBindsOnlyOnTheSourceSide) {
  TOsnovniF& w = *window_;
  for (QComboBox* list : {w.cbLevoImeBP, w.cbDesnoImeBP}) list->addItems({"ena", "dva"});
  w.CurrentKind = 99;
  w.CurrentNameList = nullptr;

  // Left to right: the right side is the destination.
  w.cbDesnoImeBP->setCurrentIndex(1);
  emit w.cbDesnoImeBP->activated(1);
  EXPECT_EQ(w.EditedSide, sdRight);
  EXPECT_EQ(w.CurrentKind, 99);
  EXPECT_EQ(w.CurrentNameList, nullptr);

  w.cbLevoImeBP->setCurrentIndex(0);
  emit w.cbLevoImeBP->activated(0);
  EXPECT_EQ(w.EditedSide, sdLeft);
  EXPECT_EQ(w.CurrentKind, dkParadox);
  EXPECT_EQ(w.CurrentNameList, w.cbLevoImeBP);

  // Selecting from code is not the operator's choice and runs nothing.
  w.CurrentNameList = nullptr;
  w.cbLevoImeBP->setCurrentIndex(1);
  EXPECT_EQ(w.CurrentNameList, nullptr);
}

TEST_F(OsnovniTest, KindChangeStoresTheKindAndEmptiesTheNameList) {
  TOsnovniF& w = *window_;
  w.cbLevoImeBP->addItems({"ena", "dva"});
  w.cbLevoImeBP->setCurrentIndex(1);
  w.rgLevoTipBP->Item(dkInterBase)->click();
  EXPECT_EQ(w.EditedSide, sdLeft);
  EXPECT_EQ(w.LeftKind, dkInterBase);
  EXPECT_EQ(w.RightKind, dkSqlServer);
  EXPECT_EQ(w.CurrentKind, dkInterBase);
  EXPECT_EQ(w.CurrentNameList, w.cbLevoImeBP);
  // Refilled with the InterBase aliases of the test configuration, none chosen.
  EXPECT_EQ(w.cbLevoImeBP->count(), 1);
  EXPECT_EQ(w.cbLevoImeBP->itemText(0), "APP_INTERBASE");
  EXPECT_EQ(w.cbLevoImeBP->currentIndex(), -1);
  EXPECT_TRUE(w.cbLevoImeBP->currentText().isEmpty());

  w.rgDesnoTipBP->Item(dkParadox)->click();
  EXPECT_EQ(w.EditedSide, sdRight);
  EXPECT_EQ(w.RightKind, dkParadox);
  EXPECT_EQ(w.LeftKind, dkInterBase);
  EXPECT_EQ(w.CurrentNameList, w.cbDesnoImeBP);
}

// Each "Vsa podjetja" governs its own side: the other side keeps its box, its list and the
// database chosen in it.
TEST_F(OsnovniTest, EachCompanyBoxGovernsItsOwnSide) {
  TOsnovniF& w = *window_;
  for (QComboBox* list : {w.cbLevoImeBP, w.cbDesnoImeBP}) {
    list->clear();
    list->addItems({"ena", "dva"});
    list->setCurrentIndex(1);
  }
  struct Side {
    QCheckBox* box;
    QComboBox* list;
    std::vector<QWidget*> offWithCompanies;  // the database name
    std::vector<QWidget*> onWithCompanies;   // the company table
  };
  const Side sides[] = {
      {w.cbLevoPodjetja,
       w.cbLevoImeBP,
       {w.gbLevoImeBP, w.cbLevoImeBP},
       {w.eLevoPodjetja, w.sbLevoPodjetja, w.sbLevoPodjetjaCreate}},
      {w.cbDesnoPodjetja,
       w.cbDesnoImeBP,
       {w.gbDesnoImeBP, w.cbDesnoImeBP},
       {w.eDesnoPodjetja, w.sbDesnoPodjetja, w.sbDesnoPodjetjaCreate}},
  };
  for (int ticked = 0; ticked < 2; ++ticked) {
    const Side& mine = sides[ticked];
    const Side& other = sides[1 - ticked];
    SCOPED_TRACE(mine.box->objectName().toStdString());
    mine.box->click();
    EXPECT_TRUE(mine.box->isChecked());
    EXPECT_FALSE(other.box->isChecked());
    for (QWidget* off : mine.offWithCompanies) EXPECT_FALSE(off->isEnabled());
    for (QWidget* on : mine.onWithCompanies) EXPECT_TRUE(on->isEnabled());
    for (QWidget* on : other.offWithCompanies) EXPECT_TRUE(on->isEnabled());
    for (QWidget* off : other.onWithCompanies) EXPECT_FALSE(off->isEnabled());
    // No list loses what was chosen in it.
    for (const Side& side : sides) {
      EXPECT_EQ(side.list->count(), 2);
      EXPECT_EQ(side.list->currentText(), "dva");
    }
    mine.box->click();
    EXPECT_FALSE(mine.box->isChecked());
    for (QWidget* on : mine.offWithCompanies) EXPECT_TRUE(on->isEnabled());
    for (QWidget* off : mine.onWithCompanies) EXPECT_FALSE(off->isEnabled());
  }
  EXPECT_TRUE(ui_.messages.empty());

  // A company run needs both sides' company tables: one box is refused before anything runs.
  w.cbLevoPodjetja->click();
  ui_.answers = {TModalResult::mrOK};
  w.bPrenos->click();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].type, TMsgDlgType::mtWarning);
  EXPECT_NE(ui_.messages[0].text.find("na obeh straneh"), std::string::npos)
      << ui_.messages[0].text;
  EXPECT_TRUE(w.mError->toPlainText().isEmpty());
  EXPECT_TRUE(w.wwDBGrid1->isEnabled());
}

// "SQL Server" and "Pot za podatke" follow one rule whatever handler ran last: open exactly on
// a SQL Server destination whose "Vsa podjetja" is ticked.
TEST_F(OsnovniTest, ServerControlsFollowOneRuleThroughEveryHandler) {
  TOsnovniF& w = *window_;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;  // "LLLL RRRR"
  };
  const std::vector<Step> steps = {
      {"start: SQL Server right, left to right", [] {}, "0000 0000"},
      {"kind chosen again by hand", [&] { w.rgDesnoTipBPClick(); }, "0000 0000"},
      {"right companies on", [&] { w.cbDesnoPodjetja->click(); }, "0000 1111"},
      {"kind chosen again, companies on", [&] { w.rgDesnoTipBPClick(); }, "0000 1111"},
      {"left companies on too", [&] { w.cbLevoPodjetja->click(); }, "0000 1111"},
      {"right to left: the SQL Server side is the source", [&] { w.bPrenosSmer->click(); },
       "0000 0000"},
      {"left becomes SQL Server, the destination",
       [&] { w.rgLevoTipBP->Item(dkSqlServer)->click(); }, "1111 0000"},
      {"left companies off", [&] { w.cbLevoPodjetja->click(); }, "0000 0000"},
      {"left companies on", [&] { w.cbLevoPodjetja->click(); }, "1111 0000"},
      {"left to right again", [&] { w.bPrenosSmer->click(); }, "0000 1111"},
      {"right becomes Paradox", [&] { w.rgDesnoTipBP->Item(dkParadox)->click(); }, "0000 0000"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(ServerControls(), step.expected) << step.what;
  }
}

TEST_F(OsnovniTest, AbortButtonSetsTheFlag) {
  // Enabled only while a run goes on; its handler sets the flag whenever it runs.
  EXPECT_FALSE(window_->bPrekini->isEnabled());
  window_->bPrekiniClick();
  EXPECT_TRUE(window_->AbortRequested);
}

// A failure that escapes an event handler reaches the default error report; the window goes
// on taking events.
TEST_F(OsnovniTest, EscapedFailureIsReportedAndTheWindowStaysUsable) {
  struct Thrower : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::User) throw std::runtime_error("Tabela ne obstaja: čšž");
      return false;
    }
  } thrower;
  window_->bPrenosSmer->installEventFilter(&thrower);
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(window_->bPrenosSmer, &event);
  ASSERT_EQ(ui_.failures.size(), 1u);
  EXPECT_EQ(ui_.failures[0], "Tabela ne obstaja: čšž");

  window_->bPrenosSmer->click();
  EXPECT_FALSE(window_->LeftToRight);
  EXPECT_EQ(ui_.failures.size(), 1u);
}

}  // namespace
}  // namespace selvane
