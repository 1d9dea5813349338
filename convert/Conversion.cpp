#include "Conversion.h"

#include "formats.h"
#include "screen_qt.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace convert {

namespace {

void Write(const files::NativeString& output, const std::vector<std::uint8_t>& png, bool replace)
{
    if (!files::WriteWhole(output, QByteArrayView(png.data(), static_cast<qsizetype>(png.size())), replace))
        throw EOutputExists();
}

// Under --update: whether `output` exists and is no older than `input`.
bool UpToDate(files::NativeView input, files::NativeView output)
{
    const std::optional<std::int64_t> written = files::ModifiedTime(output);
    if (!written)
        return false;
    const std::optional<std::int64_t> read = files::ModifiedTime(input);
    return read && *written >= *read;
}

}  // namespace

files::NativeString NumberedOutput(files::NativeView output, std::size_t number)
{
    const files::NativeString suffix = files::FromText(QStringLiteral("-%1").arg(number));
    const files::FolderAndName parts = files::SplitPath(output);
    const std::size_t dot = parts.name.rfind(files::NativeString::value_type('.'));
    const std::size_t at = output.size() - parts.name.size() + (dot == files::NativeString::npos || dot == 0 ? parts.name.size() : dot);
    files::NativeString numbered(output);
    numbered.insert(at, suffix);
    return numbered;
}

void ConvertOne(const Job& job, const Settings& settings)
{
    // An older PNG is replaced: it was made from an earlier file.
    const bool replace = settings.replace || settings.update;
    const std::string ending = screen::EndingOf(files::NativeView(files::SplitPath(job.input).name));
    const bool allScreens = settings.allScreens && screen::GameKind(ending) != nullptr;
    if (settings.update && !allScreens && UpToDate(job.input, job.output))
        return;
    QByteArray file;
    try {
        file = files::ReadPrefix(job.input, static_cast<qsizetype>(screen::ReadSize(ending)));
    } catch (const files::EFOpenError&) {
        // A folder named like a screen file is no screen: asked here, where
        // it is rare, rather than of every entry while planning.
        if (job.listed && files::KindOf(job.input) == files::EntryKind::Folder)
            return;
        throw;
    }
    if (allScreens) {
        const std::vector<screen::Inner> screens =
            screen::Screens(ending, screen::AsBytes(file), settings.choices.formats);
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const files::NativeString output = NumberedOutput(job.output, i + 1);
            if (!settings.update || !UpToDate(job.input, output))
                Write(output, PicturePng(screens[i], settings.choices, settings.sizing, settings.flash, settings.level), replace);
        }
        return;
    }
    Write(job.output, PicturePng(file, ending, settings.choices, settings.sizing, settings.flash, settings.level), replace);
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

int WorkersWithinMemory(int workers, const Settings& settings)
{
    // The most a picture of the kinds the run reads takes: the decoded
    // palette picture, and the one written (1 byte a pixel, or 4 when made
    // smaller by area, 4 more for the decoded colours), twice over for its
    // PNG, which is no larger. Every kind counts: other endings than the
    // screen's are read by their kinds under either choice.
    std::size_t largest = 0;
    for (const screen::Kind& kind : screen::Kinds()) {
        const screen::Layout& layout = *kind.layout;
        const QSize size = PictureSize(settings.sizing, QSize(layout.width, layout.height));
        const std::size_t natural = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
        const std::size_t bytesPerPixel = size.width() < layout.width ? 4 : 1;
        const std::size_t bytes =
            static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * bytesPerPixel +
            natural * (bytesPerPixel == 4 ? 5 : 1);
        largest = std::max(largest, 2 * bytes);
    }
    const std::size_t perWorker = largest + (std::size_t{1} << 20);
    const auto fit = static_cast<int>(std::min<std::size_t>(kWorkersMemory / perWorker, 1024));
    return std::clamp(workers, 1, std::max(fit, 1));
}

std::string RunJobs(const std::vector<Job>& jobs, const Settings& settings, int workers, Progress& progress,
                    const std::function<void(const Failure&)>& onFailure, const std::function<void()>& onTick)
{
    std::atomic<std::size_t> next{0};
    std::mutex mutex;  // guards onFailure and `running`
    std::condition_variable finished;
    std::size_t running = 0;
    const auto work = [&](bool alone) {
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
            if (alone && onTick)
                onTick();
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_one();
    };

    const std::size_t count =
        std::clamp<std::size_t>(static_cast<std::size_t>(WorkersWithinMemory(workers, settings)), 1,
                                std::max<std::size_t>(jobs.size(), 1));
    std::string refused;
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::lock_guard lock(mutex);
        try {
            threads.emplace_back(work, false);
        } catch (const std::system_error& error) {
            // Out of threads, or of memory for their stacks: the workers
            // started do the work.
            refused = error.code().message();
            break;
        } catch (const std::bad_alloc&) {
            refused = "out of memory";
            break;
        }
        ++running;
    }
    if (threads.empty()) {
        // Not one: this thread does it alone.
        running = 1;
        work(true);
        return refused;
    }
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, kTickInterval, [&] { return running == 0; })) {
        if (onTick) {
            lock.unlock();
            onTick();
            lock.lock();
        }
    }
    return refused;
}

int DefaultWorkerCount() { return std::max(1, QThread::idealThreadCount()); }

}  // namespace convert
