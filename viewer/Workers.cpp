#include "Workers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace workers {

namespace {

// How long the ending program waits for jobs, all cancelled by then, to
// stop. A job stuck in a dead network mount must not hold up the exit, so
// this is bounded.
constexpr std::chrono::milliseconds kExitWait{2000};

// Idle threads are kept a while, so that each job does not start a thread
// of its own. When the application object goes, it waits a while for them:
// a thread still reading while the program tears down its statics has had
// Windows programs killed at exit.
QThreadPool& Pool()
{
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        qAddPostRoutine([] { WaitForDone(kExitWait); });
        return threads;
    }();
    return *pool;
}

}  // namespace

void Start(std::function<void()> job)
{
    QThreadPool& pool = Pool();
    // Every thread busy, perhaps stuck for good: one more, so that this job
    // starts now instead of queueing behind them.
    if (!pool.tryStart(job)) {
        pool.setMaxThreadCount(pool.maxThreadCount() + 1);
        pool.start(std::move(job));
    }
}

bool WaitForDone(std::chrono::milliseconds timeout)
{
    return Pool().waitForDone(static_cast<int>(timeout.count()));
}

}  // namespace workers
