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
  void* parentWindow;  // the caller's parent window handle, as it came to ConfigDSN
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
#define SELVANE_SETUP_DIALOG_PLUGIN "libselvane_odbcsetup_qt.so"
