#include "DialogPlugin.h"

#include <dlfcn.h>
#include <odbcinst.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SetupDialog.h"

namespace selvane::odbcsetup {
namespace {

// The window needs a running Qt user interface; a process without one never loads the plugin
// (and with it the toolkit) just to find that out.
bool ProcessRunsQt() {
  void* widgets = dlopen("libQt6Widgets.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (widgets == nullptr) return false;
  dlclose(widgets);
  return true;
}

SelvaneSetupDialogFunction LoadPlugin() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ShowSetupDialog), &info) == 0 || info.dli_fname == nullptr)
    return nullptr;
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
         SELVANE_SETUP_DIALOG_PLUGIN;
  // Kept loaded for good: a toolkit plugin must not be unloaded while the toolkit runs.
  void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (plugin == nullptr) return nullptr;
  return reinterpret_cast<SelvaneSetupDialogFunction>(dlsym(plugin, SELVANE_SETUP_DIALOG_SYMBOL));
}

// The caller's window when its handle is meant for this plugin; a handle meant for another
// plugin holds a window of an unknown kind, which is never used.
void* NativeParent(const void* parentWindow) {
  const auto* window = static_cast<const ODBCINSTWND*>(parentWindow);
  return std::strncmp(window->szUI, SELVANE_SETUP_DIALOG_UI, sizeof window->szUI) == 0
             ? static_cast<void*>(window->hWnd)
             : nullptr;
}

std::vector<char> Buffer(const std::string& text, std::size_t size) {
  std::vector<char> buffer(std::max(size, text.size() + 1), '\0');
  std::copy(text.begin(), text.end(), buffer.begin());
  return buffer;
}

}  // namespace

TDialogOutcome ShowSetupDialog(void* parentWindow, const char* driver, bool adding,
                               TDsnRequest& request, TSetupError& error) {
  if (parentWindow == nullptr || !ProcessRunsQt()) return TDialogOutcome::NotShown;
  const SelvaneSetupDialogFunction show = LoadPlugin();
  if (show == nullptr) return TDialogOutcome::NotShown;

  std::vector<char> name = Buffer(request.Name, 256);
  std::vector<char> lines = Buffer(AttributeLines(request), 16384);
  SelvaneSetupDialogData data{NativeParent(parentWindow),
                              driver,
                              adding ? 1 : 0,
                              name.data(),
                              name.size(),
                              lines.data(),
                              lines.size()};
  const int result = show(&data);
  if (result == kSelvaneSetupNoWindow) return TDialogOutcome::NotShown;
  if (result != kSelvaneSetupAccepted) return TDialogOutcome::Canceled;

  name.back() = '\0';
  lines.back() = '\0';
  TDsnRequest edited;
  edited.Name = name.data();
  if (!IsValidDsnName(edited.Name)) {
    error = {ODBC_ERROR_INVALID_DSN, "invalid data source name: " + edited.Name};
    return TDialogOutcome::Invalid;
  }
  if (auto bad = ParseAttributeLines(lines.data(), edited)) {
    error = *bad;
    return TDialogOutcome::Invalid;
  }
  request = std::move(edited);
  return TDialogOutcome::Accepted;
}

}  // namespace selvane::odbcsetup
