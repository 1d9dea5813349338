#include "TFolderReader.h"

#include "TApplication.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QEvent>

#include <condition_variable>
#include <exception>
#include <mutex>

struct TFolderReader::Job {
    files::ListingProgress progress;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;            // guarded by mutex
    files::NameList names;        // written by the worker before done
    std::exception_ptr failure;   // likewise, when the listing threw
    QObject* notify = nullptr;    // guarded by mutex; the reader, told when done
};

namespace {

// Posted to the reader by the worker when its job is done.
const QEvent::Type kReadingDone = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

TFolderReader::TFolderReader(QObject* parent, Receiver finished, std::function<void(std::size_t)> progress)
    : QObject(parent),
      finished_(std::move(finished)),
      progress_(std::move(progress))
{
    poll_.setInterval(50);  // only to tell how far a long reading has got
    connect(&poll_, &QTimer::timeout, this, &TFolderReader::PollGuarded);
}

TFolderReader::~TFolderReader() { Cancel(); }

void TFolderReader::Cancel()
{
    if (job_) {
        job_->progress.cancelled = true;
        // After this the worker posts nothing to this reader.
        const std::lock_guard lock(job_->mutex);
        job_->notify = nullptr;
    }
    job_.reset();
    poll_.stop();
}

bool TFolderReader::event(QEvent* event)
{
    if (event->type() != kReadingDone)
        return QObject::event(event);
    PollGuarded();
    return true;
}

// Outside any handler, a failed reading goes to the application.
void TFolderReader::PollGuarded()
{
    TApplication::Instance()->Run([this] { Poll(); });
}

void TFolderReader::Read(files::NativeString folder, std::chrono::milliseconds wait)
{
    Cancel();
    auto job = std::make_shared<Job>();
    job->notify = this;
    // The worker keeps its own share of the job and a copy of everything it
    // uses: it may outlive this reader.
    workers::Start([job, folder, lister = lister_, formats = formats_] {
        files::NameList names;
        std::exception_ptr failure;
        // Whatever the listing throws (no memory for a huge folder, say)
        // is the window's to report: here it would end the program.
        try {
            names = lister ? lister(folder, job->progress) : files::FindScreenFiles(folder, &job->progress, formats);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(job->mutex);
        job->names = std::move(names);
        job->failure = std::move(failure);
        job->done = true;
        job->finished.notify_all();
        if (job->notify)
            QCoreApplication::postEvent(job->notify, new QEvent(kReadingDone));
    });
    job_ = std::move(job);
    folder_ = std::move(folder);
    started_.start();

    // With no time to wait, the reading cannot be done yet: the window's
    // first paint looks again. A condition wait with no time left is not
    // free; at start-up it cost the window's thread about 90 us, and the
    // reading of a small folder then seldom finished before that paint.
    bool done = false;
    if (wait > std::chrono::milliseconds::zero()) {
        std::unique_lock lock(job_->mutex);
        done = job_->finished.wait_for(lock, wait, [this] { return job_->done; });
    }
    if (done)
        Poll();
    else
        poll_.start();
}

void TFolderReader::Poll()
{
    if (!job_)
        return;
    {
        const std::lock_guard lock(job_->mutex);
        if (!job_->done) {
            if (started_.elapsed() >= kQuietTime.count())
                progress_(job_->progress.entriesRead.load(std::memory_order_relaxed));
            return;
        }
    }
    files::NameList names = std::move(job_->names);
    const std::exception_ptr failure = job_->failure;
    job_.reset();
    poll_.stop();
    finished_(failure, std::move(names), std::move(folder_));
}
