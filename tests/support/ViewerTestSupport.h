// Helpers for the window tests: folders of screen files, expected pictures,
// and a watcher that answers the application's message boxes.
#pragma once

#include "files.h"

#include <QByteArray>
#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// A name as the file layer holds it, from the bytes a test wrote it with.
files::NativeString NativeName(const QByteArray& bytes);

// A temporary folder that tests fill with entries of every kind.
class ScreenFolder {
public:
    ScreenFolder();
    ~ScreenFolder();
    ScreenFolder(const ScreenFolder&) = delete;
    ScreenFolder& operator=(const ScreenFolder&) = delete;

    QString Path() const { return dir_.path(); }
    // The path of an entry as the window builds it: folder, "/", name.
    QByteArray EntryPath(const QByteArray& name) const;

    void WriteFile(const QByteArray& name, const QByteArray& bytes) const;
    void MakeFolder(const QByteArray& name) const;
    // Sets the file's size; growing it adds no blocks where the file system can.
    void Resize(const QByteArray& name, std::uint64_t size) const;
#if !defined(_WIN32)
    void MakeFifo(const QByteArray& name) const;
    void MakeLink(const QByteArray& name, const QByteArray& target) const;
#endif

private:
    QTemporaryDir dir_;
};

// A screen file of seeded random bytes.
QByteArray RandomScreen(std::uint32_t seed);
// A screen file with no pixel set: every cell shows `attribute`'s paper.
QByteArray PaperScreen(std::uint8_t attribute);
// The picture that `file` shows, pixel by pixel from the format's closed
// form (not through the decoder), as an RGB32 image.
QImage ExpectedPicture(const QByteArray& file);
// The 0xAARRGGBB colour of PAPER `index`.
QRgb PaperColour(std::uint8_t index);

struct ShownMessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// While alive, records each modal message box that comes up and presses its
// OK button, so that the real failure handler runs without a person.
class MessageBoxWatcher : public QObject {
    Q_OBJECT
public:
    MessageBoxWatcher();
    const std::vector<ShownMessageBox>& Shown() const { return shown_; }

private:
    void Check();

    QTimer timer_;
    std::vector<ShownMessageBox> shown_;
};

// Holds listings or questions about a path, as a network share that
// stopped answering does, until released; cancelling them does not help.
// Bounded only so that a window that waits on it fails rather than hangs.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> waiting{0};

    void Wait()
    {
        ++waiting;
        std::unique_lock lock(mutex);
        opened.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
        --waiting;
    }
    void Open()
    {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

class TForm1;
class QWidget;

// The names in the window's list, as it shows them.
QStringList ListedNames(const TForm1& form);
// Types a folder into the field and presses Enter, as a user does, and
// waits until the list has its names.
void EnterFolder(TForm1& form, const QString& folder);
// What the widget shows, in device pixels (QT_SCALE_FACTOR=2 doubles them).
QImage Grab(QWidget* widget);
// Each pixel of `picture` as a scale x scale square, pixel by pixel.
QImage Enlarged(const QImage& picture, int scale);

// Waits (handling events) until the window's list has its folder's names:
// folders are read on a worker thread, and a loaded machine may take longer
// than the window waits before it lets a reading finish on its own.
void WaitUntilListed(const TForm1& form);

// Runs the test object under the application object that the program uses,
// with a settings folder of its own.
int RunViewerTest(QObject& test, int argc, char** argv);

#define ORVANE_VIEWER_TEST_MAIN(TestClass)         \
    int main(int argc, char** argv)                \
    {                                              \
        TestClass test;                            \
        return RunViewerTest(test, argc, argv);    \
    }
