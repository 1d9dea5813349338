// Reading a folder on a worker thread: the window keeps handling input
// while a slow folder is read, a newer folder always wins, and closing the
// window during a reading ends cleanly (the sanitizer build checks that).
#include "TListBox.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QLabel>
#include <QTest>

#include <chrono>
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

        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(2));
        QTRY_COMPARE_WITH_TIMEOUT(form.ListBox1->ItemIndex(), 1, 10000);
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
