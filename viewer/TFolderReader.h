// Reads a folder's screen files on a worker thread, so that a folder of a
// million entries or a slow network share never stalls the window. The
// worker owns nothing but its job; it hands over one finished, sorted name
// list, or what the listing threw, which the window's thread takes when it
// sees the job done.
#pragma once

#include "files.h"

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

class TFolderReader : public QObject {
    Q_OBJECT
public:
    // Lists `folder`, counting entries read and stopping when cancelled.
    using Lister = std::function<files::NameList(files::NativeView folder, files::ListingProgress& progress)>;
    // Receives a finished reading: the names, or what the listing threw,
    // which the receiver throws on to whoever asked.
    using Receiver =
        std::function<void(std::exception_ptr failure, files::NameList names, files::NativeString folder)>;

    TFolderReader(QObject* parent, Receiver finished, std::function<void(std::size_t entriesRead)> progress);
    // A reading in progress is cancelled; its worker ends on its own.
    ~TFolderReader() override;

    // Replaces the listing (tests slow it down).
    void setLister(Lister lister) { lister_ = std::move(lister); }
    // Which files the usual listing takes, from the next reading on.
    void setFormats(screen::Formats formats) { formats_ = formats; }

    // How long a reading runs before the progress callback starts telling.
    static constexpr std::chrono::milliseconds kQuietTime{100};

    // Starts reading `folder`, cancelling a reading in progress, whose
    // result is never delivered. A reading done within `wait` is delivered
    // before this returns; a later one when the window's thread sees it,
    // its failure then going to the application's handler.
    void Read(files::NativeString folder, std::chrono::milliseconds wait);
    void Cancel();
    bool Reading() const { return job_ != nullptr; }
    // Delivers the reading now if it is done.
    void Poll();
    // Poll, reporting a failure through the application.
    void PollGuarded();

protected:
    bool event(QEvent* event) override;

private:
    struct Job;

    Lister lister_;  // empty: the screen files under formats_
    screen::Formats formats_ = screen::Formats::Screen;
    Receiver finished_;
    std::function<void(std::size_t)> progress_;
    std::shared_ptr<Job> job_;
    files::NativeString folder_;
    QTimer poll_;
    QElapsedTimer started_;
};
