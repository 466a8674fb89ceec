#pragma once

// Ctrl-C as the run's abort button.

#include <csignal>

namespace selvane::cli {

// Ctrl-C asks the run to stop, for as long as the object lives. Making one forgets an earlier
// Ctrl-C, unless it is made while another lives: a process started by a run with --jobs
// listens from its start, so that a stop passed on before its copy began is not lost.
class InterruptAsAbort {
 public:
  InterruptAsAbort();
  ~InterruptAsAbort();
  InterruptAsAbort(const InterruptAsAbort&) = delete;
  InterruptAsAbort& operator=(const InterruptAsAbort&) = delete;

 private:
  void (*previous_)(int);
};

// For a run that waits on processes of its own: Ctrl-C and a termination request (SIGTERM)
// both ask it to stop, and interrupt the wait (no restart), so that it can pass the request
// on at once. Making one forgets an earlier Ctrl-C.
class InterruptOrTerminateAsAbort {
 public:
  InterruptOrTerminateAsAbort();
  ~InterruptOrTerminateAsAbort();
  InterruptOrTerminateAsAbort(const InterruptOrTerminateAsAbort&) = delete;
  InterruptOrTerminateAsAbort& operator=(const InterruptOrTerminateAsAbort&) = delete;

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
};

// Whether Ctrl-C (or, while an InterruptOrTerminateAsAbort lives, SIGTERM) came since the
// last of them was made.
bool Interrupted();

}  // namespace selvane::cli
