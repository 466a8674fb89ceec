#pragma once

// A process of this program started by a run with --jobs: its standard output and error go to
// files of the run's own, its input is empty. The object owns the process: one still running
// when the object goes is killed and waited for, so that no copy goes on behind a run that
// has ended.

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace selvane::cli {

class WorkerProcess {
 public:
  // Starts this program with `args`. Fails with std::runtime_error when it cannot.
  WorkerProcess(const std::vector<std::string>& args, std::string outFile, std::string errFile);
  ~WorkerProcess();
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  pid_t Id() const { return pid_; }
  // Asks the process to stop as Ctrl-C does.
  void Interrupt() const;
  // Takes the wait status the caller reaped (see WaitForAnyChild).
  void Ended(int waitStatus);
  bool Running() const { return !status_; }
  // "exit status N" or "signal N", once ended.
  std::string HowItEnded() const;
  int ExitStatus() const;
  const std::string& OutFile() const { return outFile_; }
  const std::string& ErrFile() const { return errFile_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outFile_;
  std::string errFile_;
};

// What the process printed on its standard output and error, passed on as it is.
void PassOnOutput(const WorkerProcess& process, std::ostream& out, std::ostream& err);

// Waits for any child of this process to end: its id and wait status. Nothing when the wait
// was interrupted by a signal (so that the caller may look at what the signal asked).
struct TChildEnded {
  pid_t pid;
  int waitStatus;
};
std::optional<TChildEnded> WaitForAnyChild();

// This program's own file, to start it again.
std::string ThisProgram();

}  // namespace selvane::cli
