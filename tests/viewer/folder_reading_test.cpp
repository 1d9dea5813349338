// Reading a folder on a worker thread: the window keeps handling input
// while a slow folder is read, a newer folder always wins, and closing the
// window during a reading ends cleanly (the sanitizer build checks that).
#include "TApplication.h"
#include "TListBox.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A listing that first takes `delay` (counting entries as it goes, and
// giving up when cancelled, unless `ignoreCancel`), then lists for real.
TFolderReader::Lister SlowLister(files::NativeString slowFolder, std::chrono::milliseconds delay, bool ignoreCancel = false)
{
    return [=](files::NativeView folder, files::ListingProgress& progress) {
        if (folder == slowFolder)
            for (auto waited = 0ms; waited < delay; waited += 10ms) {
                if (progress.cancelled && !ignoreCancel)
                    return files::NameList();
                progress.entriesRead += 100;
                std::this_thread::sleep_for(10ms);
            }
        return files::FindScreenFiles(folder, &progress);
    };
}

// Types a folder and presses Enter, without waiting for its reading.
void TypeFolder(TForm1& form, const QString& folder)
{
    form.DirectoryEdit1->setFocus();
    form.DirectoryEdit1->selectAll();
    QTest::keyClicks(form.DirectoryEdit1, folder);
    QTest::keyClick(form.DirectoryEdit1, Qt::Key_Return);
}

}  // namespace

class FolderReadingTest : public QObject {
    Q_OBJECT

private slots:
    void slowFolderLeavesTheWindowResponsive()
    {
        const ScreenFolder folder;
        folder.WriteFile("a.scr", PaperScreen(1 << 3));
        TForm1 form;
        form.ListBox1->setLister(SlowLister(files::FromText(folder.Path()), 1000ms));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        TypeFolder(form, folder.Path());

        QVERIFY(form.ListBox1->Reading());
        QCOMPARE(form.ListBox1->Count(), 0);
        // After a moment the list says that it is reading, and how far.
        QLabel* reading = nullptr;
        QTRY_VERIFY((reading = form.ListBox1->viewport()->findChild<QLabel*>()) && reading->isVisible() &&
                    reading->text().contains("entries"));
        // Input is handled while the folder is read.
        form.CheckBox1->setFocus();
        QTest::keyClick(form.CheckBox1, Qt::Key_Space);
        QVERIFY(form.Image1->Stretch());
        QVERIFY(form.ListBox1->Reading());

        QTRY_COMPARE_WITH_TIMEOUT(ListedNames(form), QStringList{"a.scr"}, 10000);
        QVERIFY(!reading->isVisible());
        QTest::keyClick(form.ListBox1, Qt::Key_Down);
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(1));
    }

    // A file given while its folder is still being read shows at once, and
    // its entry is selected when the list arrives.
    void fileInASlowFolderShowsAtOnce()
    {
        const ScreenFolder folder;
        folder.WriteFile("a.scr", PaperScreen(1 << 3));
        folder.WriteFile("b.scr", PaperScreen(2 << 3));
        TForm1 form;
        form.ListBox1->setLister(SlowLister(files::FromText(folder.Path()), 300ms));
        form.show();

        form.Open(files::FromText(folder.Path() + "/b.scr"));

        QTRY_COMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(2));
        QTRY_COMPARE_WITH_TIMEOUT(form.ListBox1->ItemIndex(), 1, 10000);
    }

    // What a given path names is asked on a worker: a path on a share that
    // stops answering leaves the window responsive, and is opened once told.
    void pathSlowToAnswerIsOpenedWhenTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<QString>("message");  // %1: the folder
        QTest::newRow("file") << "b.scr" << 1 << QString();
        QTest::newRow("missing") << "gone.scr" << -1 << "Cannot open file %1/gone.scr.";
    }

    void pathSlowToAnswerIsOpenedWhenTold()
    {
        QFETCH(QString, name);
        QFETCH(int, selectedRow);
        QFETCH(QString, message);
        const ScreenFolder folder;
        folder.WriteFile("a.scr", PaperScreen(1 << 3));
        folder.WriteFile("b.scr", PaperScreen(2 << 3));
        const auto gate = std::make_shared<Gate>();
        const auto releaseAtTheEnd = qScopeGuard([gate] { gate->Open(); });
        TForm1 form;
        form.setKindOf([gate](files::NativeView path) {
            gate->Wait();
            return files::KindOf(path);
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const MessageBoxWatcher boxes;

        TApplication::Instance()->Run([&] { form.Open(files::FromText(folder.Path() + "/" + name)); });
        form.CheckBox1->setFocus();
        QTest::keyClick(form.CheckBox1, Qt::Key_Space);  // input is handled meanwhile
        QVERIFY(form.Image1->Stretch());
        QTRY_COMPARE(form.Image1->Notice(), "Reading " + name + QChar(0x2026));
        QCOMPARE(form.DirectoryEdit1->text(), QString("."));
        gate->Open();

        if (message.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(form.ListBox1->ItemIndex(), selectedRow, 10000);
            QTRY_COMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(2));
            QCOMPARE(form.DirectoryEdit1->text(), folder.Path());
            QVERIFY(boxes.Shown().empty());
        } else {
            QTRY_COMPARE(boxes.Shown().size(), std::size_t{1});
            QCOMPARE(boxes.Shown().front().text, message.replace("%1", folder.Path()));
            QVERIFY(form.Image1->Picture().isNull());
            QCOMPARE(form.DirectoryEdit1->text(), QString("."));
        }
        QVERIFY(form.Image1->Notice().isEmpty());
    }

    void newerFolderWinsOverASlowerOne()
    {
        const ScreenFolder slow, fast;
        slow.WriteFile("slow.scr", PaperScreen(1 << 3));
        fast.WriteFile("fast.scr", PaperScreen(2 << 3));
        TForm1 form;
        form.ListBox1->setLister(SlowLister(files::FromText(slow.Path()), 500ms, true));
        form.show();

        TypeFolder(form, slow.Path());
        QVERIFY(form.ListBox1->Reading());
        TypeFolder(form, fast.Path());
        QTRY_COMPARE_WITH_TIMEOUT(ListedNames(form), QStringList{"fast.scr"}, 10000);

        // The slow reading ends, and is never shown.
        QTest::qWait(800);
        QCOMPARE(ListedNames(form), QStringList{"fast.scr"});
        QVERIFY(!form.ListBox1->Reading());
    }

    // A reading stuck on a dead share holds its thread, never a later reading.
    void stuckReadingsDoNotHoldUpANewFolder()
    {
        const ScreenFolder dead, alive;
        alive.WriteFile("a.scr", PaperScreen(1 << 3));
        const auto gate = std::make_shared<Gate>();
        const auto releaseAtTheEnd = qScopeGuard([gate] { gate->Open(); });
        TForm1 form;
        form.ListBox1->setLister([gate, deadFolder = files::FromText(dead.Path())](
                                     files::NativeView folder, files::ListingProgress& progress) {
            if (folder == deadFolder)
                gate->Wait();
            return files::FindScreenFiles(folder, &progress);
        });
        form.show();

        constexpr int kStuck = 6;
        for (int i = 0; i < kStuck; ++i)
            TypeFolder(form, dead.Path());
        EnterFolder(form, alive.Path());

        QCOMPARE(ListedNames(form), QStringList{"a.scr"});
        QTRY_COMPARE_WITH_TIMEOUT(gate->waiting.load(), kStuck, 10000);  // all still stuck
        gate->Open();
        QTRY_COMPARE_WITH_TIMEOUT(gate->waiting.load(), 0, 10000);
        QCOMPARE(ListedNames(form), QStringList{"a.scr"});
    }

    // Whatever a listing throws shows in the application's message box, at
    // once or when the reading ends later, and the window carries on.
    void failedListingIsReportedAndTheWindowCarriesOn_data()
    {
        QTest::addColumn<bool>("late");
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<QString>("message");
        QTest::newRow("at once") << false << false << "The listing failed.";
        QTest::newRow("later") << true << false << "The listing failed.";
        QTest::newRow("no memory for the names") << true << true << "std::bad_alloc.";
    }

    void failedListingIsReportedAndTheWindowCarriesOn()
    {
        QFETCH(bool, late);
        QFETCH(bool, outOfMemory);
        QFETCH(QString, message);
        const ScreenFolder failing, good;
        good.WriteFile("a.scr", PaperScreen(1 << 3));
        const auto gate = std::make_shared<Gate>();
        const auto releaseAtTheEnd = qScopeGuard([gate] { gate->Open(); });
        if (!late)
            gate->Open();
        TForm1 form;
        form.ListBox1->setLister([gate, outOfMemory, failingFolder = files::FromText(failing.Path())](
                                     files::NativeView folder, files::ListingProgress& progress) {
            if (folder == failingFolder) {
                gate->Wait();
                if (outOfMemory)
                    throw std::bad_alloc();
                throw std::runtime_error("The listing failed");
            }
            return files::FindScreenFiles(folder, &progress);
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        const MessageBoxWatcher boxes;
        TypeFolder(form, failing.Path());
        if (late) {
            QVERIFY(form.ListBox1->Reading());
            QVERIFY(boxes.Shown().empty());
            gate->Open();
        }

        QTRY_COMPARE_WITH_TIMEOUT(boxes.Shown().size(), std::size_t{1}, 10000);
        QCOMPARE(boxes.Shown().front().text, message);
        QCOMPARE(boxes.Shown().front().title, QString("Orvane"));
        QCOMPARE(boxes.Shown().front().icon, QMessageBox::Critical);
        QVERIFY(!form.ListBox1->Reading());
        QCOMPARE(form.ListBox1->Count(), 0);
        EnterFolder(form, good.Path());
        QCOMPARE(ListedNames(form), QStringList{"a.scr"});
        QCOMPARE(boxes.Shown().size(), std::size_t{1});
    }

    // The worker may outlive the window; it touches nothing but its job.
    void closingDuringAReadingEndsCleanly_data()
    {
        QTest::addColumn<bool>("ignoreCancel");
        QTest::newRow("the reading stops") << false;
        QTest::newRow("the reading runs on") << true;
    }

    void closingDuringAReadingEndsCleanly()
    {
        QFETCH(bool, ignoreCancel);
        const ScreenFolder folder;
        folder.WriteFile("a.scr", PaperScreen(1 << 3));
        auto* form = new TForm1;
        form->ListBox1->setLister(SlowLister(files::FromText(folder.Path()), 300ms, ignoreCancel));
        form->show();
        TypeFolder(*form, folder.Path());
        QVERIFY(form->ListBox1->Reading());

        delete form;

        QTest::qWait(600);  // the worker ends meanwhile
    }
};

ORVANE_VIEWER_TEST_MAIN(FolderReadingTest)
#include "folder_reading_test.moc"
