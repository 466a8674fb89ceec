#pragma once

// The seam between the setup library and its optional setup window. The window lives in a
// plugin (libselvane_odbcsetup_qt.so, beside the setup library) so that the setup library itself
// never depends on a user-interface toolkit; the plugin exports one C function of this type.

#include <stddef.h>

extern "C" {

// What the window shows and what the operator may change. `name` and `attributes` are filled
// by the caller and rewritten by the window when the operator accepts; `attributes` holds
// keyword=value lines separated by LF.
struct SelvaneSetupDialogData {
  // The native id (a QWidget's winId) of the caller's window, or null when the caller's handle
  // was meant for another user interface; the window then opens without a parent.
  void* parentWindow;
  const char* driver;
  int adding;  // 1 when a data source is added, 0 when an existing one is configured
  char* name;
  size_t nameSize;
  char* attributes;
  size_t attributesSize;
};

enum SelvaneSetupDialogResult {
  kSelvaneSetupAccepted = 1,
  kSelvaneSetupCanceled = 0,
  // No window can be shown in this process (no running user interface); the setup library
  // then goes on without one.
  kSelvaneSetupNoWindow = -1,
};

typedef int (*SelvaneSetupDialogFunction)(SelvaneSetupDialogData* data);

}  // extern "C"

// The name under which the plugin exports its function.
#define SELVANE_SETUP_DIALOG_SYMBOL "SelvaneOdbcSetupDialog"

// A window handle reaches ConfigDSN as the driver manager's installer passes every window
// handle: a pointer to an ODBCINSTWND (odbcinst.h), whose szUI names the user-interface plugin
// (file name without "lib" and extension) that its hWnd is meant for. A caller that gives this
// plugin's name puts its window's native id in hWnd; the installer, finding no driver-connect
// prompt in this plugin, shows none of its own with such a handle.
#define SELVANE_SETUP_DIALOG_UI "selvane_odbcsetup_qt"
#define SELVANE_SETUP_DIALOG_PLUGIN "lib" SELVANE_SETUP_DIALOG_UI ".so"
