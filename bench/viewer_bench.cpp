// The window at speed and at scale: each row times our code beside a
// baseline in the same run (offscreen, medians of repetitions) and prints
// "row: ratio (goal)". The memory row compares peak resident memory of two
// child runs of this program.
#include "RatioReporter.h"
#include "TApplication.h"
#include "TImage.h"
#include "TListBox.h"
#include "Unit1.h"
#include "files.h"
#include "screen_qt.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 9;

QByteArray ArtScreen()
{
    QByteArray file(6912, '\0');
    for (int i = 0; i < 6144; ++i)
        file[i] = static_cast<char>((i * 7) % 5 == 0 ? 0x3C : 0x00);
    for (int i = 6144; i < 6912; ++i)
        file[i] = static_cast<char>(0x38 | (i % 7));
    return file;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// 100,000 entries, half of them screen files with mixed-case extensions.
const QTemporaryDir& BigFolder()
{
    static const QTemporaryDir folder = [] {
        QTemporaryDir dir;
        const char* extensions[] = {".scr", ".SCR", ".Scr", ".txt"};
        for (int i = 0; i < 100000; ++i) {
            const bool screen = i % 2 == 0;
            const QString name = QString("entry%1%2").arg(i, 6, 10, QChar('0')).arg(
                screen ? extensions[(i / 2) % 3] : extensions[3]);
            WriteFile(dir.filePath(name), {});
        }
        return dir;
    }();
    return folder;
}

// A folder of `count` empty entries named prefix + number, one in two a
// screen file, made once and removed when the program ends.
QTemporaryDir MakeFolder(int count, const QString& prefix)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path()) + '/';
    for (int i = 0; i < count; ++i) {
        const QByteArray name = path + prefix.toLatin1() + QByteArray::number(i) + (i % 2 == 0 ? ".scr" : ".txt");
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            std::abort();
        ::close(fd);
    }
    return dir;
}

constexpr int kMillion = 1000000;

const QTemporaryDir& MillionFolder()
{
    static const QTemporaryDir folder = MakeFolder(kMillion, "s");
    return folder;
}

// The same count of names, each starting with the same 30 bytes.
const QTemporaryDir& MillionLongPrefixFolder()
{
    static const QTemporaryDir folder = MakeFolder(kMillion, QString(30, 'p'));
    return folder;
}

const QTemporaryDir& SmallFolder()
{
    static const QTemporaryDir folder = [] {
        QTemporaryDir dir;
        for (int i = 0; i < 10; ++i)
            WriteFile(dir.filePath(QString("screen%1.scr").arg(i)), ArtScreen());
        WriteFile(dir.filePath("other.scr"), QByteArray(6912, '\x55'));
        QImage picture = screen::ToQImage(ArtScreen());
        picture.save(dir.filePath("picture.png"));
        return dir;
    }();
    return folder;
}

// Sets a flag when the watched widget gets its first paint event.
class PaintWatcher : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void ProcessEventsUntilPainted(QWidget& widget)
{
    PaintWatcher watcher;
    widget.installEventFilter(&watcher);
    widget.show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    widget.removeEventFilter(&watcher);
}

// Runs `body` once per iteration and reports its own measured time.
template <typename Body>
void TimeEach(benchmark::State& state, Body body)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        body();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
    }
}

// --- list fill -------------------------------------------------------------

void WaitUntilListed(TForm1& form)
{
    while (form.ListBox1->Reading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
}

void ListFillOurs(benchmark::State& state)
{
    TForm1 form;
    form.DirectoryEdit1->setText(BigFolder().path());
    form.show();
    TimeEach(state, [&] {
        form.ListScreenFiles();
        WaitUntilListed(form);
        form.ListBox1->repaint();
    });
    if (form.ListBox1->Count() != 50000)
        state.SkipWithError("wrong count");
}

void ListFillBaseline(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(BigFolder().path());
    TimeEach(state, [&] {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.constData());
        while (const dirent* entry = readdir(dir))
            if (files::IsScreenFileName(entry->d_name))
                names.emplace_back(entry->d_name);
        closedir(dir);
        benchmark::DoNotOptimize(names.data());
    });
}

// --- game files ------------------------------------------------------------

// 60,000 empty entries, one in two a file of `endings` in turn.
QTemporaryDir MakeMixedFolder(const std::vector<QString>& endings)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path()) + '/';
    for (int i = 0; i < 60000; ++i) {
        const QString ending = i % 2 == 0 ? endings[static_cast<std::size_t>(i / 2) % endings.size()] : ".txt";
        const QByteArray name = path + "game" + QByteArray::number(i) + QFile::encodeName(ending);
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            std::abort();
        ::close(fd);
    }
    return dir;
}

const QTemporaryDir& GameFolder()
{
    static const QTemporaryDir folder =
        MakeMixedFolder({".tzx", ".TAP", ".z80", ".Sna", ".szx", ".trd", ".scl", ".$C", ".zip"});
    return folder;
}

const QTemporaryDir& ScreenFolder()
{
    static const QTemporaryDir folder = MakeMixedFolder({".scr", ".SCR", ".Scr"});
    return folder;
}

// Listing 30,000 game files with all formats chosen, beside listing as
// many screens: names only, no file read.
void ListFolder(benchmark::State& state, const QTemporaryDir& folder, screen::Formats formats)
{
    TForm1 form({screen::Colours::Plain, formats});
    form.DirectoryEdit1->setText(folder.path());
    form.show();
    TimeEach(state, [&] {
        form.ListScreenFiles();
        WaitUntilListed(form);
        form.ListBox1->repaint();
    });
    if (form.ListBox1->Count() != 30000)
        state.SkipWithError("wrong count");
}

void ListGamesOurs(benchmark::State& state) { ListFolder(state, GameFolder(), screen::Formats::All); }
void ListGamesBaseline(benchmark::State& state) { ListFolder(state, ScreenFolder(), screen::Formats::Screen); }

// --- sorting names that share a long prefix ---------------------------------

void SortLongPrefixOurs(benchmark::State& state)
{
    const files::NativeString folder = files::FromText(MillionLongPrefixFolder().path());
    TimeEach(state, [&] { benchmark::DoNotOptimize(files::FindScreenFiles(folder).Size()); });
}

void SortLongPrefixBaseline(benchmark::State& state)
{
    const files::NativeString folder = files::FromText(MillionFolder().path());
    TimeEach(state, [&] { benchmark::DoNotOptimize(files::FindScreenFiles(folder).Size()); });
}

// --- the event loop while a million entries are read ------------------------

// The longest the event loop went without running a 1 ms timer, from the
// moment the folder is entered until its list is shown.
double LongestStallMs(const QString& folder)
{
    TForm1 form;
    form.show();
    ProcessEventsUntilPainted(form);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(1);
    QTimer::singleShot(0, [&] {
        form.DirectoryEdit1->setText(folder);
        form.ListScreenFiles();
    });
    while (form.ListBox1->Count() == 0 || form.ListBox1->Reading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form.ListBox1->repaint();
    QCoreApplication::processEvents();
    const qint64 now = clock.elapsed();
    return static_cast<double>(std::max(longest, now - last));
}

// --- start-up --------------------------------------------------------------

void StartUpOurs(benchmark::State& state)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(SmallFolder().path());
    TimeEach(state, [] {
        TForm1 Form1;
        ProcessEventsUntilPainted(Form1);
    });
    QDir::setCurrent(previous);
}

// Started in a folder of a million entries: the window shows at once.
void StartUpMillionOurs(benchmark::State& state)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(MillionFolder().path());
    TimeEach(state, [] {
        TForm1 Form1;
        ProcessEventsUntilPainted(Form1);
    });
    QDir::setCurrent(previous);
}

// The same controls showing the same names, without our window's code.
void StartUpBaseline(benchmark::State& state)
{
    const QStringList names = QDir(SmallFolder().path()).entryList({"*.scr"}, QDir::Files, QDir::Name);
    TimeEach(state, [&names] {
        QWidget window;
        window.resize(751, 377);
        auto* edit = new QLineEdit(".", &window);
        edit->setGeometry(0, 0, 233, 21);
        auto* list = new QListWidget(&window);
        list->setGeometry(0, 24, 233, 353);
        list->addItems(names);
        auto* check = new QCheckBox("Stretch", &window);
        check->setGeometry(240, 0, 97, 17);
        auto* image = new QLabel(&window);
        image->setGeometry(240, 24, 505, 353);
        ProcessEventsUntilPainted(window);
    });
}

// --- open and show ---------------------------------------------------------

void OpenOurs(benchmark::State& state)
{
    TForm1 form;
    form.DirectoryEdit1->setText(SmallFolder().path());
    form.ListScreenFiles();
    ProcessEventsUntilPainted(form);
    int row = 0;
    TimeEach(state, [&] {
        row = row == 0 ? 1 : 0;  // a change of selection each time
        form.ListBox1->SetItemIndex(row);
        form.Image1->repaint();
    });
}

class PictureWidget : public QWidget {
public:
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(QPoint(0, 0), picture); }
};

void OpenBaseline(benchmark::State& state)
{
    const QString png = QDir(SmallFolder().path()).filePath("picture.png");
    PictureWidget widget;
    widget.resize(256, 192);
    ProcessEventsUntilPainted(widget);
    TimeEach(state, [&] {
        widget.picture = QImage(png);
        widget.repaint();
    });
}

// --- stretched paint -------------------------------------------------------

void StretchedPaintOurs(benchmark::State& state)
{
    TImage view;
    view.setPicture(screen::ToQImage(ArtScreen()));
    view.setStretch(true);
    view.resize(1920, 1080);
    ProcessEventsUntilPainted(view);
    TimeEach(state, [&] { view.repaint(); });
}

class FilledWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 255)); }
};

void FillBaseline(benchmark::State& state, QSize size)
{
    FilledWidget widget;
    widget.resize(size);
    ProcessEventsUntilPainted(widget);
    TimeEach(state, [&] { widget.repaint(); });
}

void StretchedPaintBaseline(benchmark::State& state) { FillBaseline(state, {1920, 1080}); }

// A new picture each time, stretched over the view and painted.
void NewStretchedPicture(benchmark::State& state, QSize size)
{
    const QImage pictures[] = {screen::ToQImage(ArtScreen()), screen::ToQImage(QByteArray(6912, '\x55'))};
    TImage view;
    view.setPicture(pictures[0]);
    view.setStretch(true);
    view.resize(size);
    ProcessEventsUntilPainted(view);
    int which = 0;
    TimeEach(state, [&] {
        which ^= 1;
        view.setPicture(pictures[which]);
        view.repaint();
    });
}

void NewStretched1080Ours(benchmark::State& state) { NewStretchedPicture(state, {1920, 1080}); }
void NewStretched1080Baseline(benchmark::State& state) { FillBaseline(state, {1920, 1080}); }
void NewStretched4kOurs(benchmark::State& state) { NewStretchedPicture(state, {3840, 2160}); }
void NewStretched4kBaseline(benchmark::State& state) { FillBaseline(state, {3840, 2160}); }

void Register(const char* name, void (*function)(benchmark::State&), int iterations)
{
    benchmark::RegisterBenchmark(name, function)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

// --- memory ----------------------------------------------------------------

// Peak resident memory of this process, in KiB.
long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return 0;
}

// Child run: show the window on `folder`, print peak memory, exit.
int MemoryChild(const char* folder)
{
    TForm1 form;
    form.DirectoryEdit1->setText(QString::fromLocal8Bit(folder));
    form.ListScreenFiles();
    ProcessEventsUntilPainted(form);
    form.ListBox1->scrollToBottom();
    form.ListBox1->repaint();
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
}

double ChildPeakMiB(const QString& program, const QString& folder)
{
    QProcess child;
    child.start(program, {"--memory-child", folder});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    application.setApplicationDisplayName("Orvane");
    if (argc == 3 && std::strcmp(argv[1], "--memory-child") == 0)
        return MemoryChild(argv[2]);

    Register("list fill/ours", ListFillOurs, 5);
    Register("list fill/baseline", ListFillBaseline, 5);
    Register("start-up/ours", StartUpOurs, 40);
    Register("start-up/baseline", StartUpBaseline, 40);
    Register("open and show/ours", OpenOurs, 200);
    Register("open and show/baseline", OpenBaseline, 200);
    Register("stretched paint/ours", StretchedPaintOurs, 50);
    Register("stretched paint/baseline", StretchedPaintBaseline, 50);
    Register("new stretched picture 1080p/ours", NewStretched1080Ours, 50);
    Register("new stretched picture 1080p/baseline", NewStretched1080Baseline, 50);
    Register("new stretched picture 4K/ours", NewStretched4kOurs, 20);
    Register("new stretched picture 4K/baseline", NewStretched4kBaseline, 20);
    Register("start-up in a million entries/ours", StartUpMillionOurs, 10);
    Register("start-up in a million entries/baseline", StartUpBaseline, 10);
    Register("names sharing 30 bytes/ours", SortLongPrefixOurs, 3);
    Register("names sharing 30 bytes/baseline", SortLongPrefixBaseline, 3);
    Register("list 30,000 game files/ours", ListGamesOurs, 5);
    Register("list 30,000 game files/baseline", ListGamesBaseline, 5);

    // Each row makes its folders before its timing starts, so a run of a
    // few rows (--benchmark_filter) makes only theirs.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto printRatio = [&](const char* row, double goal) {
        const std::string name = row;
        std::printf("%s: %.2fx (goal <= %.1fx)\n", row,
                    reporter.Ratio(name + "/ours", name + "/baseline"), goal);
    };
    printRatio("list fill", 1.3);
    printRatio("start-up", 1.2);
    printRatio("open and show", 0.5);
    printRatio("stretched paint", 3.0);
    printRatio("new stretched picture 1080p", 3.0);
    printRatio("new stretched picture 4K", 3.0);
    printRatio("start-up in a million entries", 1.2);
    printRatio("names sharing 30 bytes", 1.5);
    printRatio("list 30,000 game files", 1.2);
    if (reporter.Ratio("list fill/ours", "list fill/baseline") == 0) {
        benchmark::Shutdown();  // a filtered run: the rows below take the large folders
        return 0;
    }
    std::printf("longest event-loop stall while a million entries are listed: %.0f ms (goal <= 50 ms)\n",
                LongestStallMs(MillionFolder().path()));

    QTemporaryDir empty;
    const QString self = QCoreApplication::applicationFilePath();
    const double full = ChildPeakMiB(self, BigFolder().path());
    const double bare = ChildPeakMiB(self, empty.path());
    std::printf("memory: %+.1f MiB (goal <= +15 MiB)\n", full - bare);
    benchmark::Shutdown();
}
