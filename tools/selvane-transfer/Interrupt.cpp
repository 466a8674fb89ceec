/*
 * Holds one flag that the signal handler sets and both guards share. Each guard installs the
 * handler when it is made and restores the previous handler when it goes.
 */
#include "Interrupt.h"

namespace selvane::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;
extern "C" void OnInterrupt(int) { interrupted = 1; }
// InterruptAsAbort objects alive.
int listening = 0;

}  // namespace

InterruptAsAbort::InterruptAsAbort() {
  // Only the outermost InterruptAsAbort clears the flag, so a Ctrl-C already caught under an
  // enclosing guard still counts inside a nested one.
  if (listening++ == 0) interrupted = 0;
  previous_ = std::signal(SIGINT, OnInterrupt);
}

InterruptAsAbort::~InterruptAsAbort() {
  std::signal(SIGINT, previous_);
  --listening;
}

InterruptOrTerminateAsAbort::InterruptOrTerminateAsAbort() {
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Flags of 0 leave out SA_RESTART, so a blocking wait returns early when either signal arrives.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &previousInterrupt_);
  sigaction(SIGTERM, &action, &previousTerminate_);
}

InterruptOrTerminateAsAbort::~InterruptOrTerminateAsAbort() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
}

bool Interrupted() { return interrupted != 0; }

}  // namespace selvane::cli
