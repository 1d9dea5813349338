// A call made on a worker thread for the window, so that a file system that
// stops answering never holds the window's thread. One call at a time: a
// newer call supersedes the one in progress, whose result is never
// delivered. The worker owns nothing but its call's share; it may outlive
// this object.
#pragma once

#include "TApplication.h"
#include "Workers.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

template <typename Result>
class TWorkerCall {
public:
    // Receives a finished call: its result, or what it threw, which the
    // receiver throws on to whoever asked.
    using Receiver = std::function<void(std::exception_ptr failure, Result result)>;

    // Results are delivered on `context`'s thread, never after it is gone.
    TWorkerCall(QObject* context, Receiver finished) : context_(context), finished_(std::move(finished)) {}
    ~TWorkerCall() { Cancel(); }
    TWorkerCall(const TWorkerCall&) = delete;
    TWorkerCall& operator=(const TWorkerCall&) = delete;

    // Runs `work` on a worker. A call done within `wait` is delivered
    // before this returns, its failure thrown from here; a later one when
    // the context's thread sees it, its failure then going to the
    // application's handler.
    void Start(std::function<Result()> work, std::chrono::milliseconds wait)
    {
        Cancel();
        auto call = std::make_shared<Call>();
        call->owner = this;
        workers::Start([call, work = std::move(work)] {
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(call->mutex);
            call->result = std::move(result);
            call->failure = std::move(failure);
            call->done = true;
            call->finished.notify_all();
            if (TWorkerCall* owner = call->owner)
                QMetaObject::invokeMethod(
                    owner->context_,
                    [owner, call] { TApplication::Instance()->Run([owner, &call] { owner->Deliver(call); }); },
                    Qt::QueuedConnection);
        });
        current_ = call;
        if (wait <= std::chrono::milliseconds::zero())
            return;
        bool done = false;
        {
            std::unique_lock lock(call->mutex);
            done = call->finished.wait_for(lock, wait, [&call] { return call->done; });
        }
        if (done)
            Deliver(call);
    }

    // The call in progress is never delivered; its worker ends on its own.
    void Cancel()
    {
        if (!current_)
            return;
        {
            // After this the worker posts nothing for this object.
            const std::lock_guard lock(current_->mutex);
            current_->owner = nullptr;
        }
        current_.reset();
    }

    bool Running() const { return current_ != nullptr; }

private:
    struct Call {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;                 // guarded by mutex
        std::optional<Result> result;      // written by the worker before done
        std::exception_ptr failure;        // likewise, when the work threw
        TWorkerCall* owner = nullptr;      // guarded by mutex; told when done
    };

    // Hands over `call`'s outcome, unless a newer call has superseded it
    // or it was delivered already.
    void Deliver(const std::shared_ptr<Call>& call)
    {
        if (call != current_)
            return;
        Cancel();
        finished_(call->failure, call->failure ? Result() : std::move(*call->result));
    }

    QObject* context_;
    Receiver finished_;
    std::shared_ptr<Call> current_;
};
