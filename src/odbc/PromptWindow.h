#pragma once

#include <sql.h>
#include <sqlext.h>

#include <functional>

namespace selvane {

// The window that driver and installer dialogs take as parent. The application installs a
// provider that answers its main window's native handle; without one the parent is null.
using TPromptWindowProvider = std::function<SQLHWND()>;

void SetPromptWindowProvider(TPromptWindowProvider provider);
SQLHWND PromptWindow();

}  // namespace selvane
