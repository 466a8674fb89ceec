#pragma once

// Ctrl-C as the run's abort button.

namespace selvane::cli {

// Ctrl-C asks the run to stop, for as long as the object lives. Making one forgets an earlier
// Ctrl-C.
class InterruptAsAbort {
 public:
  InterruptAsAbort();
  ~InterruptAsAbort();
  InterruptAsAbort(const InterruptAsAbort&) = delete;
  InterruptAsAbort& operator=(const InterruptAsAbort&) = delete;

 private:
  void (*previous_)(int);
};

// Whether Ctrl-C was pressed since the last InterruptAsAbort was made.
bool Interrupted();

}  // namespace selvane::cli
