#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvane {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };
enum class TMsgDlgButtons { mbOK, mbYesNo };
enum class TModalResult { mrNone, mrOK, mrCancel, mrYes, mrNo };

struct FileDialogRequest {
  std::string title;
  std::string initialDir;
  std::string fileName;
  std::string defaultExt;
  std::string filter;  // "Description|*.db|..." pairs
};

// The few things the libraries need from whatever shows the window. The application installs
// its Qt implementations at start; tests install scripted ones. Until then nothing is shown:
// messages answer OK/No, dialogs are cancelled, and pumping does nothing.
struct UiSeams {
  std::function<void()> processMessages;
  std::function<TModalResult(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)>
      messageDlg;
  std::function<std::optional<std::string>(const FileDialogRequest&)> openFileDialog;
  std::function<std::optional<std::string>(const FileDialogRequest&)> saveFileDialog;
  // The default error report: what an event handler shows for a failure it did not handle.
  std::function<void(const std::string& message)> showException;
};

UiSeams& Ui();

// Installs seams for a scope and puts the previous ones back afterwards.
class ScopedUiSeams {
 public:
  explicit ScopedUiSeams(UiSeams seams);
  ~ScopedUiSeams();
  ScopedUiSeams(const ScopedUiSeams&) = delete;
  ScopedUiSeams& operator=(const ScopedUiSeams&) = delete;

 private:
  UiSeams previous_;
};

void ProcessMessages();
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
std::optional<std::string> OpenFileDialog(const FileDialogRequest& request);
std::optional<std::string> SaveFileDialog(const FileDialogRequest& request);
void ShowException(const std::string& message);

// Runs an event handler so that nothing escapes it: a failure is shown by the default error
// report and the caller carries on.
template <class F>
void RunHandler(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown failure");
  }
}

}  // namespace selvane
