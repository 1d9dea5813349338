// Game files in the window: paging through a file's screens with the keys,
// the Border item, a game file with no screen, and which choice lists them.
#include "SavedChoices.h"
#include "TApplication.h"
#include "TListBox.h"
#include "Unit1.h"
#include "support/ClosedFormImage.h"
#include "support/SampleImage.h"
#include "support/ViewerTestSupport.h"

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <utility>

namespace {

QString Sample(const QString& name) { return QStringLiteral(ORVANE_SAMPLES "/") + name; }

// Screen `index` of a sample, as the closed form shows it in plain colours.
QImage SampleScreen(const QString& name, int index)
{
    return ClosedFormImage("screen", SampleScreens(Sample(name)).mid(index * 6912, 6912), false);
}

QAction* Item(TForm1& form, const QString& text)
{
    for (QAction* action : form.Image1->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// A shown window whose folder holds the screen files given and samples
// copied under names of their own.
struct Window {
    explicit Window(screen::Choices choices, const QList<std::pair<QByteArray, QString>>& samples = {})
        : form(choices)
    {
        folder.WriteFile("p.scr", PaperScreen(1 << 3));
        folder.WriteFile("q.scr", PaperScreen(2 << 3));
        folder.WriteFile("r.scr", PaperScreen(3 << 3));
        for (const auto& [name, sample] : samples)
            folder.WriteFile(name, SampleBytes(Sample(sample)));
        form.show();
        if (!QTest::qWaitForWindowActive(&form))
            qFatal("the window did not become active");
    }
    void Open(const QByteArray& name)
    {
        const files::NativeString path = files::FromText(folder.Path() + "/" + QString::fromLatin1(name));
        form.Open(path);
        WaitUntilListed(form);
        // Read on a worker: a loaded machine may take longer than the window waits.
        QTRY_VERIFY(form.Image1->Source() == path && form.Image1->Notice().isEmpty());
    }
    // A real key press where the focus is, as a user's.
    void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    ScreenFolder folder;
    TForm1 form;
};

}  // namespace

class GameFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { screen::SaveChoices({}); }

    // Page Down and Page Up step through the screens, stopping at either
    // end, and the list keeps its selection meanwhile.
    void pageKeysStepThroughTheScreens()
    {
        Window window({}, {{"two.tap", "tap/two-screens.tap"}});
        window.Open("q.scr");
        window.Open("two.tap");
        QCOMPARE(window.form.ScreenCount(), 2);
        QCOMPARE(QApplication::focusWidget(), window.form.ListBox1);
        const int selected = window.form.ListBox1->ItemIndex();

        const struct {
            Qt::Key key;
            int shown;
        } steps[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 1}, {Qt::Key_PageUp, 0}, {Qt::Key_PageUp, 0}};
        QCOMPARE(window.form.Image1->Picture(), SampleScreen("tap/two-screens.tap", 0));
        QCOMPARE(window.form.Image1->Corner(), QString("1 of 2"));
        for (const auto& step : steps) {
            window.Press(step.key);
            QCOMPARE(window.form.ScreenShown(), step.shown);
            QCOMPARE(window.form.Image1->Picture(), SampleScreen("tap/two-screens.tap", step.shown));
            QCOMPARE(window.form.Image1->Corner(), QString("%1 of 2").arg(step.shown + 1));
            QCOMPARE(window.form.ListBox1->ItemIndex(), selected);
        }
    }

    // With one screen on show, even after a file of two, Page Down is the
    // list's: it selects a later entry, which is then shown.
    void pageDownMovesTheListForOneScreen_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("one-screen tape") << QByteArray("a.tap");
        QTest::newRow("screen file") << QByteArray("a.scr");
    }

    void pageDownMovesTheListForOneScreen()
    {
        QFETCH(QByteArray, name);
        Window window({screen::Colours::Plain, screen::Formats::All},
                      {{"a.tap", "tap/screen.tap"}, {"two.tap", "tap/two-screens.tap"}});
        window.folder.WriteFile("a.scr", RandomScreen(7));
        window.Open("two.tap");
        QCOMPARE(window.form.Image1->Corner(), QString("1 of 2"));
        window.Open(name);
        QCOMPARE(window.form.ScreenCount(), 1);
        QVERIFY(window.form.Image1->Corner().isEmpty());
        const int row = window.form.ListBox1->ItemIndex();
        QCOMPARE(window.form.ListBox1->ItemText(row), QString::fromLatin1(name));
        QCOMPARE(QApplication::focusWidget(), window.form.ListBox1);

        const QImage before = window.form.Image1->Picture();

        window.Press(Qt::Key_PageDown);

        QVERIFY(window.form.ListBox1->ItemIndex() > row);
        QTRY_VERIFY(window.form.Image1->Picture() != before);
    }

    // "Border" frames the picture in the border colour the snapshot saved
    // (its header's byte 26), and is saved; off again, the screen alone.
    void borderFramesTheSnapshotInItsSavedColour_data()
    {
        QTest::addColumn<QString>("sample");
        for (const char* name : {"sna/48k.sna", "sna/128k-bank7.sna", "sna/128k-paged7.sna"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void borderFramesTheSnapshotInItsSavedColour()
    {
        QFETCH(QString, sample);
        Window window({}, {{"game.sna", sample}});
        window.Open("game.sna");
        const QImage screen = SampleScreen(sample, 0);
        QCOMPARE(window.form.Image1->Picture(), screen);

        Item(window.form, "Border")->trigger();

        const QImage framed = window.form.Image1->Picture();
        QCOMPARE(framed.size(), QSize(320, 240));
        const QRect inside(32, 24, 256, 192);
        QCOMPARE(framed.copy(inside), screen);
        const QRgb border = PaperColour(static_cast<std::uint8_t>(SampleBytes(Sample(sample)).at(26)));
        for (int y = 0; y < framed.height(); ++y)
            for (int x = 0; x < framed.width(); ++x)
                if (!inside.contains(x, y) && framed.pixel(x, y) != border)
                    QFAIL(qPrintable(QString("border pixel %1, %2").arg(x).arg(y)));
        QVERIFY(screen::SavedChoices().border);

        Item(window.form, "Border")->trigger();
        QCOMPARE(window.form.Image1->Picture(), screen);
        QVERIFY(!screen::SavedChoices().border);
    }

    // A game file without a screen says so, with its path, and the picture
    // before stays.
    void gameFileWithoutAScreenSaysSo_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("tape") << QByteArray("bad.tap");
        QTest::newRow("tzx tape") << QByteArray("bad.tzx");
        QTest::newRow("zip") << QByteArray("bad.zip");
    }

    void gameFileWithoutAScreenSaysSo()
    {
        QFETCH(QByteArray, name);
        Window window({});
        window.folder.WriteFile(name, RandomScreen(11) + RandomScreen(12));
        window.Open("q.scr");
        const QImage before = window.form.Image1->Picture();

        const MessageBoxWatcher boxes;
        // As the program opens a dropped or named file: failures go to the handler.
        const QString path = window.folder.Path() + "/" + QString::fromLatin1(name);
        TApplication::Instance()->Run([&] { window.form.Open(files::FromText(path)); });

        QTRY_COMPARE(boxes.Shown().size(), std::size_t{1});
        const ShownMessageBox& box = boxes.Shown().front();
        QCOMPARE(box.text, path + ": no screen found.");
        QCOMPARE(box.title, QString("Orvane"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(window.form.Image1->Picture(), before);
    }

    // Game files of every kind join the list with "All screen formats" only.
    void gameFilesListedWithAllScreenFormatsOnly()
    {
        Window window({}, {{"s.sna", "sna/48k.sna"},
                           {"t.tap", "tap/screen.tap"},
                           {"u.tzx", "tzx/standard.tzx"},
                           {"v.z80", "z80/v1.z80"},
                           {"w.szx", "szx/48k.szx"},
                           {"x.trd", "trd/disk.trd"},
                           {"y.scl", "scl/files.scl"},
                           {"z.zip", "zip/game.zip"}});
        EnterFolder(window.form, window.folder.Path());
        QCOMPARE(ListedNames(window.form), (QStringList{"p.scr", "q.scr", "r.scr"}));

        Item(window.form, "All screen formats")->trigger();
        WaitUntilListed(window.form);
        QCOMPARE(ListedNames(window.form), (QStringList{"p.scr", "q.scr", "r.scr", "s.sna", "t.tap", "u.tzx", "v.z80",
                                                        "w.szx", "x.trd", "y.scl", "z.zip"}));
    }
};

ORVANE_VIEWER_TEST_MAIN(GameFilesTest)
#include "game_files_test.moc"
