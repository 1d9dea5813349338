// Threads for work that may block on the file system. A share that stops
// answering holds its job's thread for good: a new job never waits behind
// such jobs, it gets a thread of its own.
#pragma once

#include <chrono>
#include <functional>

namespace workers {

// Runs `job` on a worker thread at once, however many earlier jobs are still
// running. When the application object goes, it waits a bounded time for
// running jobs, which have been cancelled by then.
void Start(std::function<void()> job);

// Waits up to `timeout` for every running job to end; whether they have.
bool WaitForDone(std::chrono::milliseconds timeout);

}  // namespace workers
