/*
 * Fills the UiSeams hooks for a run without a window. Messages and exceptions go to err as single
 * lines prefixed "selvane-transfer: ", a yes/no question is answered No and every other question
 * OK, and file dialogs return no file. err is held by reference, so it must outlive the seams.
 */
#include "CommandLineSeams.h"

#include <optional>

namespace selvane::cli {

std::string PlainLines(const std::string& text) {
  // Every "\r\n" becomes "\n", also where that makes a new one: a run of '\r' before a '\n'
  // goes whole.
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      std::size_t end = i;
      while (end < text.size() && text[end] == '\r') ++end;
      // A run of '\r' before '\n' is dropped whole: "a\r\r\nb\n\n" gives "a\nb", and trailing
      // newlines are trimmed so the caller's "\n" is never doubled.
      if (end < text.size() && text[end] == '\n') {
        i = end - 1;
        continue;
      }
    }
    plain += text[i];
  }
  while (!plain.empty() && plain.back() == '\n') plain.pop_back();
  return plain;
}

UiSeams CommandLineSeams(std::ostream& err) {
  UiSeams seams;
  seams.processMessages = [] {};
  seams.messageDlg = [&err](const std::string& text, TMsgDlgType, TMsgDlgButtons buttons) {
    err << "selvane-transfer: " << PlainLines(text) << "\n";
    return buttons == TMsgDlgButtons::mbYesNo ? TModalResult::mrNo : TModalResult::mrOK;
  };
  seams.openFileDialog = [](const FileDialogRequest&) { return std::optional<std::string>(); };
  seams.saveFileDialog = seams.openFileDialog;
  seams.showException = [&err](const std::string& message) {
    err << "selvane-transfer: " << PlainLines(message) << "\n";
  };
  return seams;
}

}  // namespace selvane::cli
