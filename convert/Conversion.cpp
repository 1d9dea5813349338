#include "Conversion.h"

#include "formats.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace convert {

void ConvertOne(const Job& job, const Settings& settings)
{
    const QByteArray file = files::ReadPrefix(job.input, static_cast<qsizetype>(screen::kReadSize));
    const std::string ending = screen::EndingOf(files::NativeView(files::SplitPath(job.input).name));
    const QByteArray png = EncodePng(Picture(file, ending, settings.choices, settings.sizing));
    if (!files::WriteWhole(job.output, png, settings.replace))
        throw EOutputExists();
}

Failure Describe(const Job& job, const std::exception& error)
{
    if (const auto* open = dynamic_cast<const files::EFOpenError*>(&error))
        return {job.input, "cannot open: " + open->reason()};
    if (const auto* read = dynamic_cast<const files::EReadError*>(&error))
        return {job.input, "cannot read: " + read->reason()};
    if (const auto* create = dynamic_cast<const files::EFCreateError*>(&error))
        return {job.output, "cannot write: " + create->reason()};
    if (dynamic_cast<const EOutputExists*>(&error))
        return {job.output, error.what()};
    if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const files::EOutOfMemory*>(&error))
        return {job.input, "out of memory"};
    return {job.input, error.what()};
}

void RunJobs(const std::vector<Job>& jobs, const Settings& settings, int workers, Progress& progress,
             const std::function<void(const Failure&)>& onFailure, const std::function<void()>& onTick)
{
    std::atomic<std::size_t> next{0};
    std::mutex mutex;  // guards onFailure and `running`
    std::condition_variable finished;
    std::size_t running = 0;
    const auto work = [&] {
        for (;;) {
            if (progress.stop.load(std::memory_order_relaxed))
                break;
            const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= jobs.size())
                break;
            try {
                ConvertOne(jobs[index], settings);
            } catch (const std::exception& error) {
                progress.failed.fetch_add(1, std::memory_order_relaxed);
                const std::lock_guard lock(mutex);
                onFailure(Describe(jobs[index], error));
            }
            progress.done.fetch_add(1, std::memory_order_relaxed);
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_one();
    };

    const std::size_t count = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(1, workers)), 1,
                                                      std::max<std::size_t>(jobs.size(), 1));
    std::vector<std::jthread> threads;
    threads.reserve(count);
    {
        const std::lock_guard lock(mutex);
        running = count;
    }
    for (std::size_t i = 0; i < count; ++i)
        threads.emplace_back(work);
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, kTickInterval, [&] { return running == 0; })) {
        if (onTick) {
            lock.unlock();
            onTick();
            lock.lock();
        }
    }
}

int DefaultWorkerCount() { return std::max(1, QThread::idealThreadCount()); }

}  // namespace convert
