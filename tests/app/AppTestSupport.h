#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/UiSeams.h"

class QWidget;

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace selvane::test {

// Checks that the test program's application object is there (offscreen unless another
// platform was asked for).
void EnsureApplication();

// Seams that record what would have been shown and give scripted answers.
struct ScriptedUi {
  struct Message {
    std::string text;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
  };
  std::vector<Message> messages;
  std::deque<TModalResult> answers;
  std::vector<std::string> failures;

  UiSeams Seams();
};

// Runs `act` on the next modal window once the event loop shows it.
void WhenModal(std::function<void(QWidget*)> act);

}  // namespace selvane::test
