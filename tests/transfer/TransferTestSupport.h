#pragma once

// Helpers of the transfer tests.

#include <deque>
#include <string>
#include <vector>

#include "core/UiSeams.h"

namespace selvane::transfertest {

// Seams that record every message and answer confirmations from a script; a confirmation
// nobody scripted is a test failure, recorded as such.
struct RecordedUi {
  struct Message {
    std::string text;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
  };
  std::vector<Message> messages;
  std::deque<TModalResult> answers;
  std::vector<std::string> unanswered;
  std::vector<std::string> failures;
  int pumps = 0;

  UiSeams Seams() {
    UiSeams seams;
    seams.messageDlg = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
      messages.push_back({text, type, buttons});
      if (buttons == TMsgDlgButtons::mbOK) return TModalResult::mrOK;
      if (answers.empty()) {
        unanswered.push_back(text);
        return TModalResult::mrNo;
      }
      const TModalResult answer = answers.front();
      answers.pop_front();
      return answer;
    };
    seams.processMessages = [this] { ++pumps; };
    seams.showException = [this](const std::string& message) { failures.push_back(message); };
    return seams;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Message& m : messages) out.push_back(m.text);
    return out;
  }
};

}  // namespace selvane::transfertest
