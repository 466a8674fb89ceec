#include "core/UiSeams.h"

namespace selvane {

UiSeams& Ui() {
  static UiSeams seams;
  return seams;
}

ScopedUiSeams::ScopedUiSeams(UiSeams seams) : previous_(std::move(Ui())) {
  Ui() = std::move(seams);
}

ScopedUiSeams::~ScopedUiSeams() { Ui() = std::move(previous_); }

void ProcessMessages() {
  if (Ui().processMessages) Ui().processMessages();
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  if (Ui().messageDlg) return Ui().messageDlg(text, type, buttons);
  return buttons == TMsgDlgButtons::mbOK ? TModalResult::mrOK : TModalResult::mrNo;
}

std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) {
  if (Ui().openFileDialog) return Ui().openFileDialog(request);
  return std::nullopt;
}

std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) {
  if (Ui().saveFileDialog) return Ui().saveFileDialog(request);
  return std::nullopt;
}

void ShowException(const std::string& message) {
  if (Ui().showException)
    Ui().showException(message);
  else
    MessageDlg(message, TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
}

}  // namespace selvane
