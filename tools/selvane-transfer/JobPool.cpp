/*
 * Runs jobs through a map of running processes keyed by process id. It fills free slots in index
 * order, waits for any child, and hands each one that ends to Finished before dropping it.
 */
#include "JobPool.h"

#include <map>
#include <utility>

#include "Interrupt.h"

namespace selvane::cli {

int RunJobs(int count, int atOnce, const TJobPool& pool) {
  std::map<pid_t, std::pair<int, std::unique_ptr<WorkerProcess>>> running;
  int next = 0;
  bool passedOn = false;
  InterruptOrTerminateAsAbort interrupt;
  while (true) {
    // After a stop, no new job is started.
    while (!Interrupted() && next < count && static_cast<int>(running.size()) < atOnce) {
      auto process = pool.Start(next);
      const pid_t pid = process->Id();
      running.emplace(pid, std::make_pair(next++, std::move(process)));
    }
    // The stop is passed on once. From then on, passedOn tells Finished, for every later end, that
    // its process was asked to stop.
    if (Interrupted() && !passedOn) {
      passedOn = true;
      for (auto& [pid, job] : running) job.second->Interrupt();
    }
    if (running.empty()) return next;
    const auto ended = WaitForAnyChild();
    // A wait that returns nothing, for example when a signal cuts it short, or a child not in the
    // map, just loops, which also re-checks for a stop.
    if (!ended) continue;
    const auto found = running.find(ended->pid);
    if (found == running.end()) continue;
    auto& [index, process] = found->second;
    process->Ended(ended->waitStatus);
    pool.Finished(index, *process, passedOn);
    running.erase(found);
  }
}

}  // namespace selvane::cli
