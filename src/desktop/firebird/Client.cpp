#include "desktop/firebird/Client.h"

#include <ibase.h>

#include <array>

#include "core/Exception.h"

namespace selvane::firebird {

namespace {

bool engineStarted = false;

}  // namespace

Firebird::IMaster* Master() {
  static Firebird::IMaster* master = (engineStarted = true, Firebird::fb_get_master_interface());
  return master;
}

void ShutdownEngine() {
  if (!engineStarted) return;
  engineStarted = false;
  fb_shutdown(0, fb_shutrsn_app_stopped);
}

Firebird::IUtil* Util() { return Master()->getUtilInterface(); }

Status::Status() : status_(Master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

bool Status::Failed() const {
  return (const_cast<Firebird::CheckStatusWrapper&>(wrapper_).getState() &
          Firebird::IStatus::STATE_ERRORS) != 0;
}

std::string Status::Message() const {
  std::array<char, 2048> buffer{};
  Util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size() - 1),
                       const_cast<Firebird::CheckStatusWrapper*>(&wrapper_));
  std::string text(buffer.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void Status::Check() {
  if (!Failed()) return;
  std::string message = Message();
  wrapper_.init();
  throw EDatabaseError(message);
}

}  // namespace selvane::firebird
