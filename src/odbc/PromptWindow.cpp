#include "odbc/PromptWindow.h"

namespace selvane {

namespace {
TPromptWindowProvider& Provider() {
  static TPromptWindowProvider provider;
  return provider;
}
}  // namespace

void SetPromptWindowProvider(TPromptWindowProvider provider) { Provider() = std::move(provider); }

SQLHWND PromptWindow() {
  const auto& provider = Provider();
  return provider ? provider() : nullptr;
}

}  // namespace selvane
