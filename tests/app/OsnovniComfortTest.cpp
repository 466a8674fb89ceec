// What a desktop user expects of the window: the log saved and cleared, the choices and the
// window remembered per user, the desktop's font, a window inside the screen, a tab order that
// follows the layout and the focus on the chosen kind.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/AppTestSupport.h"
#include "app/Controls.h"
#include "app/Osnovni.h"
#include "support/Scratch.h"

namespace selvane {
namespace {

class OsnovniComfortTest : public testing::Test {
 protected:
  OsnovniComfortTest() {
    test::EnsureApplication();
    seams_ = std::make_unique<ScopedUiSeams>(Seams());
    window_ = std::make_unique<TOsnovniF>();
    // What start-up found about this machine's data sources is not these tests' concern.
    window_->ClearLog();
  }

  UiSeams Seams() {
    UiSeams seams = ui_.Seams();
    seams.saveFileDialog = [this](const FileDialogRequest&) -> std::optional<std::string> {
      return savePath_;
    };
    return seams;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::ScratchDir dir_{"window-comfort"};
  // This test's status table, apart from those of tests running beside it.
  testsupport::ScopedEnv tmp_{"TMPDIR", dir_.Path().string()};
  test::ScriptedUi ui_;
  std::optional<std::string> savePath_;
  std::unique_ptr<ScopedUiSeams> seams_;
  std::unique_ptr<TOsnovniF> window_;
};

// The button and the context menu save the page "Napake" into the file chosen (asking before
// replacing one) and clear it.
TEST_F(OsnovniComfortTest, TheLogIsSavedAndCleared) {
  TOsnovniF& w = *window_;
  w.ErrorLog.Append(" <-Tabela-> ARTIKLI <-Napaka-> prva");
  w.ErrorLog.Append(" <-Tabela-> KUPCI <-Napaka-> druga čšž");
  const std::string expected =
      " <-Tabela-> ARTIKLI <-Napaka-> prva\n <-Tabela-> KUPCI <-Napaka-> druga čšž\n";
  savePath_ = dir_ / "napake.txt";
  w.bShraniNapake->click();
  EXPECT_EQ(ReadFile(*savePath_), expected);

  // There now: replaced only on "Da".
  std::ofstream(*savePath_) << "staro";
  ui_.answers = {TModalResult::mrNo};
  w.bShraniNapake->click();
  EXPECT_EQ(ReadFile(*savePath_), "staro");
  ui_.answers = {TModalResult::mrYes};
  std::unique_ptr<QMenu> menu(w.LogMenu());
  QAction* save = menu->findChild<QAction*>("actShraniNapake");
  QAction* clear = menu->findChild<QAction*>("actPocistiNapake");
  ASSERT_NE(save, nullptr);
  ASSERT_NE(clear, nullptr);
  save->trigger();
  EXPECT_EQ(ReadFile(*savePath_), expected);
  EXPECT_EQ(ui_.messages.size(), 2u);

  EXPECT_TRUE(clear->isEnabled());
  clear->trigger();
  EXPECT_TRUE(w.mError->toPlainText().isEmpty());
  w.ErrorLog.Append("nova");
  w.bPocistiNapake->click();
  EXPECT_TRUE(w.mError->toPlainText().isEmpty());
  EXPECT_TRUE(ui_.failures.empty());
}

// Closing the window saves the choices per user (the XDG configuration folder, here the test
// program's own), and a window restored from them stands where the operator left it.
TEST_F(OsnovniComfortTest, ChoicesAndGeometryAreRemembered) {
  EXPECT_TRUE(QSettings().fileName().endsWith("/selvane/selvane.conf"))
      << QSettings().fileName().toStdString();
  TOsnovniF& w = *window_;
  w.show();
  w.rgDesnoTipBP->Item(dkParadox)->click();
  w.cbDesnoImeBP->setCurrentIndex(w.cbDesnoImeBP->findText("APP_PARADOX"));
  w.bPrenosSmer->click();  // right to left
  w.fAppendVObstojece->setChecked(true);
  w.cbPreveriPrenos->setChecked(true);
  w.cbPrikazPodjetijSam->setChecked(false);
  w.cbKljuciIndeksi->setChecked(false);
  w.resize(700, 500);
  QCoreApplication::processEvents();
  const QSize left = w.size();
  ASSERT_TRUE(w.close());
  window_.reset();  // the program has one window at a time

  TOsnovniF again;
  QSettings settings;
  again.RestoreChoices(settings);
  EXPECT_EQ(again.rgDesnoTipBP->ItemIndex(), dkParadox);
  EXPECT_EQ(again.RightKind, dkParadox);
  EXPECT_FALSE(again.LeftToRight);
  EXPECT_EQ(again.cbDesnoImeBP->currentText(), "APP_PARADOX");
  // The source was chosen as the operator chooses it: its tables are listed.
  EXPECT_EQ(again.CurrentNameList, again.cbDesnoImeBP);
  EXPECT_TRUE(again.fAppendVObstojece->isChecked());
  EXPECT_FALSE(again.cbDropExistTable->isChecked());
  EXPECT_TRUE(again.cbPreveriPrenos->isChecked());
  EXPECT_FALSE(again.cbPrikazPodjetijSam->isChecked());
  EXPECT_FALSE(again.cbKljuciIndeksi->isChecked());
  EXPECT_EQ(again.size(), left);
  EXPECT_TRUE(ui_.failures.empty());
  settings.clear();
}

// The desktop's font at the desktop's size, and a window that fits the free area of its
// screen with its title bar on it.
TEST_F(OsnovniComfortTest, DesktopFontAndAWindowInsideTheScreen) {
  const QFont desktop = QApplication::font();
  QFont large = desktop;
  large.setPointSize(13);
  QApplication::setFont(large);
  window_.reset();  // the program has one window at a time
  {
    TOsnovniF w;
    EXPECT_EQ(w.font().pointSize(), 13);
    EXPECT_EQ(w.cbLevoImeBP->font().pointSize(), 13);
    w.show();
    QCoreApplication::processEvents();
    const QRect free = w.screen()->availableGeometry();
    EXPECT_TRUE(free.contains(w.frameGeometry()))
        << "window " << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on "
        << free.width() << "x" << free.height();
    EXPECT_GE(w.geometry().top(), free.top());
  }
  QApplication::setFont(desktop);
}

// Tab goes the way the eye reads the page "Nastavitve": the two options at the top, the left
// side from its kind down, the right side, then the buttons at the bottom; each kind group is
// one stop, on its chosen item; the window opens with the focus there.
TEST_F(OsnovniComfortTest, TabOrderFollowsTheLayoutAndFocusStartsOnTheChosenKind) {
  TOsnovniF& w = *window_;
  const std::vector<QWidget*> expected = {
      w.fAppendVObstojece, w.cbDropExistTable, w.rgLevoTipBP->Item(dkParadox),
      w.cbLevoImeBP,       w.cbLevoPodjetja,   w.rgDesnoTipBP->Item(dkSqlServer),
      w.cbDesnoImeBP,      w.cbDesnoPodjetja,  w.bPrenos,
      w.bPrenosSmer,       w.bKreiraSQLDB,     w.bCreateDS,
      w.bRemoveDS};
  // The stops of the page as Tab meets them: enabled, shown on this page, taking Tab focus.
  w.show();
  QCoreApplication::processEvents();
  std::vector<QWidget*> stops;
  QWidget* at = w.fAppendVObstojece;
  for (int guard = 0; guard < 400 && stops.size() < expected.size(); ++guard) {
    if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) &&
        std::find(expected.begin(), expected.end(), at) != expected.end())
      stops.push_back(at);
    else if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) &&
             at->window() == &w && qobject_cast<QRadioButton*>(at))
      stops.push_back(at);  // an unchosen kind item taking Tab would be a wrong stop
    at = at->nextInFocusChain();
  }
  EXPECT_EQ(stops, expected);

  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_EQ(QApplication::focusWidget(), w.rgLevoTipBP->Item(dkParadox));
  // Choosing another kind moves the stop with it.
  w.rgLevoTipBP->Item(dkInterBase)->click();
  EXPECT_TRUE(w.rgLevoTipBP->Item(dkInterBase)->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(w.rgLevoTipBP->Item(dkParadox)->focusPolicy() & Qt::TabFocus);
}

}  // namespace
}  // namespace selvane
