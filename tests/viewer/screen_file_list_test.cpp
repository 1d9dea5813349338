// The list of a folder's screen files, through the real window.
#include "TListBox.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Entries are written as "kind:name" or "link:name>target"; kinds are file,
// folder, fifo and link.
void MakeEntries(const ScreenFolder& folder, const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QString kind = entry.section(':', 0, 0);
        const QByteArray name = entry.section(':', 1).section('>', 0, 0).toUtf8();
        if (kind == "file")
            folder.WriteFile(name, PaperScreen(0x08));
        else if (kind == "folder")
            folder.MakeFolder(name);
#if !defined(_WIN32)
        else if (kind == "fifo")
            folder.MakeFifo(name);
        else if (kind == "link")
            folder.MakeLink(name, entry.section('>', 1).toUtf8());
#endif
    }
}

}  // namespace

class ScreenFileListTest : public QObject {
    Q_OBJECT

private slots:
    void listsScreenFilesOfFolder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("subPath");  // appended to the folder typed in
        QTest::addColumn<QStringList>("expected");

#if defined(_WIN32)
        // "x.scrx" has a short name that ends in ".SCR"; only long names count.
        QTest::newRow("any case, any kind, hidden, case-insensitive order")
            << QStringList{"file:b.Scr",  "file:A.SCR", "file:c.scr.bak", "file:notes.txt", "file:.h.scr",
                           "file:d.scr",  "folder:dir.scr", "file:scr", "file:xscr", "file:x.scrx"}
            << QString() << QStringList{".h.scr", "A.SCR", "b.Scr", "d.scr", "dir.scr"};
        QTest::newRow("names outside any ANSI code page")
            << QStringList{"file:\u65E5\u672C.scr", "file:\U0001F600.scr", "file:\u0416.SCR"} << QString()
            << QStringList{"\u0416.SCR", "\u65E5\u672C.scr", "\U0001F600.scr"};
#else
        QTest::newRow("any case, any kind, hidden, case-insensitive order")
            << QStringList{"file:b.Scr",     "file:A.SCR",     "file:c.scr.bak", "file:notes.txt",
                           "file:.h.scr",    "file:d.scr",     "folder:dir.scr", "fifo:pipe.scr",
                           "link:l.scr>A.SCR", "link:gone.scr>nowhere", "file:scr",   "file:xscr", "file:x.scrx"}
            << QString()
            << QStringList{".h.scr", "A.SCR", "b.Scr", "d.scr", "dir.scr", "gone.scr", "l.scr", "pipe.scr"};
#endif
#if !defined(_WIN32)  // Windows names differ by more than case
        QTest::newRow("names equal but for case keep one order")
            << QStringList{"file:x.scr", "file:X.SCR", "file:X.scr"} << QString()
            << QStringList{"X.SCR", "X.scr", "x.scr"};
#endif
        QTest::newRow("non-ASCII letters fold their case too")
            << QStringList{"file:Éb.scr", "file:éa.scr", "file:z.scr"} << QString()
            << QStringList{"z.scr", "éa.scr", "Éb.scr"};
#if defined(_WIN32)
        QTest::newRow("numbers by value, then leading zeros")
            << QStringList{"file:a10.scr", "file:a2.scr", "file:A1.scr", "file:a02.scr", "file:a1b.scr", "file:a.scr",
                           "file:b1.scr", "file:a99999999999999999999.scr", "file:a100000000000000000000.scr"}
            << QString()
            << QStringList{"a.scr", "A1.scr", "a1b.scr", "a02.scr", "a2.scr", "a10.scr",
                           "a99999999999999999999.scr", "a100000000000000000000.scr", "b1.scr"};
#else
        QTest::newRow("numbers by value, then case, then leading zeros")
            << QStringList{"file:a10.scr", "file:a2.scr", "file:A1.scr", "file:a02.scr", "file:a1b.scr", "file:a.scr",
                           "file:b1.scr", "file:a1.scr", "file:a99999999999999999999.scr", "file:a100000000000000000000.scr"}
            << QString()
            << QStringList{"a.scr", "A1.scr", "a1.scr", "a1b.scr", "a02.scr", "a2.scr", "a10.scr",
                           "a99999999999999999999.scr", "a100000000000000000000.scr", "b1.scr"};
#endif
        QTest::newRow("the bare extension is a name") << QStringList{"file:.scr"} << QString()
                                                      << QStringList{".scr"};
        QTest::newRow("empty folder") << QStringList{} << QString() << QStringList{};
        QTest::newRow("missing folder") << QStringList{"file:a.scr"} << "/missing" << QStringList{};
        QTest::newRow("a file, not a folder") << QStringList{"file:a.scr"} << "/a.scr" << QStringList{};
        QTest::newRow("trailing slash") << QStringList{"file:a.scr"} << "/" << QStringList{"a.scr"};
    }

    void listsScreenFilesOfFolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, subPath);
        QFETCH(QStringList, expected);

        const ScreenFolder folder;
        MakeEntries(folder, entries);
        TForm1 form;
        files::NameList stale;
        stale.Append(NativeName("stale.scr"));
        form.ListBox1->SetItems(std::move(stale));
        EnterFolder(form, folder.Path() + subPath);

        QCOMPARE(ListedNames(form), expected);
        QCOMPARE(form.ListBox1->ItemIndex(), -1);
    }

    void startupListsCurrentFolderWithNothingSelected()
    {
        const ScreenFolder folder;
        MakeEntries(folder, {"file:one.scr", "file:two.SCR", "file:readme.txt"});
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.Path());
        const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The folder is read on a worker, which takes "." as it is then:
        // the current folder stays the test's until the reading is over.
        WaitUntilListed(form);

        QCOMPARE(form.DirectoryEdit1->text(), QString("."));
        QCOMPARE(ListedNames(form), (QStringList{"one.scr", "two.SCR"}));
        QCOMPARE(form.ListBox1->ItemIndex(), -1);
        QVERIFY(form.Image1->Picture().isNull());
    }

    // The folder is joined with "/" as typed: an empty field names the root.
    void emptyFieldListsTheRoot()
    {
        TForm1 form;
        form.DirectoryEdit1->setText("/");
        form.ListScreenFiles();
        WaitUntilListed(form);
        const QStringList root = ListedNames(form);
        form.DirectoryEdit1->setText(QString());
        form.ListBox1->SetItems({});
        form.ListScreenFiles();
        WaitUntilListed(form);
        QCOMPARE(ListedNames(form), root);
    }

#if defined(_WIN32)
    // Windows names are UTF-16: one outside the ANSI code page (and beyond
    // the Basic Multilingual Plane) is listed and opens exactly.
    void nameOutsideTheAnsiCodePageIsListedAndOpens()
    {
        const ScreenFolder folder;
        const QByteArray name = "\xF0\x9F\x98\x80\xE6\x97\xA5.scr";  // U+1F600 U+65E5
        folder.WriteFile(name, PaperScreen(0x20));
        TForm1 form;
        EnterFolder(form, folder.Path());

        QCOMPARE(form.ListBox1->Count(), 1);
        QCOMPARE(form.ListBox1->ItemName(0), (files::NativeString{0xD83D, 0xDE00, 0x65E5, '.', 's', 'c', 'r'}));
        QCOMPARE(form.ListBox1->ItemText(0), QString::fromUtf8(name));
#else
    // Linux names are bytes: one that is not UTF-8 reads with a replacement
    // character and still opens by its exact bytes.
    void nameThatIsNotUtf8IsListedAndOpens()
    {
        const ScreenFolder folder;
        const QByteArray latin1Name = "caf\xE9.scr";
        folder.WriteFile(latin1Name, PaperScreen(0x20));
        TForm1 form;
        EnterFolder(form, folder.Path());

        QCOMPARE(form.ListBox1->Count(), 1);
        QCOMPARE(form.ListBox1->ItemName(0), NativeName(latin1Name));
        QCOMPARE(form.ListBox1->ItemText(0), QString("caf") + QChar(QChar::ReplacementCharacter) + ".scr");
#endif

        const MessageBoxWatcher boxes;
        form.ListBox1->SetItemIndex(0);
        QVERIFY(boxes.Shown().empty());
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(4));
    }

    // A file whose size is slow to tell, as on a share that stopped
    // answering, holds up neither its tooltip nor the window: the tooltip
    // names the file alone, and tells the size once it is known.
    void tooltipNeverWaitsForASlowSize()
    {
        const ScreenFolder folder;
        folder.WriteFile("a.scr", PaperScreen(0));
        struct Gate {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
            std::atomic<int> asked{0};
        };
        const auto gate = std::make_shared<Gate>();
        const auto release = [gate] {
            const std::lock_guard lock(gate->mutex);
            gate->open = true;
            gate->opened.notify_all();
        };
        const auto releaseAtTheEnd = qScopeGuard(release);
        TForm1 form;
        form.ListBox1->setSizeOf([gate](files::NativeView path) {
            ++gate->asked;
            std::unique_lock lock(gate->mutex);
            // Bounded only so that a window that waits for it fails here, not hangs.
            gate->opened.wait_for(lock, std::chrono::seconds(5), [&gate] { return gate->open; });
            return files::SizeOf(path);
        });
        EnterFolder(form, folder.Path());
        const auto tooltip = [&] { return form.ListBox1->model()->index(0, 0).data(Qt::ToolTipRole).toString(); };

        QCOMPARE(tooltip(), QString("a.scr"));
        QCOMPARE(tooltip(), QString("a.scr"));
        QCOMPARE(gate->asked.load(), 1);  // one thread waits on the share, not one per tooltip
        release();
        QTRY_COMPARE(tooltip(), "a.scr\n" + QLocale().toString(6912) + " bytes");
    }

    void listRefillsWhenTheFolderChanges()
    {
        const ScreenFolder first, second;
        MakeEntries(first, {"file:first.scr"});
        MakeEntries(second, {"file:second.scr"});
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        EnterFolder(form, first.Path());
        QCOMPARE(ListedNames(form), QStringList{"first.scr"});

        // Leaving the field unchanged does not rescan; Enter always does.
        MakeEntries(first, {"file:later.scr"});
        form.ListBox1->setFocus();
        QCOMPARE(ListedNames(form), QStringList{"first.scr"});
        form.DirectoryEdit1->setFocus();
        QTest::keyClick(form.DirectoryEdit1, Qt::Key_Return);
        WaitUntilListed(form);
        QCOMPARE(ListedNames(form), (QStringList{"first.scr", "later.scr"}));

        // Typing another folder and leaving the field rescans.
        form.DirectoryEdit1->setFocus();
        form.DirectoryEdit1->selectAll();
        QTest::keyClicks(form.DirectoryEdit1, second.Path());
        form.ListBox1->setFocus();
        WaitUntilListed(form);
        QCOMPARE(ListedNames(form), QStringList{"second.scr"});
    }
};

ORVANE_VIEWER_TEST_MAIN(ScreenFileListTest)
#include "screen_file_list_test.moc"
