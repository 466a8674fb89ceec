#include "app/DriverDialogParent.h"

#include <cstring>

#include "odbc/PromptWindow.h"
#include "odbcsetup/SetupDialog.h"

namespace selvane {

TDriverDialogParent::TDriverDialogParent(QWidget& window) : window_(&window) {
  static_assert(sizeof SELVANE_SETUP_DIALOG_UI <= sizeof handle_.szUI);
  std::memcpy(handle_.szUI, SELVANE_SETUP_DIALOG_UI, sizeof SELVANE_SETUP_DIALOG_UI);
  SetPromptWindowProvider([this] { return Handle(); });
}

TDriverDialogParent::~TDriverDialogParent() { SetPromptWindowProvider(nullptr); }

SQLHWND TDriverDialogParent::Handle() {
  if (window_.isNull()) return nullptr;
  // Asked at each use: the native window may be made only now, or made anew.
  handle_.hWnd = reinterpret_cast<HWND>(window_->winId());
  return &handle_;
}

}  // namespace selvane
