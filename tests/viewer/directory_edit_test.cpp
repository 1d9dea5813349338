// The folder field: the chooser's start folder, OK and Cancel, the ways to
// open it, and refused drops. The test stands in for the desktop's dialog.
#include "TJvDirectoryEdit.h"
#include "TListBox.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QDir>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// Records where the chooser was asked to start and answers with `answer`
// (an empty URL is Cancel).
struct StandInChooser {
    std::optional<QString> startedAt;
    QUrl answer;

    void Install(TJvDirectoryEdit* field)
    {
        field->setFolderChooser([this](QWidget*, const QString& start) {
            startedAt = start;
            return answer;
        });
    }
};

struct ShownForm {
    ShownForm()
    {
        chooser.Install(form.DirectoryEdit1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ListBox1->setFocus();
    }
    TForm1 form;
    StandInChooser chooser;
};

}  // namespace

class DirectoryEditTest : public QObject {
    Q_OBJECT

private slots:
    void chooserStartsAtTheFieldsFolder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        const QString current = QDir::currentPath();
#if defined(_WIN32)
        const QString root = QDir::rootPath();  // the system drive's
        const QString windows = QDir::fromNativeSeparators(qEnvironmentVariable("SystemRoot"));
        QTest::newRow("existing folder") << windows << windows;
        QTest::newRow("relative folder") << "." << current;
        QTest::newRow("folder with trailing backslash") << windows + "\\" << windows;
        QTest::newRow("missing folder") << root + "no/such/folder" << root;
        QTest::newRow("a file") << QCoreApplication::applicationFilePath() << root;
        QTest::newRow("empty, nothing chosen yet") << "" << root;
#else
        QTest::newRow("existing folder") << "/usr/share" << "/usr/share";
        QTest::newRow("relative folder") << "." << current;
        QTest::newRow("folder with trailing slash") << "/usr/" << "/usr";
        QTest::newRow("missing folder") << "/no/such/folder" << "/";
        QTest::newRow("a file") << "/etc/passwd" << "/";
        QTest::newRow("empty, nothing chosen yet") << "" << "/";
#endif
    }

    void chooserStartsAtTheFieldsFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        ShownForm shown;
        shown.form.DirectoryEdit1->setText(text);

        shown.form.DirectoryEdit1->Browse();

        QCOMPARE(shown.chooser.startedAt, std::optional<QString>(start));
        QCOMPARE(shown.form.DirectoryEdit1->text(), text);  // Cancel
    }

    // Whether the field names a folder is asked on a worker: a share that
    // stops answering holds the chooser only briefly, which then starts at
    // the root.
    void folderOnAShareSlowToAnswerStartsTheChooserAtTheRoot()
    {
        const ScreenFolder folder;
        ShownForm shown;
        const auto gate = std::make_shared<Gate>();
        const auto releaseAtTheEnd = qScopeGuard([gate] { gate->Open(); });
        shown.form.DirectoryEdit1->setKindOf([gate](files::NativeView path) {
            gate->Wait();
            return files::KindOf(path);
        });
        shown.form.DirectoryEdit1->setText(folder.Path());

        shown.form.DirectoryEdit1->Browse();

        QCOMPARE(shown.chooser.startedAt, std::optional<QString>(QDir::rootPath()));
        QTRY_COMPARE(gate->waiting.load(), 1);  // still asking
        QCOMPARE(shown.form.DirectoryEdit1->text(), folder.Path());
    }

    // A path pasted with the double quotes that Windows' "Copy as path"
    // puts round it names the folder inside them.
    void quotedPathNamesTheFolderInside()
    {
        const ScreenFolder folder;
        folder.WriteFile("quoted.scr", PaperScreen(0x08));
        ShownForm shown;
        EnterFolder(shown.form, '"' + folder.Path() + '"');
        QCOMPARE(shown.form.ListBox1->Count(), 1);
        QCOMPARE(shown.form.ListBox1->ItemName(0), NativeName("quoted.scr"));
        QCOMPARE(shown.form.DirectoryEdit1->text(), '"' + folder.Path() + '"');  // as pasted

        shown.form.DirectoryEdit1->Browse();
        QCOMPARE(shown.chooser.startedAt, std::optional<QString>(folder.Path()));
    }

    void okTakesTheFolderAndRefillsTheList()
    {
        const ScreenFolder folder;
        folder.MakeFolder("sub");
        folder.WriteFile("sub/in-sub.scr", PaperScreen(0x08));
        ShownForm shown;
        shown.chooser.answer = QUrl::fromLocalFile(folder.Path() + "/sub/");

        shown.form.DirectoryEdit1->Browse();
        WaitUntilListed(shown.form);

        QCOMPARE(shown.form.DirectoryEdit1->text(), folder.Path() + "/sub");
        QCOMPARE(shown.form.ListBox1->Count(), 1);
        QCOMPARE(shown.form.ListBox1->ItemName(0), NativeName("in-sub.scr"));
        QVERIFY(shown.form.DirectoryEdit1->hasFocus());

        // With the field emptied, the next start is the folder chosen last.
        shown.form.DirectoryEdit1->clear();
        shown.chooser.answer.clear();
        shown.form.DirectoryEdit1->Browse();
        QCOMPARE(shown.chooser.startedAt, std::optional<QString>(folder.Path() + "/sub"));
    }

    void okWithTheRootKeepsItsSlash()
    {
        ShownForm shown;
        shown.chooser.answer = QUrl::fromLocalFile("/");
        shown.form.DirectoryEdit1->Browse();
        QCOMPARE(shown.form.DirectoryEdit1->text(), QString("/"));
    }

#if !defined(_WIN32)  // Windows names are UTF-16 text
    // A chosen folder keeps its name's bytes, which need not be UTF-8, until
    // the user edits the field; the field shows them as text.
    void chosenFolderIsKeptExactlyUntilEdited()
    {
        const ScreenFolder folder;
        const QByteArray latin1 = "caf\xE9";
        folder.MakeFolder(latin1);
        folder.WriteFile(latin1 + "/in.scr", PaperScreen(3 << 3));
        ShownForm shown;
        shown.chooser.answer = QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(folder.Path(), "/") + "/caf%E9");

        shown.form.DirectoryEdit1->Browse();
        WaitUntilListed(shown.form);

        QCOMPARE(shown.form.DirectoryEdit1->text(), folder.Path() + "/caf" + QChar(QChar::ReplacementCharacter));
        QCOMPARE(shown.form.ListBox1->Count(), 1);
        const MessageBoxWatcher boxes;
        shown.form.ListBox1->SetItemIndex(0);
        QVERIFY(boxes.Shown().empty());
        QCOMPARE(shown.form.Image1->Picture().pixel(0, 0), PaperColour(3));

        // Edited, even back to the same text, the field is text again, and
        // this text names no folder.
        shown.form.DirectoryEdit1->setFocus();
        QTest::keyClick(shown.form.DirectoryEdit1, Qt::Key_End);
        QTest::keyClicks(shown.form.DirectoryEdit1, "x");
        QTest::keyClick(shown.form.DirectoryEdit1, Qt::Key_Backspace);
        QTest::keyClick(shown.form.DirectoryEdit1, Qt::Key_Return);
        WaitUntilListed(shown.form);
        QCOMPARE(shown.form.ListBox1->Count(), 0);
    }
#endif

    void cancelLeavesTheFieldAndReturnsFocus()
    {
        const ScreenFolder folder;
        folder.WriteFile("kept.scr", PaperScreen(0x08));
        ShownForm shown;
        shown.form.DirectoryEdit1->setText(folder.Path());
        shown.form.ListScreenFiles();
        WaitUntilListed(shown.form);

        shown.form.DirectoryEdit1->Browse();

        QVERIFY(shown.chooser.startedAt.has_value());
        QCOMPARE(shown.form.DirectoryEdit1->text(), folder.Path());
        QCOMPARE(shown.form.ListBox1->Count(), 1);
        QVERIFY(shown.form.DirectoryEdit1->hasFocus());
    }

    void browseButtonAndAltDownOpenTheChooser()
    {
        ShownForm shown;
        auto* button = shown.form.DirectoryEdit1->findChild<QToolButton*>();
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QVERIFY(button->geometry().right() > shown.form.DirectoryEdit1->width() - 24);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(shown.chooser.startedAt.has_value());

        shown.chooser.startedAt.reset();
        QTest::keyClick(shown.form.DirectoryEdit1, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(shown.chooser.startedAt.has_value());

        shown.chooser.startedAt.reset();
        QTest::keyClick(shown.form.DirectoryEdit1, Qt::Key_Down);
        QVERIFY(!shown.chooser.startedAt.has_value());
    }

    void dropsAreRefused()
    {
        ShownForm shown;
        TJvDirectoryEdit* field = shown.form.DirectoryEdit1;
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile("/tmp")});
        dropped.setText("/tmp");
        const QPoint at = field->rect().center();

        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(field->text(), QString("."));
        QVERIFY(!field->acceptDrops());
    }
};

ORVANE_VIEWER_TEST_MAIN(DirectoryEditTest)
#include "directory_edit_test.moc"
