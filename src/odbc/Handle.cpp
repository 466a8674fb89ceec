#include "odbc/Handle.h"

#include "odbc/Env.h"
#include "odbc/OCLError.h"

namespace selvane {

THbase::THbase() : life_(std::make_shared<THandleLife>()) { life_->object = this; }

THbase::~THbase() {
  life_->destroying = true;
  life_->object = nullptr;
}

bool THbase::Init() {
  if (after_init_) after_init_(*this);
  return true;
}

bool THbase::Terminate() {
  if (before_terminate_) before_terminate_(*this);
  return true;
}

SQLRETURN THbase::Check(SQLRETURN code) {
  ret_code_ = code;
  if (!IsSuccess(code)) {
    // The environment reports through itself: it may be the process environment under
    // construction, which GlobalEnv() cannot hand out yet.
    auto* env = dynamic_cast<THenv*>(this);
    (env != nullptr ? env : &GlobalEnv())->Error().RaiseError(*this, code);
  }
  return code;
}

void TChildren::Remove(THbase& child) {
  items_.remove_if([&, done = false](THbase* p) mutable {
    if (done || p != &child) return false;
    done = true;
    return true;
  });
}

void TChildren::TerminateAll() {
  while (!items_.empty()) {
    THbase* first = items_.front();
    first->Terminate();
    // A child whose Terminate left it listed (it was not allocated) must not stall the loop.
    if (!items_.empty() && items_.front() == first) items_.pop_front();
  }
}

bool TChildren::Contains(const THbase& child) const {
  for (THbase* p : items_)
    if (p == &child) return true;
  return false;
}

int TChildren::Count() const {
  int n = 0;
  for ([[maybe_unused]] THbase* p : items_) ++n;
  return n;
}

}  // namespace selvane
