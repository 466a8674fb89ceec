#pragma once

#include "DsnRequest.h"

namespace selvane::odbcsetup {

enum class TDialogOutcome { Accepted, Canceled, NotShown, Invalid };

// Shows the setup window for a request when the caller gave a window handle (an HODBCINSTWND,
// see SetupDialog.h) and the process runs a user interface that the plugin can use. On acceptance
// the request holds what the operator left in the window; values that the profile cannot take give
// Invalid and the error.
TDialogOutcome ShowSetupDialog(void* parentWindow, const char* driver, bool adding,
                               TDsnRequest& request, TSetupError& error);

}  // namespace selvane::odbcsetup
