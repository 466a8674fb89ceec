#pragma once

// Jobs run by processes of this program, a bounded number at once, started in their order.
// Ctrl-C or SIGTERM is passed on to every running process (as Ctrl-C, which each takes as its
// abort button), and no job starts after it; the pool still waits for every process it
// started, so that what each did is told.

#include <functional>
#include <memory>

#include "WorkerProcess.h"

namespace selvane::cli {

struct TJobPool {
  // Starts job `index` (counted from 0).
  std::function<std::unique_ptr<WorkerProcess>(int index)> Start;
  // Told as each process ends, in the order they end. `stopAsked`: the stop was passed on to
  // the process.
  std::function<void(int index, const WorkerProcess& process, bool stopAsked)> Finished;
};

// Runs jobs 0 .. count-1, up to `atOnce` at a time. The number of jobs started: fewer than
// `count` only after a stop.
int RunJobs(int count, int atOnce, const TJobPool& pool);

}  // namespace selvane::cli
