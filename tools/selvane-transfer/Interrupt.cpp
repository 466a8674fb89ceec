#include "Interrupt.h"

#include <csignal>

namespace selvane::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;
extern "C" void OnInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptAsAbort::InterruptAsAbort() {
  interrupted = 0;
  previous_ = std::signal(SIGINT, OnInterrupt);
}

InterruptAsAbort::~InterruptAsAbort() { std::signal(SIGINT, previous_); }

bool Interrupted() { return interrupted != 0; }

}  // namespace selvane::cli
