#include <gtest/gtest.h>
#include <odbcinst.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/DriverDialogParent.h"
#include "odbc/OVCL.h"
#include "odbc/PromptWindow.h"
#include "support/PrivateOdbcConfig.h"

namespace selvane {
namespace {

// The setup window that the project's setup library shows when the administrator prompts, with
// the window's program running as it does in the real tool and the main window handed over as
// the program hands it over.
class OdbcSetupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::InPrivateOdbcConfig()) return;
    // The test program runs the application object; a program of its own would need one.
    if (QApplication::instance() == nullptr) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    main_ = std::make_unique<QWidget>();
    main_->show();
    dialogParent_ = std::make_unique<TDriverDialogParent>(*main_);
    admin_.SetDataSourceType(TDataSourceType::dsSystem);
    admin_.SetDataSource("MSZelmora");
    admin_.SetDriver("SQLite3");
    admin_.SetAttributes({"Database=" + test::ScratchFile("zelmora.db"), "Timeout=20000"});
    admin_.SetPrompt(true);
  }
  void TearDown() override {
    dialogParent_.reset();
    SetPromptWindowProvider(nullptr);
  }

  // Runs `operate` on the setup window as soon as it is up, while the installer waits for it.
  void WhenTheWindowShows(std::function<void(QDialog&)> operate) {
    auto* poll = new QTimer(main_.get());
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, operate] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog == nullptr || !dialog->isVisible() || dialog->objectName() != "odbcSetupDialog")
          continue;
        poll->stop();
        poll->deleteLater();
        shown_ = true;
        parent_ = dialog->parentWidget();
        operate(*dialog);
        return;
      }
    });
    poll->start(10);
  }

  static std::string SystemValue(const char* section, const char* key) {
    char value[512] = {};
    SQLSetConfigMode(ODBC_SYSTEM_DSN);
    SQLGetPrivateProfileString(section, key, "", value, sizeof value, "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return value;
  }

  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QWidget> main_;
  std::unique_ptr<TDriverDialogParent> dialogParent_;
  TOEAdministrator admin_;
  bool shown_ = false;
  QWidget* parent_ = nullptr;
};

TEST_F(OdbcSetupWindowTest, WritesWhatTheOperatorAccepts) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  WhenTheWindowShows([](QDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>("dataSourceName");
    auto* attributes = dialog.findChild<QPlainTextEdit*>("attributes");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(name->text(), "MSZelmora");
    EXPECT_TRUE(attributes->toPlainText().contains("Timeout=20000"));
    name->setText("Zelmora iz okna");
    attributes->appendPlainText("Description=vneseno v oknu");
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_TRUE(admin_.CreateDataSource());
  EXPECT_TRUE(shown_);
  EXPECT_EQ(parent_, main_.get());
  admin_.RefreshDataSources();
  EXPECT_EQ(admin_.DriverOf("Zelmora iz okna"), "SQLite3");
  EXPECT_EQ(admin_.DriverOf("MSZelmora"), "");
  EXPECT_EQ(SystemValue("Zelmora iz okna", "Description"), "vneseno v oknu");
  EXPECT_EQ(SystemValue("Zelmora iz okna", "Timeout"), "20000");
}

TEST_F(OdbcSetupWindowTest, CancelingWritesNothingAndAnswersFalse) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  const std::string before = test::ReadWholeFile(test::PrivateOdbcDir() / "odbc.ini");
  WhenTheWindowShows([](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("dataSourceName")->setText("Drugo ime");
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_FALSE(admin_.CreateDataSource());
  EXPECT_TRUE(shown_);
  EXPECT_EQ(test::ReadWholeFile(test::PrivateOdbcDir() / "odbc.ini"), before);
}

// A name the profile cannot hold keeps the window open with a note; the operator corrects it.
TEST_F(OdbcSetupWindowTest, KeepsTheWindowOpenForAnInvalidName) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  bool stayedOpen = false;
  WhenTheWindowShows([&stayedOpen](QDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>("dataSourceName");
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    name->setText("Zelmora[2]");
    ok->click();
    stayedOpen = dialog.isVisible() && !dialog.findChild<QLabel*>("problem")->text().isEmpty();
    name->setText("Zelmora 2");
    ok->click();
  });
  EXPECT_TRUE(admin_.CreateDataSource());
  EXPECT_TRUE(stayedOpen);
  admin_.RefreshDataSources();
  EXPECT_EQ(admin_.DriverOf("Zelmora 2"), "SQLite3");
  EXPECT_EQ(admin_.DriverOf("Zelmora[2]"), "");
}

// A handle meant for another user-interface plugin holds a window of some other kind: the setup
// window still opens, as the caller asked for one, but takes nothing from that handle.
TEST_F(OdbcSetupWindowTest, TakesNoParentFromAHandleMeantForAnotherPlugin) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  ODBCINSTWND foreign{};
  std::strcpy(foreign.szUI, "odbcinstQ5");
  foreign.hWnd = reinterpret_cast<HWND>(main_->winId());
  SetPromptWindowProvider([&foreign] { return static_cast<SQLHWND>(&foreign); });
  WhenTheWindowShows([](QDialog& dialog) { dialog.accept(); });
  parent_ = main_.get();
  EXPECT_TRUE(admin_.CreateDataSource());
  EXPECT_TRUE(shown_);
  EXPECT_EQ(parent_, nullptr);
}

// Without Prompt the installer gets no parent window and the setup library writes silently.
TEST_F(OdbcSetupWindowTest, WritesSilentlyWithoutPrompt) {
  if (!test::InPrivateOdbcConfig()) return test::RerunInPrivateOdbcConfig();
  admin_.SetPrompt(false);
  WhenTheWindowShows([](QDialog& dialog) { dialog.reject(); });
  EXPECT_TRUE(admin_.CreateDataSource());
  QApplication::processEvents();
  EXPECT_FALSE(shown_);
  admin_.RefreshDataSources();
  EXPECT_EQ(admin_.DriverOf("MSZelmora"), "SQLite3");
}

}  // namespace
}  // namespace selvane
