// Opening what the user points at, from the command line or by a drop, and
// browsing the folder then: F5, tooltips, the keyboard focus.
#include "TApplication.h"
#include "TListBox.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QDir>
#include <QLocale>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <utility>

namespace {

struct Expected {
    QString field;      // the folder field's text; %1: the test folder
    QStringList listed;
    int selectedRow;
    int paper;          // the paper colour shown, or -1 for none
    QString message;    // the box shown, if any; %1: the test folder
};

// The test folder: screens of three papers, a text file, and a sub-folder.
void Fill(const ScreenFolder& folder)
{
    folder.WriteFile("one.scr", PaperScreen(1 << 3));
    folder.WriteFile("TWO.SCR", PaperScreen(2 << 3));
    folder.WriteFile("caf\xE9.scr", PaperScreen(5 << 3));
    folder.WriteFile("picture.bin", PaperScreen(6 << 3));
    folder.MakeFolder("sub");
    folder.WriteFile("sub/inner.scr", PaperScreen(4 << 3));
}

void Check(const TForm1& form, const ScreenFolder& folder, const Expected& expected, const MessageBoxWatcher& boxes)
{
    QCOMPARE(form.DirectoryEdit1->text(), QString(expected.field).replace("%1", folder.Path()));
    QCOMPARE(ListedNames(form), expected.listed);
    QCOMPARE(form.ListBox1->ItemIndex(), expected.selectedRow);
    if (expected.paper < 0)
        QVERIFY(form.Image1->Picture().isNull());
    else
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(static_cast<std::uint8_t>(expected.paper)));
    if (expected.message.isEmpty()) {
        QVERIFY(boxes.Shown().empty());
    } else {
        QCOMPARE(boxes.Shown().size(), std::size_t{1});
        QCOMPARE(boxes.Shown().front().text, QString(expected.message).replace("%1", folder.Path()));
    }
}

// Drags `dropped` over the window at `at` and drops it there, as the window
// system delivers it; whether the drag and the drop were accepted.
std::pair<bool, bool> DragAndDrop(TForm1& form, QPoint at, const QMimeData& dropped)
{
    QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

const QString kLatin1 = QString("caf") + QChar(QChar::ReplacementCharacter) + ".scr";

}  // namespace

Q_DECLARE_METATYPE(Expected)

class OpenArgumentTest : public QObject {
    Q_OBJECT

private slots:
    void opensWhatItIsPointedAt_data()
    {
        QTest::addColumn<QByteArray>("argument");  // %1: the test folder
        QTest::addColumn<Expected>("expected");
        const QStringList all{kLatin1, "one.scr", "TWO.SCR"};

        QTest::newRow("folder") << QByteArray("%1") << Expected{"%1", all, -1, -1, {}};
        QTest::newRow("folder with trailing slash") << QByteArray("%1/sub/")
                                                    << Expected{"%1/sub/", {"inner.scr"}, -1, -1, {}};
        QTest::newRow("file") << QByteArray("%1/one.scr") << Expected{"%1", all, 1, 1, {}};
        QTest::newRow("file in capitals") << QByteArray("%1/TWO.SCR") << Expected{"%1", all, 2, 2, {}};
        QTest::newRow("name that is not UTF-8") << QByteArray("%1/caf\xE9.scr") << Expected{"%1", all, 0, 5, {}};
        QTest::newRow("file not named .scr") << QByteArray("%1/picture.bin") << Expected{"%1", all, -1, 6, {}};
        QTest::newRow("missing") << QByteArray("%1/gone.scr")
                                 << Expected{".", {}, -1, -1, "Cannot open file %1/gone.scr."};
#if defined(_WIN32)
        // Devices are never read: a console would wait for typing.
        QTest::newRow("console") << QByteArray("CON") << Expected{".", {}, -1, -1, "Cannot open file CON."};
        QTest::newRow("null device") << QByteArray("NUL") << Expected{".", {}, -1, -1, "Cannot open file NUL."};
        QTest::newRow("serial port with a screen's name")
            << QByteArray("COM1.scr") << Expected{".", {}, -1, -1, "Cannot open file COM1.scr."};
        QTest::newRow("named pipe") << QByteArray("\\\\.\\pipe\\orvane-test")
                                    << Expected{"\\\\.\\pipe\\", {}, -1, -1, "Cannot open file \\\\.\\pipe\\orvane-test."};
#endif
    }

    void opensWhatItIsPointedAt()
    {
        QFETCH(QByteArray, argument);
        QFETCH(Expected, expected);
        const ScreenFolder folder;
        Fill(folder);
        const QString previous = QDir::currentPath();
        const QTemporaryDir empty;
        QDir::setCurrent(empty.path());  // started in a folder with no screens
        TForm1 form;
        QDir::setCurrent(previous);
        form.ListBox1->SetItems({});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        const MessageBoxWatcher boxes;
        const files::NativeString path = NativeName(argument.replace("%1", QFile::encodeName(folder.Path())));
        TApplication::Instance()->Run([&] { form.Open(path); });
        WaitUntilListed(form);

        Check(form, folder, expected, boxes);
        if (expected.message.isEmpty())
            QCOMPARE(QApplication::focusWidget(), form.ListBox1);  // Down walks the list at once
    }

    void droppedFileOpensLikeAnArgument()
    {
        const ScreenFolder folder;
        Fill(folder);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(folder.Path() + "/TWO.SCR"), QUrl::fromLocalFile(folder.Path())});
        const QPoint overList = form.ListBox1->geometry().center();

        QCOMPARE(DragAndDrop(form, overList, dropped), (std::pair{true, true}));

        const MessageBoxWatcher boxes;
        Check(form, folder, {"%1", {kLatin1, "one.scr", "TWO.SCR"}, 2, 2, {}}, boxes);
    }

    void dropsOfTextOrOverTheFieldAreRefused_data()
    {
        QTest::addColumn<bool>("overField");
        QTest::addColumn<bool>("asText");
        QTest::newRow("file over the field") << true << false;
        QTest::newRow("text over the list") << false << true;
    }

    void dropsOfTextOrOverTheFieldAreRefused()
    {
        QFETCH(bool, overField);
        QFETCH(bool, asText);
        const ScreenFolder folder;
        Fill(folder);
        TForm1 form;
        form.show();
        QMimeData dropped;
        if (asText)
            dropped.setText(folder.Path());
        else
            dropped.setUrls({QUrl::fromLocalFile(folder.Path())});
        const QPoint at = (overField ? form.DirectoryEdit1 : static_cast<QWidget*>(form.ListBox1))->geometry().center();

        QCOMPARE(DragAndDrop(form, at, dropped), (std::pair{false, false}));
        QCOMPARE(form.DirectoryEdit1->text(), QString("."));
    }

    void f5ReadsTheFolderAgainKeepingTheSelection()
    {
        const ScreenFolder folder;
        folder.WriteFile("b.scr", PaperScreen(2 << 3));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Open(NativeName(QFile::encodeName(folder.Path()) + "/b.scr"));
        WaitUntilListed(form);
        folder.WriteFile("a.scr", PaperScreen(1 << 3));
        QCOMPARE(ListedNames(form), QStringList{"b.scr"});

        QTest::keyClick(form.ListBox1, Qt::Key_F5);
        WaitUntilListed(form);

        QCOMPARE(ListedNames(form), (QStringList{"a.scr", "b.scr"}));
        QCOMPARE(form.ListBox1->ItemIndex(), 1);
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(2));
    }

    void enterInTheFieldMovesOnToTheList()
    {
        const ScreenFolder folder;
        folder.WriteFile("a.scr", PaperScreen(1 << 3));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        EnterFolder(form, folder.Path());
        QCOMPARE(QApplication::focusWidget(), form.ListBox1);

        QTest::keyClick(form.ListBox1, Qt::Key_Down);
        QCOMPARE(form.Image1->Picture().pixel(0, 0), PaperColour(1));
    }

    void tooltipShowsTheWholeNameAndSize()
    {
        const ScreenFolder folder;
        const QByteArray longName = QByteArray(120, 'x') + ".scr";
        folder.WriteFile(longName, PaperScreen(0));
#if defined(_WIN32)
        const QByteArray sizeless = "COM1.scr";  // names the device, whose size is never asked
        folder.WriteFile(sizeless, PaperScreen(0));
#else
        const QByteArray sizeless = "gone.scr";
        folder.MakeLink(sizeless, "nowhere");
#endif
        TForm1 form;
        form.Open(files::FromText(folder.Path()));
        WaitUntilListed(form);

        const auto tooltip = [&](int row) { return form.ListBox1->model()->index(row, 0).data(Qt::ToolTipRole).toString(); };
        QCOMPARE(tooltip(0), QString::fromLatin1(sizeless));  // no size to tell
        QCOMPARE(tooltip(1), QString::fromLatin1(longName) + "\n" + QLocale().toString(6912) + " bytes");
    }
};

ORVANE_VIEWER_TEST_MAIN(OpenArgumentTest)
#include "open_argument_test.moc"
