// The image view's drawing: where the picture goes, clipping, and
// stretching without smoothing.
#include "TImage.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QSet>
#include <QTest>

namespace {

constexpr QSize kPicture(256, 192);

QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A window showing a random screen, its view resized to `view`.
struct ShowingWindow {
    explicit ShowingWindow(QSize view)
    {
        folder.WriteFile("art.scr", file);
        form.DirectoryEdit1->setText(folder.Path());
        form.ListScreenFiles();
        form.show();
        // The view's size follows the window's: the other controls are fixed.
        form.resize(form.size() + view - form.Image1->size());
        form.ListBox1->SetItemIndex(0);
    }
    ScreenFolder folder;
    QByteArray file = RandomScreen(9);
    TForm1 form;
};

}  // namespace

class ImageViewTest : public QObject {
    Q_OBJECT

private slots:
    void pictureRect_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("center");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QRect>("expected");

        QTest::newRow("designed view, centred") << QSize(505, 353) << true << false << QRect(124, 80, 256, 192);
        QTest::newRow("exact fit") << QSize(256, 192) << true << false << QRect(0, 0, 256, 192);
        QTest::newRow("odd excess truncates") << QSize(259, 195) << true << false << QRect(1, 1, 256, 192);
        QTest::newRow("narrower: clipped both sides") << QSize(100, 353) << true << false
                                                      << QRect(-78, 80, 256, 192);
        QTest::newRow("odd shortfall truncates toward zero") << QSize(101, 191) << true << false
                                                             << QRect(-77, 0, 256, 192);
        QTest::newRow("empty view") << QSize(0, 0) << true << false << QRect(-128, -96, 256, 192);
        QTest::newRow("not centred") << QSize(505, 353) << false << false << QRect(0, 0, 256, 192);
        QTest::newRow("stretched fills the view") << QSize(505, 353) << true << true << QRect(0, 0, 505, 353);
        QTest::newRow("stretched, smaller view") << QSize(100, 50) << false << true << QRect(0, 0, 100, 50);
    }

    void pictureRect()
    {
        QFETCH(QSize, view);
        QFETCH(bool, center);
        QFETCH(bool, stretch);
        QFETCH(QRect, expected);
        QCOMPARE(TImage::PictureRect(view, kPicture, center, stretch), expected);
    }

    void enlargedWindowKeepsPictureCentredWithBackgroundAround()
    {
        ShowingWindow window(QSize(700, 500));
        QCOMPARE(window.form.Image1->size(), QSize(700, 500));

        const QImage shown = Grab(window.form.Image1);
        QCOMPARE(shown.copy(222, 154, 256, 192), DecodedPicture(window.file));
        const QRgb background = window.form.palette().color(QPalette::Window).rgb();
        for (const QPoint corner : {QPoint(0, 0), QPoint(221, 153), QPoint(478, 346), QPoint(699, 499)})
            QCOMPARE(shown.pixel(corner), background);
    }

    void narrowViewClipsBothSidesAlike()
    {
        ShowingWindow window(QSize(100, 300));
        QCOMPARE(window.form.Image1->width(), 100);

        const QImage shown = Grab(window.form.Image1);
        // (100 - 256) / 2 = -78: columns 78 to 177 of the picture show.
        QCOMPARE(shown.copy(0, 54, 100, 192), DecodedPicture(window.file).copy(78, 0, 100, 192));
    }

    void stretchDoublesEveryPixelExactly()
    {
        ShowingWindow window(QSize(512, 384));
        QTest::mouseClick(window.form.CheckBox1, Qt::LeftButton);
        QVERIFY(window.form.Image1->Stretch());

        const QImage shown = Grab(window.form.Image1);
        const QImage picture = DecodedPicture(window.file);
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x)
                if (shown.pixel(x, y) != picture.pixel(x / 2, y / 2))
                    QFAIL(qPrintable(QString("pixel (%1, %2) differs").arg(x).arg(y)));
    }

    // Any scale repeats or drops whole pixels: no colour but the eight.
    void stretchToAnySizeIsNeverSmoothed()
    {
        ShowingWindow window(QSize(733, 281));
        window.form.CheckBox1->setChecked(true);

        const QImage shown = Grab(window.form.Image1);
        QSet<QRgb> palette;
        for (std::uint8_t i = 0; i < 8; ++i)
            palette.insert(PaperColour(i));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (!palette.contains(shown.pixel(x, y)))
                    QFAIL(qPrintable(QString("pixel (%1, %2) is blended").arg(x).arg(y)));
    }

    void stretchSurvivesOpeningsAndCanBeUndone()
    {
        ShowingWindow window(QSize(512, 384));
        window.folder.WriteFile("other.scr", PaperScreen(5 << 3));
        window.form.ListScreenFiles();
        window.form.CheckBox1->setChecked(true);
        window.form.ListBox1->SetItemIndex(1);
        QVERIFY(window.form.Image1->Stretch());
        QCOMPARE(Grab(window.form.Image1).pixel(511, 383), PaperColour(5));

        window.form.CheckBox1->setChecked(false);
        QVERIFY(!window.form.Image1->Stretch());
        QCOMPARE(Grab(window.form.Image1).pixel(511, 383), window.form.palette().color(QPalette::Window).rgb());
    }
};

ORVANE_VIEWER_TEST_MAIN(ImageViewTest)
#include "image_view_test.moc"
