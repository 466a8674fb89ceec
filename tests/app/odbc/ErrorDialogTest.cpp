#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "app/odbc/ErrorDialog.h"

namespace selvane {
namespace {

// The window tests need an application object; a test program whose main makes one keeps it.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "app_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);  // gtest owns it

// What the dialog shows of the current record.
struct Shown {
  std::string message, state, native;
  bool prevEnabled, nextEnabled;
  bool operator==(const Shown&) const = default;
};
Shown Current(const TOEErrorDialog& d) {
  return {d.Memo1()->toPlainText().toStdString(), d.Edit1()->text().toStdString(),
          d.Edit2()->text().toStdString(), d.Button3()->isEnabled(), d.Button4()->isEnabled()};
}
void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{" << s.message << ", " << s.state << ", " << s.native << ", prev " << s.prevEnabled
      << ", next " << s.nextEnabled << "}";
}

TEST(ErrorDialogTest, OpensCollapsedOnTheFirstRecordAndTogglesItsDetails) {
  QGuiApplication::setApplicationDisplayName("Prenos");
  EODBC error(nullptr, {{"08001", 101, "Povezava ni uspela: čšžČŠŽ"}, {"01000", 0, "drugi"}},
              SQL_ERROR);
  error.Next();  // the dialog starts from record 0 whatever the exception's index
  TOEErrorDialog dialog;
  dialog.SetHeadline("Cannot connect hdbcLevo to database.");
  dialog.SetError(error);
  dialog.show();

  EXPECT_EQ(dialog.windowTitle(), "Database Error: Prenos");
  EXPECT_EQ(dialog.Label1()->text(), "Cannot connect hdbcLevo to database.");
  EXPECT_EQ(Current(dialog), (Shown{"Povezava ni uspela: čšžČŠŽ", "08001", "101", false, true}));
  EXPECT_EQ(dialog.Button1()->text(), "OK");
  EXPECT_TRUE(dialog.Button1()->isDefault());

  struct Step {
    int height;
    const char* caption;
  };
  EXPECT_EQ(dialog.height(), 86);  // up to the line above the details
  EXPECT_EQ(dialog.width(), 291);
  EXPECT_EQ(dialog.Button2()->text(), "Details >>");
  for (const Step& step : {Step{245, "Details <<"}, Step{86, "Details >>"}}) {
    dialog.Button2()->click();
    EXPECT_EQ(dialog.height(), step.height);
    EXPECT_EQ(dialog.Button2()->text(), step.caption);
  }
}

TEST(ErrorDialogTest, StepsThroughTheRecordsAndStopsAtEitherEnd) {
  EODBC error(nullptr, {{"42S02", 7, "prvi"}, {"01000", 0, "drugi"}, {"HY000", -3, "tretji"}},
              SQL_ERROR);
  TOEErrorDialog dialog;
  dialog.SetError(error);
  dialog.show();
  const Shown first{"prvi", "42S02", "7", false, true};
  const Shown second{"drugi", "01000", "0", true, true};
  const Shown third{"tretji", "HY000", "-3", true, true};
  const Shown thirdAtEnd{"tretji", "HY000", "-3", true, false};
  const Shown firstAtStart{"prvi", "42S02", "7", false, true};

  struct Step {
    QPushButton* button;
    Shown expected;
  };
  const Step steps[] = {
      {dialog.Button4(), second},
      {dialog.Button4(), third},
      {dialog.Button4(), thirdAtEnd},
      {dialog.Button3(), second},
      {dialog.Button3(), {"prvi", "42S02", "7", true, true}},
      {dialog.Button3(), firstAtStart},
      {dialog.Button4(), second},
  };
  EXPECT_EQ(Current(dialog), first);
  for (const Step& step : steps) {
    step.button->click();
    EXPECT_EQ(Current(dialog), step.expected);
  }
}

TEST(ErrorDialogTest, WithOneRecordBothStepsStayOnIt) {
  EODBC error(nullptr, {{"08S01", 35, "edini"}}, SQL_ERROR);
  TOEErrorDialog dialog;
  dialog.SetError(error);
  dialog.show();
  dialog.Button4Click();
  EXPECT_EQ(Current(dialog), (Shown{"edini", "08S01", "35", true, false}));
  EXPECT_EQ(error.ErrorIndex(), 0);
  dialog.Button3Click();
  EXPECT_EQ(Current(dialog), (Shown{"edini", "08S01", "35", false, true}));
  EXPECT_EQ(error.ErrorIndex(), 0);
}

TEST(ErrorDialogTest, ShowODBCErrorIsModalAndReturnsWhenClosed) {
  EODBC error(nullptr, {{"08001", 0, "ni povezave"}}, SQL_ERROR);
  std::string seenHeadline, seenMessage;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TOEErrorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seenHeadline = dialog->Label1()->text().toStdString();
    seenMessage = dialog->Memo1()->toPlainText().toStdString();
    dialog->Button1()->click();
  });
  ShowODBCError(error, "Cannot connect hdbcDesno to database.");
  EXPECT_EQ(seenHeadline, "Cannot connect hdbcDesno to database.");
  EXPECT_EQ(seenMessage, "ni povezave");
}

}  // namespace
}  // namespace selvane
