#include <gtest/gtest.h>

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
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/Funkcije.h"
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
  EXPECT_EQ(ServerControls(), "0000 1111");
  EXPECT_TRUE(w.cbPrikazPodjetijSam->isChecked());
  EXPECT_TRUE(w.cbPrikazTabelSam->isChecked());
  EXPECT_FALSE(w.cbPrikazTabelSamRecords->isChecked());
  EXPECT_FALSE(w.AbortRequested);
  EXPECT_FALSE(w.CompanyRun);
  EXPECT_EQ(w.OpenDialog1.initialDir, HomeDirectory());
  EXPECT_EQ(w.SaveDialog1.initialDir, HomeDirectory());
  EXPECT_EQ(w.PageControl1->currentWidget(), w.tsNastavitve);
  EXPECT_TRUE(w.mError->toPlainText().isEmpty());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.failures.empty());
}

TEST_F(OsnovniTest, ControlsCarryTheirCaptionsHintsAndSizes) {
  TOsnovniF& w = *window_;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.windowTitle(), "Selvane");
  EXPECT_EQ(w.size(), QSize(600, 460));
  EXPECT_EQ(w.font().pointSize(), 8);
  EXPECT_EQ(w.Panel1->height(), 29);

  struct Button {
    QPushButton* button;
    const char* name;
    const char* caption;
    const char* hint;
    int width;
  };
  const Button buttons[] = {
      {w.bPrenos, "bPrenos", "&Prenos", "Selvane", 60},
      {w.bPrenosSmer, "bPrenosSmer", "--->", "Selvane iz Leve na Desno", 60},
      {w.bKreiraSQLDB, "bKreiraSQLDB", "Kreira &SQL DB", "Kreiranje banke podatkov na SQL Server",
       80},
      {w.bCreateDS, "bCreateDS", "&Kreira DS", "Kreiranje DataSource(a)", 60},
      {w.bRemoveDS, "bRemoveDS", "&Briše DS", "Brisanje DataSource(a)", 60},
      {w.bPrekini, "bPrekini", "bPrekini", "Prekinitev prenosa", 60},
      {w.bSelectAll, "bSelectAll", "&Izb.Vse", "", 60},
      {w.bDeSelectAll, "bDeSelectAll", "&Odk.Vse", "Odkloni Vse", 60},
  };
  int previousRight = -1;
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.button->objectName(), b.name);
    EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_EQ(b.button->size(), QSize(b.width, 21));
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
  EXPECT_EQ(w.gbLevo->width(), 292);
  EXPECT_EQ(w.gbDesno->title(), "V");
  EXPECT_EQ(w.fAppendVObstojece->text(), QString::fromUtf8("Append v obstoječe"));
  EXPECT_EQ(w.cbDropExistTable->text(), QString::fromUtf8("Drop obstoječih tabel"));
  EXPECT_EQ(w.cbPrikazTabelSamRecords->text(),
            QString::fromUtf8("Prikaz števila zapisov v tabeli"));
  for (QGroupBox* g : {w.gbLevoImeBP, w.gbDesnoImeBP}) {
    EXPECT_EQ(g->title(), "Ime Banke Podatkov");
    EXPECT_EQ(g->height(), 46);
  }
  for (QGroupBox* g : {w.gbLevoPodjetja, w.gbDesnoPodjetja}) {
    EXPECT_EQ(g->title(), "Podjetja");
    EXPECT_EQ(g->height(), 118);
  }
  for (TRadioGroup* g : {w.rgLevoTipBP, w.rgDesnoTipBP}) {
    EXPECT_EQ(g->title(), "Tip Banke podatkov");
    EXPECT_EQ(g->height(), 80);
    ASSERT_EQ(g->ItemCount(), 3);
    EXPECT_EQ(g->Item(0)->text(), "InterBase");
    EXPECT_EQ(g->Item(1)->text(), "SQL Server");
    EXPECT_EQ(g->Item(2)->text(), "Paradox");
  }
  // Stacked from the bottom: the kind at the bottom, the companies above, the name on top.
  EXPECT_LT(w.gbLevoImeBP->y(), w.gbLevoPodjetja->y());
  EXPECT_LT(w.gbLevoPodjetja->y(), w.rgLevoTipBP->y());
  EXPECT_LT(w.cbDropExistTable->y(), w.gbLevoImeBP->y());

  EXPECT_EQ(w.sbLevoPodjetjaCreate->toolTip(), "Kreiranje tabele podjetij");
  EXPECT_EQ(w.sbDesnoPodjetja->toolTip(), "Odpiranje tabele podjetij");
  // The copy's place is a setting; OsnovniCompaniesTest checks the hint names it.
  EXPECT_TRUE(w.sbDesnoPodjetjaPrepis->toolTip().startsWith("Prepis SQL tabele podjetij na "));
  EXPECT_EQ(w.findChild<QToolButton*>("sbLevoPodjetjaPrepis"), nullptr);

  for (QProgressBar* bar : {w.ProgressBar1, w.ProgressBar2, w.ProgressBar3}) {
    EXPECT_EQ(bar->height(), 8);
    EXPECT_EQ(bar->value(), 25);
    EXPECT_EQ(bar->maximum(), 100);
  }
  EXPECT_EQ(w.mStatus->toPlainText(), "mStatus");
}

TEST_F(OsnovniTest, DirectionButtonSwapsCaptionHintAndRebindsTheNewSource) {
  TOsnovniF& w = *window_;
  w.bPrenosSmer->click();
  EXPECT_FALSE(w.LeftToRight);
  EXPECT_EQ(w.bPrenosSmer->text(), "<---");
  EXPECT_EQ(w.bPrenosSmer->toolTip(), "Selvane iz Desne na Levo");
  EXPECT_EQ(w.EditedSide, sdRight);
  EXPECT_EQ(w.CurrentKind, dkSqlServer);
  EXPECT_EQ(w.CurrentNameList, w.cbDesnoImeBP);

  w.bPrenosSmer->click();
  EXPECT_TRUE(w.LeftToRight);
  EXPECT_EQ(w.bPrenosSmer->text(), "--->");
  EXPECT_EQ(w.bPrenosSmer->toolTip(), "Selvane iz Leve na Desno");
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

TEST_F(OsnovniTest, CompanyBoxesMoveInStep) {
  struct Case {
    const char* check;
    const char* uncheck;
  };
  const Case cases[] = {{"cbLevoPodjetja", "cbLevoPodjetja"},
                        {"cbLevoPodjetja", "cbDesnoPodjetja"},
                        {"cbDesnoPodjetja", "cbLevoPodjetja"},
                        {"cbDesnoPodjetja", "cbDesnoPodjetja"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.check) + " then " + c.uncheck);
    TOsnovniF& w = *window_;
    w.findChild<QCheckBox*>(c.check)->click();
    EXPECT_TRUE(w.cbLevoPodjetja->isChecked());
    EXPECT_TRUE(w.cbDesnoPodjetja->isChecked());
    for (QWidget* off : std::initializer_list<QWidget*>{w.gbLevoImeBP, w.cbLevoImeBP,
                                                        w.gbDesnoImeBP, w.cbDesnoImeBP})
      EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    for (QWidget* on : std::initializer_list<QWidget*>{
             w.eLevoPodjetja, w.eLevoSQLServer, w.sbLevoPodjetja, w.sbLevoPodjetjaCreate,
             w.eDesnoPodjetja, w.sbDesnoPodjetja, w.sbDesnoPodjetjaCreate})
      EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();

    w.findChild<QCheckBox*>(c.uncheck)->click();
    EXPECT_FALSE(w.cbLevoPodjetja->isChecked());
    EXPECT_FALSE(w.cbDesnoPodjetja->isChecked());
    for (QWidget* on : std::initializer_list<QWidget*>{w.gbLevoImeBP, w.cbLevoImeBP, w.gbDesnoImeBP,
                                                       w.cbDesnoImeBP})
      EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    for (QWidget* off : std::initializer_list<QWidget*>{
             w.eLevoPodjetja, w.eLevoSQLServer, w.sbLevoPodjetja, w.sbLevoPodjetjaCreate,
             w.eDesnoPodjetja, w.sbDesnoPodjetja, w.sbDesnoPodjetjaCreate})
      EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  }
}

// The server controls of a SQL Server destination: company handling enables them whatever the
// boxes say, a kind change only in company mode.
TEST_F(OsnovniTest, ServerControlsAfterKindChangeAndCompanyHandling) {
  TOsnovniF& w = *window_;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;  // "LLLL RRRR"
  };
  const std::vector<Step> steps = {
      {"start: SQL Server right, left to right", [] {}, "0000 1111"},
      {"kind change, company off", [&] { w.rgDesnoTipBPClick(); }, "0000 0000"},
      {"company on", [&] { w.cbLevoPodjetja->click(); }, "0100 1111"},
      {"kind change, company on", [&] { w.rgDesnoTipBPClick(); }, "0000 1111"},
      {"company off", [&] { w.cbDesnoPodjetja->click(); }, "0000 1111"},
      {"kind change, company off again", [&] { w.rgDesnoTipBPClick(); }, "0000 0000"},
      // Right to left, the right side is the source: nothing on it opens.
      {"direction", [&] { w.bPrenosSmer->click(); }, "0000 0000"},
      {"company handling, right side source", [&] { w.cbLevoPodjetjaClick(w.cbLevoPodjetja); },
       "0000 0000"},
      // A SQL Server left side as destination gets the same treatment.
      {"left kind SQL Server, company off", [&] { w.rgLevoTipBP->Item(dkSqlServer)->click(); },
       "0000 0000"},
      {"company on, left SQL Server destination", [&] { w.cbDesnoPodjetja->click(); }, "1111 0000"},
      {"left kind change, company on", [&] { w.rgLevoTipBPClick(); }, "1111 0000"},
      {"company off, left SQL Server destination", [&] { w.cbLevoPodjetja->click(); }, "1111 0000"},
      {"left kind change, company off", [&] { w.rgLevoTipBPClick(); }, "0000 0000"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(ServerControls(), step.expected) << step.what;
  }
}

TEST_F(OsnovniTest, AbortButtonSetsTheFlag) {
  window_->bPrekini->click();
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
