// The window's choices of colours and formats: the context menu's check
// items and their keys, what they change in the list and the picture, what
// is saved, flashing cells, and every sample file of tests/read shown as
// its expected picture.
#include "SavedChoices.h"
#include "TImage.h"
#include "TListBox.h"
#include "Unit1.h"
#include "screen_qt.h"
#include "support/ClosedFormImage.h"
#include "support/SampleImage.h"
#include "support/SampleKind.h"
#include "support/ViewerTestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

QString SettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("orvane"))
        .fileName();
}

void ForgetChoices() { QFile::remove(SettingsFile()); }

// A screen whose top-left cell flashes: INK 2 on PAPER 1, BRIGHT, FLASH;
// its left half set.
QByteArray FlashingScreen()
{
    QByteArray file = PaperScreen(0x38);
    for (int line = 0; line < 8; ++line)
        file[line * 256] = static_cast<char>(0xF0);
    file[6144] = static_cast<char>(0xC0 | 0x08 | 0x02);
    return file;
}

QByteArray HiResScreen()
{
    QByteArray file = RandomScreen(9) + RandomScreen(10);
    file.resize(12289);
    file[12288] = static_cast<char>(0b00'101'000);  // INK 5
    return file;
}

struct Window {
    Window()
    {
        folder.WriteFile("a.scr", FlashingScreen());
        folder.WriteFile("b.mlt", RandomScreen(3) + RandomScreen(4).left(5376));
        folder.WriteFile("c.scr", HiResScreen());
        folder.WriteFile("d.IFL", (RandomScreen(5) + RandomScreen(6).left(2304)));
    }
    void Open(TForm1& form, const QByteArray& name)
    {
        form.Open(files::FromText(folder.Path() + "/" + QString::fromLatin1(name)));
        WaitUntilListed(form);
    }
    ScreenFolder folder;
};

QAction* Item(TForm1& form, const QString& text)
{
    for (QAction* action : form.Image1->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

}  // namespace

class ChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ForgetChoices(); }

    // With nothing saved the window is as it always was, and reading and
    // showing save nothing.
    void nothingSavedNothingWritten()
    {
        Window window;
        TForm1 form;
        window.Open(form, "a.scr");
        QCOMPARE(form.Choices().colours, screen::Colours::Plain);
        QCOMPARE(form.Choices().formats, screen::Formats::Screen);
        QVERIFY(!Item(form, "Spectrum colours")->isChecked());
        QVERIFY(!Item(form, "All screen formats")->isChecked());
        QCOMPARE(ListedNames(form), (QStringList{"a.scr", "c.scr"}));
        QCOMPARE(form.Image1->Picture(), ExpectedPicture(FlashingScreen()));
        QVERIFY(!form.Flashing());
        QVERIFY(!QFile::exists(SettingsFile()));
    }

    // Each item by its key: the picture and the list follow at once, and
    // the choice is saved for the next window.
    void keysChangeAndSaveTheChoices()
    {
        Window window;
        {
            TForm1 form;
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            window.Open(form, "c.scr");
            QCOMPARE(form.Image1->Picture().size(), QSize(256, 192));

            QTest::keyClick(form.ListBox1, Qt::Key_B, Qt::ControlModifier);
            QVERIFY(Item(form, "Spectrum colours")->isChecked());
            QCOMPARE(form.Image1->Picture(), ClosedFormImage("screen", HiResScreen(), true));
            QCOMPARE(screen::SavedChoices().colours, screen::Colours::Spectrum);
            QCOMPARE(screen::SavedChoices().formats, screen::Formats::Screen);

            QTest::keyClick(form.ListBox1, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(Item(form, "All screen formats")->isChecked());
            WaitUntilListed(form);
            QCOMPARE(ListedNames(form), (QStringList{"a.scr", "b.mlt", "c.scr", "d.IFL"}));
            QCOMPARE(form.ListBox1->ItemIndex(), 2);
            QCOMPARE(form.Image1->Picture(), ClosedFormImage("timex-hires", HiResScreen(), true));
            QCOMPARE(screen::SavedChoices().formats, screen::Formats::All);
        }
        TForm1 next;
        QCOMPARE(next.Choices().colours, screen::Colours::Spectrum);
        QCOMPARE(next.Choices().formats, screen::Formats::All);
        QVERIFY(Item(next, "Spectrum colours")->isChecked());
        window.Open(next, "b.mlt");
        QCOMPARE(next.Image1->Picture(), ClosedFormImage("multicolour-8x1", RandomScreen(3) + RandomScreen(4).left(5376), true));

        // Back to the screen only: the other formats leave the list.
        Item(next, "All screen formats")->trigger();
        WaitUntilListed(next);
        QCOMPARE(ListedNames(next), (QStringList{"a.scr", "c.scr"}));
        QCOMPARE(screen::SavedChoices().formats, screen::Formats::Screen);
    }

#if !defined(_WIN32)
    // A changed choice reaches the thumbnailers that cannot read it (GNOME
    // runs them in a sandbox): the user's thumbnailer entry carries it, and
    // the thumbnails of screen files made before are dropped. Back to the
    // defaults, the system's entry holds again.
    void aChangedChoiceReachesSandboxedThumbnailers()
    {
        const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/thumbnailers/org.orvane.Orvane.thumbnailer";
        const QString thumbnails = qEnvironmentVariable("XDG_CACHE_HOME") + "/thumbnails/normal";
        QVERIFY(QDir().mkpath(thumbnails));
        const auto thumbnail = [&thumbnails](const QString& name, const QString& uri) {
            QImage picture(4, 3, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            picture.setText("Thumb::URI", uri);
            return picture.save(thumbnails + "/" + name, "PNG");
        };
        QVERIFY(thumbnail("screen.png", "file:///home/me/art.scr"));
        QVERIFY(thumbnail("photo.png", "file:///home/me/photo.jpg"));
        Window window;
        TForm1 form;
        window.Open(form, "a.scr");

        Item(form, "Spectrum colours")->trigger();
        QTRY_VERIFY(QFile::exists(entry));
        QFile written(entry);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY2(written.readAll().contains("\nExec=orvane-thumbnailer --colours spectrum --formats screen --size %s %i %o\n"),
                 qPrintable(entry));
        QTRY_VERIFY(!QFile::exists(thumbnails + "/screen.png"));
        QVERIFY(QFile::exists(thumbnails + "/photo.png"));

        Item(form, "Spectrum colours")->trigger();
        QTRY_VERIFY(!QFile::exists(entry));
    }
#endif

    // Choices given for a run hold for it and are not saved.
    void runChoicesAreNotSaved()
    {
        Window window;
        TForm1 form({screen::Colours::Spectrum, screen::Formats::All});
        window.Open(form, "d.IFL");
        QCOMPARE(form.Image1->Picture(), ClosedFormImage("multicolour-8x2", (RandomScreen(5) + RandomScreen(6).left(2304)), true));
        QVERIFY(!QFile::exists(SettingsFile()));
        // Changing one saves that one only.
        Item(form, "Spectrum colours")->trigger();
        QCOMPARE(form.Image1->Picture(), ClosedFormImage("multicolour-8x2", (RandomScreen(5) + RandomScreen(6).left(2304)), false));
        QSettings saved(SettingsFile(), QSettings::IniFormat);
        QCOMPARE(saved.value("picture/colours").toString(), QString("plain"));
        QVERIFY(!saved.contains("picture/formats"));
    }

    // FLASH cells swap ink and paper every 0.32 s in the Spectrum colours;
    // copies take the still picture; no timer runs for pictures that do
    // not flash.
    void flashCellsFlash()
    {
        Window window;
        TForm1 form({screen::Colours::Spectrum, screen::Formats::Screen});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        window.Open(form, "a.scr");
        QVERIFY(form.Flashing());
        const QImage still = ClosedFormImage("screen", FlashingScreen(), true);
        const QImage swapped = ClosedFormImage("screen", FlashingScreen(), true, true);
        QVERIFY(still != swapped);
        QCOMPARE(form.Image1->Picture(), still);

        const QRect at = TImage::PictureRect(form.Image1->size(), still.size(), true, false);
        const auto shown = [&] { return Grab(form.Image1).copy(at.topLeft().x(), at.topLeft().y(), 256, 192); };
        QTRY_COMPARE_WITH_TIMEOUT(shown().convertToFormat(QImage::Format_RGB32), swapped, 2000);
        QCOMPARE(form.Image1->Picture(), still);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(form.ListBox1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData())
                     .convertToFormat(QImage::Format_RGB32),
                 still);
        QTRY_COMPARE_WITH_TIMEOUT(shown().convertToFormat(QImage::Format_RGB32), still, 2000);

        window.folder.WriteFile("still.scr", PaperScreen(0x38 | 0x40));
        window.Open(form, "still.scr");
        QVERIFY(!form.Flashing());
        window.Open(form, "a.scr");
        QVERIFY(form.Flashing());
        form.showMinimized();
        QTRY_VERIFY(!form.Flashing());
        QCOMPARE(shown().convertToFormat(QImage::Format_RGB32), still);
        form.showNormal();
        QTRY_VERIFY(form.Flashing());
        form.hide();
        QVERIFY(!form.Flashing());
        form.show();
        QVERIFY(form.Flashing());
        Item(form, "Spectrum colours")->trigger();
        QVERIFY(!form.Flashing());
    }

    // Every sample file, opened in the window with each choice, shows its
    // expected picture.
    void samplesShowTheirExpectedPictures()
    {
        TForm1 form({screen::Colours::Plain, screen::Formats::All});
        for (const bool spectrum : {false, true})
            for (const screen::Formats formats : {screen::Formats::Screen, screen::Formats::All}) {
                form.SetChoices({spectrum ? screen::Colours::Spectrum : screen::Colours::Plain, formats});
                QDirIterator samples(QStringLiteral(ORVANE_SAMPLES), QDir::Files, QDirIterator::Subdirectories);
                int shown = 0;
                while (samples.hasNext()) {
                    const QFileInfo sample(samples.next());
                    if (IsBesideSamples(sample.suffix()))
                        continue;
                    const std::string format = SampleReadAs(sample.filePath(), formats);
                    form.Open(files::FromText(sample.filePath()));
                    WaitUntilListed(form);
                    if (form.Image1->Picture() != SampleClosedFormImage(format, sample.filePath(), spectrum))
                        QFAIL(qPrintable(sample.filePath() + (spectrum ? " spectrum" : " plain")));
                    ++shown;
                }
                QVERIFY(shown >= 20);
            }
    }
};

ORVANE_VIEWER_TEST_MAIN(ChoicesTest)
#include "choices_test.moc"
