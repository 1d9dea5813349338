// The folder field: the chooser's start folder, OK and Cancel, the ways to
// open it, and refused drops. The test stands in for the desktop's dialog.
#include "TJvDirectoryEdit.h"
#include "TListBox.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <optional>

namespace {

// Records where the chooser was asked to start and answers with `answer`
// (an empty string is Cancel).
struct StandInChooser {
    std::optional<QString> startedAt;
    QString answer;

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
        QTest::newRow("existing folder") << "/usr/share" << "/usr/share";
        QTest::newRow("relative folder") << "." << current;
        QTest::newRow("folder with trailing slash") << "/usr/" << "/usr";
        QTest::newRow("missing folder") << "/no/such/folder" << "/";
        QTest::newRow("a file") << "/etc/passwd" << "/";
        QTest::newRow("empty, nothing chosen yet") << "" << "/";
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

    void okTakesTheFolderAndRefillsTheList()
    {
        const ScreenFolder folder;
        folder.MakeFolder("sub");
        folder.WriteFile("sub/in-sub.scr", PaperScreen(0x08));
        ShownForm shown;
        shown.chooser.answer = folder.Path() + "/sub/";

        shown.form.DirectoryEdit1->Browse();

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
        shown.chooser.answer = "/";
        shown.form.DirectoryEdit1->Browse();
        QCOMPARE(shown.form.DirectoryEdit1->text(), QString("/"));
    }

    void cancelLeavesTheFieldAndReturnsFocus()
    {
        const ScreenFolder folder;
        folder.WriteFile("kept.scr", PaperScreen(0x08));
        ShownForm shown;
        shown.form.DirectoryEdit1->setText(folder.Path());
        shown.form.ListScreenFiles();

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
