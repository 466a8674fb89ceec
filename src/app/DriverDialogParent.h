#pragma once

#include <odbcinst.h>

#include <QPointer>
#include <QWidget>

namespace selvane {

// Gives the ODBC layer a window as the parent of driver and installer dialogs, for as long as
// this object lives (one at a time: it installs the process's prompt-window provider and
// removes it again).
//
// The handle is in the form the driver manager's installer reads every window handle: an
// ODBCINSTWND naming the project's setup window plugin, with the window's native id as hWnd,
// which is what the project's setup library takes as its dialog's parent. The driver manager's
// own driver-connect prompt finds no such prompt in that plugin, so it never hands the window
// to a plugin of another toolkit; a driver that ignores the handle only sees a pointer that
// stays valid.
class TDriverDialogParent {
 public:
  explicit TDriverDialogParent(QWidget& window);
  ~TDriverDialogParent();
  TDriverDialogParent(const TDriverDialogParent&) = delete;
  TDriverDialogParent& operator=(const TDriverDialogParent&) = delete;

  // The handle for the window; null once the window is gone.
  SQLHWND Handle();

 private:
  QPointer<QWidget> window_;
  ODBCINSTWND handle_{};
};

}  // namespace selvane
