#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/AppTestSupport.h"
#include "app/QtUiSeams.h"

namespace selvane {
namespace {

class QtUiSeamsTest : public testing::Test {
 protected:
  QtUiSeamsTest() { test::EnsureApplication(); }
  ScopedUiSeams seams_{QtUiSeams()};
};

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  QStringList buttons;
};

// Reads the next message box and presses the button with `answer` as object name, or Escape
// when `answer` is empty.
void AnswerBox(SeenBox& seen, const QString& answer) {
  test::WhenModal([&seen, answer](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      ADD_FAILURE() << "not a message box";
      modal->close();
      return;
    }
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    if (answer.isEmpty()) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
    } else if (auto* button = box->findChild<QAbstractButton*>(answer)) {
      button->click();
    } else {
      ADD_FAILURE() << "no button " << answer.toStdString();
      box->close();
    }
  });
}

TEST_F(QtUiSeamsTest, MessageBoxesOfEveryKindAnswerAsPressed) {
  struct Case {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    const char* press;  // "" for Escape
    const char* title;
    QMessageBox::Icon icon;
    TModalResult result;
  };
  const Case cases[] = {
      {TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK, "OK", "Opozorilo", QMessageBox::Warning,
       TModalResult::mrOK},
      {TMsgDlgType::mtError, TMsgDlgButtons::mbOK, "OK", "Napaka", QMessageBox::Critical,
       TModalResult::mrOK},
      {TMsgDlgType::mtInformation, TMsgDlgButtons::mbOK, "", "Informacija",
       QMessageBox::Information, TModalResult::mrOK},
      {TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo, "Yes", "Potrditev",
       QMessageBox::Question, TModalResult::mrYes},
      {TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo, "No", "Potrditev",
       QMessageBox::Question, TModalResult::mrNo},
      // Closing a question without answering it is a No.
      {TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo, "", "Potrditev", QMessageBox::Question,
       TModalResult::mrNo},
      {TMsgDlgType::mtWarning, TMsgDlgButtons::mbYesNo, "Yes", "Opozorilo", QMessageBox::Warning,
       TModalResult::mrYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " pressing '" + c.press + "'");
    SeenBox seen;
    AnswerBox(seen, QString::fromUtf8(c.press));
    const TModalResult result = MessageDlg(
        "Prijava v banko podatkov ni bila uspešna!\r\n\r\n<b>čšž</b>", c.type, c.buttons);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
    EXPECT_EQ(seen.icon, c.icon);
    // Line breaks become Qt's, and a driver's text is never read as markup.
    EXPECT_EQ(seen.text,
              QString::fromUtf8("Prijava v banko podatkov ni bila uspešna!\n\n<b>čšž</b>"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    const QStringList expected =
        c.buttons == TMsgDlgButtons::mbOK
            ? QStringList{"OK"}
            : QStringList{QString::fromUtf8("&Da"), QString::fromUtf8("&Ne")};
    EXPECT_EQ(seen.buttons, expected);
  }
}

TEST_F(QtUiSeamsTest, DefaultErrorReportShowsTheMessage) {
  SeenBox seen;
  AnswerBox(seen, "");
  RunHandler([] { throw std::runtime_error("Field 'Database' not found"); });
  EXPECT_EQ(seen.title, "Selvane");
  EXPECT_EQ(seen.text, "Field 'Database' not found");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST_F(QtUiSeamsTest, ProcessMessagesDeliversPendingEvents) {
  bool delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  ProcessMessages();
  EXPECT_TRUE(delivered);
}

TEST(QtNameFilters, WindowsFiltersBecomeQtFilters) {
  struct Case {
    const char* windows;
    QStringList qt;
  };
  const Case cases[] = {
      {"", {}},
      {"Podjetje (*.db)|*.db", {"Podjetje (*.db)"}},
      {"sqlPodjetje (*.db)|*.db", {"sqlPodjetje (*.db)"}},
      {"Tabele|*.db;*.DB|Vse datoteke|*.*", {"Tabele (*.db *.DB)", "Vse datoteke (*.*)"}},
      {"Tabele (*.db;*.DB)|*.db;*.DB", {"Tabele (*.db *.DB)"}},
      {"|*.db", {"*.db (*.db)"}},
      {"Brez vzorca", {}},
      {"Prazno||Vse|*.*", {"Vse (*.*)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(QtNameFilters(c.windows), c.qt) << c.windows;
}

TEST(DefaultSuffix, TakesTheExtensionWithoutWildcardOrDot) {
  const std::pair<const char*, const char*> cases[] = {{"*.db", "db"}, {".db", "db"}, {"db", "db"},
                                                       {"", ""},       {"*.*", ""},   {"*", ""}};
  for (const auto& [given, suffix] : cases) EXPECT_EQ(DefaultSuffix(given), suffix) << given;
}

class FileDialogTest : public QtUiSeamsTest {
 protected:
  FileDialogTest() {
    EXPECT_TRUE(dir_.isValid());
    QFile existing(dir_.filePath("Podjetje.db"));
    EXPECT_TRUE(existing.open(QIODevice::WriteOnly));
  }

  FileDialogRequest Request() const {
    FileDialogRequest request;
    request.initialDir = dir_.path().toStdString();
    request.fileName = "Podjetje.db";
    request.defaultExt = "*.db";
    request.filter = "Podjetje (*.db)|*.db";
    return request;
  }

  // Reads the next file dialog; picks `name` in it, or cancels when `name` is empty.
  void Answer(const QString& name) {
    test::WhenModal([this, name](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) {
        ADD_FAILURE() << "not a file dialog";
        modal->close();
        return;
      }
      title_ = dialog->windowTitle();
      directory_ = dialog->directory().absolutePath();
      filters_ = dialog->nameFilters();
      overwriteAsked_ = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      if (name.isEmpty()) {
        dialog->reject();
        return;
      }
      dialog->selectFile(name);
      static_cast<QDialog*>(dialog)->accept();  // public in the base, protected here
    });
  }

  QTemporaryDir dir_;
  QString title_;
  QString directory_;
  QStringList filters_;
  bool overwriteAsked_ = true;
};

TEST_F(FileDialogTest, OpenStartsWhereAskedAndReturnsTheChosenFile) {
  FileDialogRequest request = Request();
  request.title = "Odpiranje tabele podjetij";
  Answer("Podjetje.db");
  const std::optional<std::string> chosen = OpenFileDialog(request);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QString::fromStdString(*chosen), dir_.filePath("Podjetje.db"));
  EXPECT_EQ(title_, "Odpiranje tabele podjetij");
  EXPECT_EQ(directory_, QDir(dir_.path()).absolutePath());
  EXPECT_EQ(filters_, QStringList{"Podjetje (*.db)"});

  Answer("");
  EXPECT_FALSE(OpenFileDialog(request).has_value());
}

TEST_F(FileDialogTest, SaveAddsTheDefaultSuffixAndLeavesTheOverwriteQuestionToTheCaller) {
  Answer("sqlPodjetje");
  std::optional<std::string> chosen = SaveFileDialog(Request());
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QString::fromStdString(*chosen), dir_.filePath("sqlPodjetje.db"));
  EXPECT_EQ(title_, QString::fromUtf8("Shrani kot"));

  Answer("Podjetje.db");
  chosen = SaveFileDialog(Request());
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(QString::fromStdString(*chosen), dir_.filePath("Podjetje.db"));
  EXPECT_FALSE(overwriteAsked_);
}

}  // namespace
}  // namespace selvane
