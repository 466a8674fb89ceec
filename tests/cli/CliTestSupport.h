#pragma once

// Runs the project's programs and scripts as a user would, and reads what they left behind.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace selvane::clitest {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A program started and not yet waited for; its stdout and stderr go to files in `work`.
struct Started {
  pid_t pid = -1;
  std::filesystem::path work;
};

// Starts `argv` with the process's environment changed by `env` (an empty value removes the
// variable).
inline Started Start(const std::vector<std::string>& argv, const std::filesystem::path& work,
                     const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (env.count(entry.substr(0, entry.find('='))) == 0) variables.push_back(entry);
  }
  for (const auto& [name, value] : env)
    if (!value.empty()) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  std::filesystem::create_directories(work);
  const std::string outFile = (work / "stdout.txt").string();
  const std::string errFile = (work / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("could not start " + argv[0]);
  return {pid, work};
}

// Waits for a started program to end.
inline Outcome Finish(const Started& started) {
  int status = 0;
  waitpid(started.pid, &status, 0);
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadFile(started.work / "stdout.txt");
  outcome.err = ReadFile(started.work / "stderr.txt");
  return outcome;
}

// Runs `argv` to its end, as Start does.
inline Outcome Run(const std::vector<std::string>& argv, const std::filesystem::path& work,
                   const std::map<std::string, std::string>& env = {}) {
  return Finish(Start(argv, work, env));
}

inline std::string Describe(const Outcome& o) {
  return "exit status " + std::to_string(o.status) + "\n--- stdout\n" + o.out + "--- stderr\n" +
         o.err;
}

}  // namespace selvane::clitest
