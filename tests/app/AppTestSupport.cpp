#include "app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <memory>

namespace selvane::test {

void EnsureApplication() {
  ASSERT_NE(QApplication::instance(), nullptr) << "the test program's main creates it";
}

UiSeams ScriptedUi::Seams() {
  UiSeams seams;
  seams.messageDlg = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    messages.push_back({text, type, buttons});
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected message: " << text;
      return buttons == TMsgDlgButtons::mbOK ? TModalResult::mrOK : TModalResult::mrNo;
    }
    const TModalResult answer = answers.front();
    answers.pop_front();
    return answer;
  };
  seams.showException = [this](const std::string& message) { failures.push_back(message); };
  seams.openFileDialog = [](const FileDialogRequest&) -> std::optional<std::string> {
    ADD_FAILURE() << "unexpected open dialog";
    return std::nullopt;
  };
  seams.saveFileDialog = [](const FileDialogRequest&) -> std::optional<std::string> {
    ADD_FAILURE() << "unexpected save dialog";
    return std::nullopt;
  };
  seams.processMessages = [] { QCoreApplication::processEvents(); };
  return seams;
}

void WhenModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act = std::move(act)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      act(modal);
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal window appeared";
    }
  });
  timer->start(10);
}

}  // namespace selvane::test
