/*
 * Starts copies of this program as child processes through posix_spawn, with stdin from /dev/null
 * and stdout and stderr sent to the given files. The caller reaps children with WaitForAnyChild
 * and hands each wait status to the matching WorkerProcess through Ended. After that, HowItEnded
 * and ExitStatus report the result, and PassOnOutput copies the two files to the run's streams. A
 * process still running when its object is destroyed is killed and reaped.
 */
#include "WorkerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace selvane::cli {

// Reading /proc/self/exe throws std::filesystem::filesystem_error where that link cannot be read.
std::string ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

WorkerProcess::WorkerProcess(const std::vector<std::string>& args, std::string outFile,
                             std::string errFile)
    : outFile_(std::move(outFile)), errFile_(std::move(errFile)) {
  const std::string program = ThisProgram();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  // argp points into argv's strings, so argv must not change before posix_spawn has run.
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Both files are created or truncated and readable only by the owner (0600).
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns its error number instead of setting errno, so that number is what gets
  // reported.
  const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
}

WorkerProcess::~WorkerProcess() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // The wait is retried after a signal so the killed child is reaped.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void WorkerProcess::Interrupt() const {
  if (Running()) kill(pid_, SIGINT);
}

void WorkerProcess::Ended(int waitStatus) { status_ = waitStatus; }

std::string WorkerProcess::HowItEnded() const {
  if (!status_) return "still running";
  // A child killed by SIGINT reads "signal 2"; one that called exit(1) reads "exit status 1".
  if (WIFSIGNALED(*status_)) return "signal " + std::to_string(WTERMSIG(*status_));
  return "exit status " + std::to_string(WEXITSTATUS(*status_));
}

int WorkerProcess::ExitStatus() const {
  // Gives -1 both before Ended is called and after a death by signal.
  return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
}

namespace {

void PassOn(const std::string& file, std::ostream& to) {
  std::ifstream in(file, std::ios::binary);
  // An empty file, or one that cannot be opened, writes nothing to the stream.
  if (in.peek() == std::ifstream::traits_type::eof()) return;
  to << in.rdbuf() << std::flush;
}

}  // namespace

void PassOnOutput(const WorkerProcess& process, std::ostream& out, std::ostream& err) {
  PassOn(process.OutFile(), out);
  PassOn(process.ErrFile(), err);
}

std::optional<TChildEnded> WaitForAnyChild() {
  int status = 0;
  const pid_t pid = waitpid(-1, &status, 0);
  if (pid < 0) {
    // An interrupted wait, such as one cut short by Ctrl-C, returns no child, so the caller can
    // react and then wait again.
    if (errno == EINTR) return std::nullopt;
    throw std::runtime_error(std::string("waiting for the --jobs processes failed: ") +
                             std::strerror(errno));
  }
  return TChildEnded{pid, status};
}

}  // namespace selvane::cli
