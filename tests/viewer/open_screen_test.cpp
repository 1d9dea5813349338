// Opening the selected entry: the picture shown, moving with the keys, and
// each failure's message box.
#include "TApplication.h"
#include "TListBox.h"
#include "Unit1.h"
#include "Workers.h"
#include "support/Emulation.h"
#include "support/ViewerTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace {

void ShowFolder(TForm1& form, const ScreenFolder& folder)
{
    form.DirectoryEdit1->setText(folder.Path());
    form.ListScreenFiles();
    WaitUntilListed(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

int RowOf(const TForm1& form, const QByteArray& name)
{
    for (int row = 0; row < form.ListBox1->Count(); ++row)
        if (form.ListBox1->ItemName(row) == NativeName(name))
            return row;
    return -1;
}

void ClickEntry(TForm1& form, const QByteArray& name)
{
    const QModelIndex index = form.ListBox1->model()->index(RowOf(form, name), 0);
    QVERIFY(index.isValid());
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                      form.ListBox1->visualRect(index).center());
}

// Holds the reading of the file named `name`, as a network share that
// stopped answering does, until released (at the latest when it goes);
// other files read as usual.
class SlowFile {
public:
    explicit SlowFile(const QByteArray& name) : name_(NativeName(name)) {}
    ~SlowFile() { Release(); }
    SlowFile(const SlowFile&) = delete;
    SlowFile& operator=(const SlowFile&) = delete;

    TForm1::FileRead Read() const
    {
        return [gate = gate_, name = name_](files::NativeView file, qsizetype maxBytes) {
            if (files::SplitPath(file).name == name) {
                std::unique_lock lock(gate->mutex);
                gate->released.wait(lock, [&gate] { return gate->open; });
            }
            return files::ReadPrefix(file, maxBytes);
        };
    }
    void Release() const
    {
        const std::lock_guard lock(gate_->mutex);
        gate_->open = true;
        gate_->released.notify_all();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    files::NativeString name_;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// Whether the view shows `colour` where the picture sits.
bool ViewShows(TForm1& form, QRgb colour)
{
    const QImage shown = Grab(form.Image1);
    return shown.pixel(shown.width() / 2, shown.height() / 2) == colour;
}

#if !defined(_WIN32)
// Waits until process `pid` is blocked opening a FIFO for writing, as
// Linux reports it; elsewhere waits long enough for a shell to get there.
void WaitUntilWaitingForAReader(qint64 pid)
{
    QFile wchan(QString("/proc/%1/wchan").arg(pid));
    for (int i = 0; i < 500; ++i) {
        if (wchan.open(QIODevice::ReadOnly)) {
            if (wchan.readAll() == "wait_for_partner")
                return;
            wchan.close();
        }
        QTest::qWait(10);
    }
}
#endif

}  // namespace

class OpenScreenTest : public QObject {
    Q_OBJECT

private slots:
    void clickShowsTheDecodedPictureExactly()
    {
        const ScreenFolder folder;
        const QByteArray file = RandomScreen(1);
        folder.WriteFile("art.scr", file);
        TForm1 form;
        ShowFolder(form, folder);

        ClickEntry(form, "art.scr");

        const QImage expected = ExpectedPicture(file);
        QCOMPARE(form.Image1->Picture(), expected);
        // What reaches the screen: the view's pixels where the picture sits.
        const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect at = TImage::PictureRect(form.Image1->size(), expected.size(), true, false);
        QCOMPARE(shown.copy(at), expected);
    }

    // Only the bytes the picture uses are read: a huge sparse file opens at
    // once and shows its first 6912 bytes (here all zero: black).
    void hugeFileShowsItsFirstBytes()
    {
        const ScreenFolder folder;
        folder.WriteFile("huge.scr", QByteArray());
        folder.Resize("huge.scr", std::uint64_t{64} << 30);  // 64 GiB, no blocks used
        TForm1 form;
        ShowFolder(form, folder);

        const MessageBoxWatcher boxes;
        ClickEntry(form, "huge.scr");

        QVERIFY(boxes.Shown().empty());
        QCOMPARE(form.Image1->Picture(), ExpectedPicture(QByteArray(6912, '\0')));
    }

    void arrowKeysOpenEachEntryInTurn()
    {
        const ScreenFolder folder;
        folder.WriteFile("1.scr", PaperScreen(1 << 3));
        folder.WriteFile("2.scr", PaperScreen(2 << 3));
        folder.WriteFile("3.scr", PaperScreen(3 << 3));
        TForm1 form;
        ShowFolder(form, folder);
        form.ListBox1->setFocus(Qt::TabFocusReason);
        QVERIFY(form.Image1->Picture().isNull());

        const auto paperShown = [&] { return form.Image1->Picture().pixel(100, 100); };
        QTest::keyClick(form.ListBox1, Qt::Key_Down);
        QCOMPARE(form.ListBox1->ItemIndex(), 0);
        QCOMPARE(paperShown(), PaperColour(1));
        QTest::keyClick(form.ListBox1, Qt::Key_Down);
        QCOMPARE(paperShown(), PaperColour(2));
        QTest::keyClick(form.ListBox1, Qt::Key_Down);
        QCOMPARE(paperShown(), PaperColour(3));
        QTest::keyClick(form.ListBox1, Qt::Key_Up);
        QCOMPARE(paperShown(), PaperColour(2));
    }

    // A file that is slow to read leaves the window responsive; after a
    // moment the view says it is reading instead of showing the picture
    // before as if current, and shows the new picture when it arrives.
    void slowFileIsNoticedThenShown()
    {
        const ScreenFolder folder;
        folder.WriteFile("good.scr", PaperScreen(1 << 3));
        folder.WriteFile("slow.scr", PaperScreen(2 << 3));
        SlowFile slow("slow.scr");
        TForm1 form;
        form.setFileRead(slow.Read());
        ShowFolder(form, folder);
        ClickEntry(form, "good.scr");
        QTRY_VERIFY(ViewShows(form, PaperColour(1)));

        ClickEntry(form, "slow.scr");
        form.CheckBox1->setFocus();
        QTest::keyClick(form.CheckBox1, Qt::Key_Space);  // input is handled meanwhile
        QVERIFY(form.Image1->Stretch());

        QTRY_COMPARE(form.Image1->Notice(), QString("Reading slow.scr") + QChar(0x2026));
        QVERIFY(!ViewShows(form, PaperColour(1)));
        slow.Release();
        QTRY_VERIFY(ViewShows(form, PaperColour(2)));
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(2));
        QVERIFY(form.Image1->Notice().isEmpty());
    }

    // The entry selected last is shown; an earlier one still being read is
    // never shown, however late its reading ends.
    void newerSelectionWinsOverASlowerOne()
    {
        const ScreenFolder folder;
        folder.WriteFile("fast.scr", PaperScreen(1 << 3));
        folder.WriteFile("slow.scr", PaperScreen(2 << 3));
        SlowFile slow("slow.scr");
        TForm1 form;
        form.setFileRead(slow.Read());
        ShowFolder(form, folder);

        ClickEntry(form, "slow.scr");
        ClickEntry(form, "fast.scr");
        QTRY_COMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(1));

        slow.Release();
        QVERIFY(workers::WaitForDone(std::chrono::seconds(10)));
        QCoreApplication::processEvents();
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(1));
        QCOMPARE(form.ListBox1->ItemIndex(), RowOf(form, "fast.scr"));
        QVERIFY(form.Image1->Notice().isEmpty());
    }

    // A file still being read when another folder is listed is not shown
    // when its reading ends: it is not the new folder's.
    void otherFolderListedDropsASlowFile()
    {
        const ScreenFolder folder, other;
        folder.WriteFile("slow.scr", PaperScreen(2 << 3));
        other.WriteFile("other.scr", PaperScreen(1 << 3));
        SlowFile slow("slow.scr");
        TForm1 form;
        form.setFileRead(slow.Read());
        ShowFolder(form, folder);

        ClickEntry(form, "slow.scr");
        QTRY_VERIFY(!form.Image1->Notice().isEmpty());
        EnterFolder(form, other.Path());
        QVERIFY(form.Image1->Notice().isEmpty());

        slow.Release();
        QVERIFY(workers::WaitForDone(std::chrono::seconds(10)));
        QCoreApplication::processEvents();
        QVERIFY(form.Image1->Picture().isNull());
        QVERIFY(form.Image1->Notice().isEmpty());
    }

    // A slow reading that fails shows its message when it ends, and the
    // picture before comes back.
    void slowFailureShowsTheMessageAndKeepsThePicture()
    {
        const ScreenFolder folder;
        folder.WriteFile("good.scr", PaperScreen(1 << 3));
        folder.MakeFolder("dir.scr");
        SlowFile slow("dir.scr");
        TForm1 form;
        form.setFileRead(slow.Read());
        ShowFolder(form, folder);
        ClickEntry(form, "good.scr");
        QTRY_COMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(1));

        const MessageBoxWatcher boxes;
        ClickEntry(form, "dir.scr");
        QTRY_VERIFY(!form.Image1->Notice().isEmpty());
        QVERIFY(boxes.Shown().empty());
        slow.Release();

        QTRY_COMPARE(boxes.Shown().size(), std::size_t{1});
        QCOMPARE(boxes.Shown().front().text, "Cannot open file " + folder.Path() + "/dir.scr.");
        QCOMPARE(boxes.Shown().front().title, QString("Orvane"));
        QVERIFY(form.Image1->Notice().isEmpty());
        QVERIFY(ViewShows(form, PaperColour(1)));
        QCOMPARE(form.ListBox1->ItemIndex(), RowOf(form, "dir.scr"));
    }

    void failureShowsTheMessageAndKeepsThePicture_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("message");  // %1: the folder
        QTest::newRow("folder") << QByteArray("dir.scr") << "Cannot open file %1/dir.scr.";
#if defined(_WIN32)
        // Files with the names of devices, which Windows paths name instead.
        QTest::newRow("serial port") << QByteArray("COM1.scr") << "Cannot open file %1/COM1.scr.";
        QTest::newRow("console") << QByteArray("CON.scr") << "Cannot open file %1/CON.scr.";
        QTest::newRow("null device") << QByteArray("NUL.scr") << "Cannot open file %1/NUL.scr.";
#else
        QTest::newRow("FIFO without writer") << QByteArray("pipe.scr") << "Cannot open file %1/pipe.scr.";
        QTest::newRow("dangling link") << QByteArray("gone.scr") << "Cannot open file %1/gone.scr.";
        QTest::newRow("device") << QByteArray("null.scr") << "Cannot open file %1/null.scr.";
        QTest::newRow("read fails") << QByteArray("mem.scr") << "Stream read error.";
        // sysfs gives every file a size of 4096 and holds fewer bytes.
        QTest::newRow("shorter than its size") << QByteArray("sysfs.scr") << "Stream read error.";
#endif
    }

    void failureShowsTheMessageAndKeepsThePicture()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, message);

        const ScreenFolder folder;
        folder.WriteFile("good.scr", PaperScreen(6 << 3));
        folder.MakeFolder("dir.scr");
#if defined(_WIN32)
        for (const char* device : {"COM1.scr", "CON.scr", "NUL.scr"})
            folder.WriteFile(device, PaperScreen(2 << 3));
#else
        folder.MakeFifo("pipe.scr");
        folder.MakeLink("gone.scr", "nowhere.scr");
        folder.MakeLink("null.scr", "/dev/null");
        // Reading this process's memory at address 0 fails with EIO.
        folder.MakeLink("mem.scr", "/proc/self/mem");
        const QByteArray sysfsFile = "/sys/kernel/mm/transparent_hugepage/enabled";
        if (name == "sysfs.scr" && !QFileInfo(QString::fromLatin1(sysfsFile)).isFile())
            QSKIP("no sysfs file to read");
        folder.MakeLink("sysfs.scr", sysfsFile);
#endif
        TForm1 form;
        ShowFolder(form, folder);
        ClickEntry(form, "good.scr");
        const QImage before = form.Image1->Picture();
        QVERIFY(!before.isNull());

        const MessageBoxWatcher boxes;
        ClickEntry(form, name);

        QCOMPARE(boxes.Shown().size(), std::size_t{1});
        const ShownMessageBox& box = boxes.Shown().front();
        QCOMPARE(box.text, message.replace("%1", folder.Path()));
        QCOMPARE(box.title, QString("Orvane"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(form.Image1->Picture(), before);
        QCOMPARE(form.ListBox1->ItemIndex(), RowOf(form, name));
        QVERIFY(form.isEnabled());
    }

#if !defined(_WIN32)
    // Only regular files are opened: opening a FIFO would release a writer
    // waiting for a reader, which closing it then kills with SIGPIPE.
    void fifoWithAWaitingWriterIsLeftAlone()
    {
        if (!emulation::kQProcessStartsPrograms)
            QSKIP(emulation::kWhyNoQProcess);
        const ScreenFolder folder;
        folder.MakeFifo("pipe.scr");
        QProcess writer;
        writer.start("sh", {"-c", "exec yes > \"$0\"", QFile::decodeName(folder.EntryPath("pipe.scr"))});
        QVERIFY(writer.waitForStarted());
        WaitUntilWaitingForAReader(writer.processId());
        TForm1 form;
        ShowFolder(form, folder);

        const MessageBoxWatcher boxes;
        ClickEntry(form, "pipe.scr");

        QCOMPARE(boxes.Shown().size(), std::size_t{1});
        QTest::qWait(300);
        QCOMPARE(writer.state(), QProcess::Running);
        writer.kill();
        writer.waitForFinished();
    }
#endif

    // A click that takes the focus from an edited folder field lists the
    // typed folder first; it must not then open the row now under it.
    void clickThatRefillsTheListOpensNothing()
    {
        const ScreenFolder first, second;
        first.WriteFile("a.scr", PaperScreen(1 << 3));
        second.WriteFile("x.scr", PaperScreen(3 << 3));
        second.WriteFile("y.scr", PaperScreen(4 << 3));
        TForm1 form;
        ShowFolder(form, first);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.DirectoryEdit1->setFocus();
        form.DirectoryEdit1->selectAll();
        QTest::keyClicks(form.DirectoryEdit1, second.Path());

        const MessageBoxWatcher boxes;
        ClickEntry(form, "a.scr");

        QCOMPARE(RowOf(form, "x.scr"), 0);  // the typed folder, listed as the field lost the focus
        QCOMPARE(form.ListBox1->ItemIndex(), -1);
        QVERIFY(form.Image1->Picture().isNull());
        QVERIFY(boxes.Shown().empty());

        // The next click opens the entry under the pointer.
        QCoreApplication::processEvents();
        ClickEntry(form, "y.scr");
        QCOMPARE(form.ListBox1->ItemIndex(), RowOf(form, "y.scr"));
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(4));
    }

    void messageGetsAPeriodWhenItEndsAfterOne_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream read error" << "Stream read error.";
        QTest::newRow("digit") << "code 7" << "code 7.";
        QTest::newRow("slash") << "a/" << "a/.";
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("caf\u00e9") << QString::fromUtf8("caf\u00e9.");
        QTest::newRow("period") << "Done." << "Done.";
        QTest::newRow("space") << "trailing " << "trailing ";
        QTest::newRow("closing parenthesis") << "(x)" << "(x)";
        QTest::newRow("hyphen sorts before the period") << "a-" << "a-";
        QTest::newRow("empty") << "" << "";
    }

    void messageGetsAPeriodWhenItEndsAfterOne()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::MessageBoxText(message), shown);
    }
};

ORVANE_VIEWER_TEST_MAIN(OpenScreenTest)
#include "open_screen_test.moc"
