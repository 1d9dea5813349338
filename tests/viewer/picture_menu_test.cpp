// The picture's menu: copy to the clipboard, save as PNG, whole-number zoom.
#include "ScreenPng.h"
#include "TPictureMenu.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace {

// The converter's PNG of a screen file at `scale`, palette and bit depth
// alike, in the plain colours.
QByteArray ConvertersPng(const QByteArray& file, int scale)
{
    const std::vector<std::uint8_t> png = screen::ToPng(file, "scr", {}, scale);
    return {reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())};
}

// A window showing art.scr, its view resized to `view`.
struct ShowingWindow {
    explicit ShowingWindow(QSize view = {505, 353})
    {
        folder.WriteFile("art.scr", file);
        form.Open(files::FromText(folder.Path() + "/art.scr"));
        WaitUntilListed(form);
        form.show();
        form.resize(form.size() + view - form.Image1->size());
        menu = form.Image1->findChild<TPictureMenu*>();
    }
    QAction* Action(const QString& text) const
    {
        for (QAction* action : form.Image1->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    ScreenFolder folder;
    QByteArray file = RandomScreen(4);
    TForm1 form;
    TPictureMenu* menu = nullptr;
};

}  // namespace

class PictureMenuTest : public QObject {
    Q_OBJECT

private slots:
    void menuOffersCopySaveAndZoom()
    {
        ShowingWindow window;
        QCOMPARE(window.form.Image1->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList texts;
        for (const QAction* action : window.form.Image1->actions())
            if (!action->isSeparator())
                texts << action->text();
        QCOMPARE(texts, (QStringList{"Copy picture", QString("Save picture as") + QChar(0x2026), "Zoom in", "Zoom out",
                                     "Actual size", "Fit", "Spectrum colours", "All screen formats", "Border"}));
    }

    // Ctrl+C copies the picture wherever the focus is but in the folder
    // field, which copies its own text.
    void ctrlCCopiesThePictureButTheFieldsText()
    {
        ShowingWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form));
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();

        window.form.ListBox1->setFocus();
        QTest::keyClick(window.form.ListBox1, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = clipboard->mimeData();
        QVERIFY(copied && copied->hasImage());
        QCOMPARE(qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_RGB32),
                 ExpectedPicture(window.file));
        QImage png;
        QVERIFY(png.loadFromData(copied->data("image/png"), "PNG"));
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), ExpectedPicture(window.file));
        QCOMPARE(copied->data("image/png"), ConvertersPng(window.file, 1));

        window.form.DirectoryEdit1->setFocus();
        window.form.DirectoryEdit1->selectAll();
        QTest::keyClick(window.form.DirectoryEdit1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), window.folder.Path());
        QVERIFY(!clipboard->mimeData()->hasImage());
    }

    void savedPngIsThePictureAtTheChosenScale_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("1x") << 1;
        QTest::newRow("3x") << 3;
    }

    void savedPngIsThePictureAtTheChosenScale()
    {
        QFETCH(int, scale);
        ShowingWindow window;
        QString suggested;
        const QString target = window.folder.Path() + "/saved.png";
        window.menu->setSaveChooser([&](QWidget*, const QString& path) {
            suggested = path;
            return std::optional<TPictureMenu::SaveTarget>({target, scale});
        });
        QVERIFY(QTest::qWaitForWindowActive(&window.form));

        QTest::keyClick(window.form.ListBox1, Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(suggested, window.folder.Path() + "/art.png");
        QTRY_VERIFY(QFile::exists(target));  // written whole under its name, on a worker
        QImage saved;
        QVERIFY(saved.load(target, "PNG"));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), Enlarged(ExpectedPicture(window.file), scale));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), ConvertersPng(window.file, scale));
    }

    // A save that fails says why and leaves nothing behind; a cancelled one
    // writes nothing.
    void failedOrCancelledSaveLeavesNoFile_data()
    {
        QTest::addColumn<QString>("target");  // %1: the test folder
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("missing folder") << "%1/missing/saved.png" << "Cannot save picture %1/missing/saved.png";
        QTest::newRow("a folder's name") << "%1/sub" << "Cannot save picture %1/sub";
#if !defined(_WIN32)
        // Another program's: a FIFO is never replaced by a file.
        QTest::newRow("a FIFO") << "%1/pipe.png" << "Cannot save picture %1/pipe.png: Not a regular file";
#endif
    }

    void failedOrCancelledSaveLeavesNoFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        ShowingWindow window;
        window.folder.MakeFolder("sub");
#if !defined(_WIN32)
        window.folder.MakeFifo("pipe.png");
#endif
        target.replace("%1", window.folder.Path());
        message.replace("%1", window.folder.Path());
        window.menu->setSaveChooser([&](QWidget*, const QString&) {
            return target.isEmpty() ? std::nullopt : std::optional<TPictureMenu::SaveTarget>({target, 1});
        });
        const QStringList before = QDir(window.folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const MessageBoxWatcher boxes;
        window.Action(QString("Save picture as") + QChar(0x2026))->trigger();

        if (message.isEmpty()) {
            QVERIFY(boxes.Shown().empty());
        } else {
            QTRY_COMPARE(boxes.Shown().size(), std::size_t{1});
            QVERIFY2(boxes.Shown().front().text.startsWith(message), qPrintable(boxes.Shown().front().text));
        }
        QCOMPARE(QDir(window.folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
#if !defined(_WIN32)
        struct stat status {};
        QCOMPARE(stat(window.folder.EntryPath("pipe.png").constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
#endif
    }

#if !defined(_WIN32)
    // A write that the system refuses, as a full disk does, says the
    // system's reason. Here a limit on file sizes refuses it: the program
    // then gets EFBIG where a full disk gives ENOSPC.
    void refusedWriteSaysTheSystemsReason()
    {
        ShowingWindow window;
        const QString target = window.folder.Path() + "/saved.png";
        window.menu->setSaveChooser(
            [&](QWidget*, const QString&) { return std::optional<TPictureMenu::SaveTarget>({target, 1}); });
        const auto entries = [&window] {
            return QDir(window.folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList before = entries();
        rlimit unlimited{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);

        const MessageBoxWatcher boxes;
        {
            const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the test
            rlimit small = unlimited;
            small.rlim_cur = 100;  // bytes: less than any PNG of the picture
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            const auto restore = qScopeGuard([&] {
                setrlimit(RLIMIT_FSIZE, &unlimited);
                std::signal(SIGXFSZ, signalBefore);
            });
            window.Action(QString("Save picture as") + QChar(0x2026))->trigger();
            QTRY_COMPARE(boxes.Shown().size(), std::size_t{1});  // under the limit, however late
        }

        QCOMPARE(boxes.Shown().front().text, "Cannot save picture " + target + ": File too large.");
        QCOMPARE(boxes.Shown().front().title, QString("Orvane"));
        QCOMPARE(entries(), before);
    }
#endif

    // A save to a share that stops answering holds the window no longer
    // than a save that answers: the window goes on, and the PNG, or why it
    // cannot be written, comes when the share answers.
    void saveToAShareSlowToAnswerLeavesTheWindowFree_data()
    {
        QTest::addColumn<QString>("target");  // %1: the test folder
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << "%1/saved.png" << QString();
        QTest::newRow("refused") << "%1/missing/saved.png" << "Cannot save picture %1/missing/saved.png";
    }

    void saveToAShareSlowToAnswerLeavesTheWindowFree()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        ShowingWindow window;
        target.replace("%1", window.folder.Path());
        message.replace("%1", window.folder.Path());
        const auto gate = std::make_shared<Gate>();
        const auto releaseAtTheEnd = qScopeGuard([gate] { gate->Open(); });
        window.menu->setPngSaver([gate](QByteArrayView png, const QString& path) {
            gate->Wait();
            TPictureMenu::WritePng(png, path);
        });
        window.menu->setSaveChooser(
            [&](QWidget*, const QString&) { return std::optional<TPictureMenu::SaveTarget>({target, 1}); });
        QVERIFY(QTest::qWaitForWindowActive(&window.form));
        const MessageBoxWatcher boxes;

        window.Action(QString("Save picture as") + QChar(0x2026))->trigger();
        QVERIFY2(!QFile::exists(target), "the window waited for the share");
        QTRY_COMPARE(gate->waiting.load(), 1);
        window.form.CheckBox1->setFocus();
        QTest::keyClick(window.form.CheckBox1, Qt::Key_Space);  // input is handled meanwhile
        QVERIFY(window.form.Image1->Stretch());
        QVERIFY(!QFile::exists(target));
        gate->Open();

        if (message.isEmpty()) {
            QTRY_VERIFY(QFile::exists(target));
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), ConvertersPng(window.file, 1));
            QVERIFY(boxes.Shown().empty());
        } else {
            QTRY_COMPARE(boxes.Shown().size(), std::size_t{1});
            QVERIFY2(boxes.Shown().front().text.startsWith(message), qPrintable(boxes.Shown().front().text));
        }
    }

    void nothingToCopyOrSaveBeforeAPictureIsShown()
    {
        TForm1 form;
        const auto* menu = form.Image1->findChild<TPictureMenu*>();
        QVERIFY(menu);
        for (QAction* action : form.Image1->actions())
            if (action->text().startsWith("Copy") || action->text().startsWith("Save"))
                QVERIFY(!action->isEnabled());
    }

    // Zoomed k times, each screen pixel is a k x k square, centred and
    // clipped evenly like the natural size.
    void zoomDrawsExactSquares_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("view");
        QTest::newRow("2x, room around") << 2 << QSize(600, 500);
        QTest::newRow("3x, clipped both ways") << 3 << QSize(601, 401);
        QTest::newRow("4x, much smaller view") << 4 << QSize(300, 200);
    }

    void zoomDrawsExactSquares()
    {
        QFETCH(int, zoom);
        QFETCH(QSize, view);
        ShowingWindow window(view);
        QVERIFY(QTest::qWaitForWindowActive(&window.form));
        for (int step = 1; step < zoom; ++step)
            QTest::keyClick(window.form.ListBox1, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(window.form.Image1->Zoom(), zoom);

        const int ratio = qRound(window.form.Image1->devicePixelRatioF());
        const QImage shown = Grab(window.form.Image1);
        const QImage expected = Enlarged(ExpectedPicture(window.file), zoom * ratio);
        // Offsets truncate toward zero, as at the natural size.
        const QPoint at((view.width() - 256 * zoom) / 2, (view.height() - 192 * zoom) / 2);
        const QRect visible = QRect(at, QSize(256, 192) * zoom).intersected(QRect(QPoint(0, 0), view));
        const QRect inPicture = visible.translated(-at);
        QCOMPARE(shown.copy(QRect(visible.topLeft() * ratio, visible.size() * ratio)),
                 expected.copy(QRect(inPicture.topLeft() * ratio, inPicture.size() * ratio)));
    }

    void zoomStepsStopAtOneAndEightAndCtrl0Resets()
    {
        ShowingWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form));
        QTest::keyClick(window.form.ListBox1, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(window.form.Image1->Zoom(), 1);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(window.form.ListBox1, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(window.form.Image1->Zoom(), TPictureMenu::kMaxZoom);
        QTest::keyClick(window.form.ListBox1, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(window.form.Image1->Zoom(), 1);
    }

    void fitFollowsTheViewAndStretchTakesPrecedence()
    {
        ShowingWindow window(QSize(600, 500));
        window.Action("Fit")->trigger();
        QCOMPARE(window.form.Image1->ZoomShown(), 2);  // 600 / 256 and 500 / 192 round down to 2
        window.form.resize(window.form.size() + QSize(800, 600) - window.form.Image1->size());
        QTRY_COMPARE(window.form.Image1->ZoomShown(), 3);

        window.form.CheckBox1->setChecked(true);
        const QImage shown = Grab(window.form.Image1);
        const QRgb corner = shown.pixel(shown.width() - 1, shown.height() - 1);
        QCOMPARE(corner, ExpectedPicture(window.file).pixel(255, 191));
    }
};

ORVANE_VIEWER_TEST_MAIN(PictureMenuTest)
#include "picture_menu_test.moc"
