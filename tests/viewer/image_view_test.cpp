// The image view's drawing: where the picture goes, clipping, and
// stretching without smoothing.
#include "NearestScale.h"
#include "TImage.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QSet>
#include <QTest>
#include <QWheelEvent>

#include <vector>

namespace {

constexpr QSize kPicture(256, 192);

int Ratio(const QWidget* widget) { return qRound(widget->devicePixelRatioF()); }

QRect InDevicePixels(QRect rect, int ratio) { return {rect.topLeft() * ratio, rect.size() * ratio}; }

// Pixel rows alternate 0xAA and 0x55, white ink on black paper: no two
// neighbouring pixels have the same colour.
QByteArray Checkerboard()
{
    QByteArray file(6144, '\0');
    for (int y = 0; y < 192; ++y)
        file.replace(2048 * (y / 64) + 256 * (y % 8) + 32 * ((y / 8) % 8), 32, QByteArray(32, y % 2 ? '\x55' : '\xAA'));
    file.append(768, '\x07');
    return file;
}

// The lengths of the runs of equal colour along `count` pixels from `from`, stepping by `step`.
std::vector<int> RunLengths(const QImage& image, QPoint from, QPoint step, int count)
{
    std::vector<int> runs;
    QRgb last = 0;
    for (int i = 0; i < count; ++i) {
        const QRgb colour = image.pixel(from + step * i);
        if (runs.empty() || colour != last)
            runs.push_back(0);
        ++runs.back();
        last = colour;
    }
    return runs;
}

// A window showing a random screen, its view resized to `view`.
struct ShowingWindow {
    explicit ShowingWindow(QSize view, QByteArray screen = RandomScreen(9)) : file(std::move(screen))
    {
        folder.WriteFile("art.scr", file);
        form.DirectoryEdit1->setText(folder.Path());
        form.ListScreenFiles();
        WaitUntilListed(form);
        form.show();
        // The view's size follows the window's: the other controls are fixed.
        form.resize(form.size() + view - form.Image1->size());
        form.ListBox1->SetItemIndex(0);
    }
    ScreenFolder folder;
    QByteArray file;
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
        const int ratio = Ratio(window.form.Image1);
        QCOMPARE(shown.copy(InDevicePixels(QRect(222, 154, 256, 192), ratio)),
                 Enlarged(ExpectedPicture(window.file), ratio));
        const QRgb background = window.form.palette().color(QPalette::Window).rgb();
        for (const QPoint corner : {QPoint(0, 0), QPoint(221, 153), QPoint(478, 346), QPoint(699, 499)})
            QCOMPARE(shown.pixel(corner * ratio), background);
    }

    void narrowViewClipsBothSidesAlike()
    {
        ShowingWindow window(QSize(100, 300));
        QCOMPARE(window.form.Image1->width(), 100);

        const QImage shown = Grab(window.form.Image1);
        const int ratio = Ratio(window.form.Image1);
        // (100 - 256) / 2 = -78: columns 78 to 177 of the picture show.
        QCOMPARE(shown.copy(InDevicePixels(QRect(0, 54, 100, 192), ratio)),
                 Enlarged(ExpectedPicture(window.file).copy(78, 0, 100, 192), ratio));
    }

    // Zoomed larger than the view, the picture is dragged or wheeled to
    // any part of it, and no further than its edges; stretched, it stays.
    void zoomedPictureMovesToEveryPart()
    {
        ShowingWindow window(QSize(300, 200));
        TImage* view = window.form.Image1;
        view->setZoom(4);
        const int ratio = Ratio(view);
        const QImage enlarged = Enlarged(ExpectedPicture(window.file), 4 * ratio);
        const auto showsPart = [&](QPoint topLeft) {
            return Grab(view).copy(InDevicePixels(QRect(0, 0, 300, 200), ratio)) ==
                   enlarged.copy(InDevicePixels(QRect(topLeft, QSize(300, 200)), ratio));
        };
        QVERIFY(showsPart(QPoint(362, 284)));  // centred: (1024 - 300) / 2, (768 - 200) / 2
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);

        const auto drag = [view](QPoint from, QPoint to) {
            QTest::mousePress(view, Qt::LeftButton, {}, from);
            QTest::mouseMove(view, (from + to) / 2);
            QTest::mouseMove(view, to);
            QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        };
        drag(QPoint(150, 100), QPoint(160, 90));  // 10 right, 10 up
        QVERIFY(showsPart(QPoint(352, 294)));
        drag(QPoint(10, 10), QPoint(1000, 1000));  // past the top-left corner
        QVERIFY(showsPart(QPoint(0, 0)));

        QWheelEvent notchDown(QPointF(150, 100), view->mapToGlobal(QPointF(150, 100)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &notchDown);
        QVERIFY(showsPart(QPoint(0, 64)));
        QWheelEvent acrossNotch(QPointF(150, 100), view->mapToGlobal(QPointF(150, 100)), QPoint(), QPoint(0, -120),
                                Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &acrossNotch);
        QVERIFY(showsPart(QPoint(64, 64)));

        drag(QPoint(290, 190), QPoint(-2000, -2000));  // past the bottom-right corner
        QVERIFY(showsPart(QPoint(724, 568)));

        view->setZoom(1);  // fits: centred again, nothing to move
        QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
        const QImage natural = Grab(view);
        drag(QPoint(150, 100), QPoint(10, 10));
        QCOMPARE(Grab(view), natural);

        view->setZoom(4);
        view->setStretch(true);
        const QImage stretched = Grab(view);
        drag(QPoint(150, 100), QPoint(10, 10));
        QCOMPARE(Grab(view), stretched);
    }

    void stretchDoublesEveryPixelExactly()
    {
        ShowingWindow window(QSize(512, 384));
        QTest::mouseClick(window.form.CheckBox1, Qt::LeftButton);
        QVERIFY(window.form.Image1->Stretch());

        const QImage shown = Grab(window.form.Image1);
        const int scale = 2 * Ratio(window.form.Image1);
        QCOMPARE(shown.size(), QSize(256, 192) * scale);
        const QImage picture = ExpectedPicture(window.file);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != picture.pixel(x / scale, y / scale))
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

    // Scaled straight to the view's device pixels: each picture pixel spans
    // a whole number of them, the same number give or take one.
    void stretchSpreadsPixelsEvenlyOverDevicePixels()
    {
        ShowingWindow window(QSize(300, 200), Checkerboard());
        window.form.CheckBox1->setChecked(true);

        const QImage shown = Grab(window.form.Image1);
        const QSize device = window.form.Image1->size() * Ratio(window.form.Image1);
        QCOMPARE(shown.size(), device);
        const auto expectRuns = [](const std::vector<int>& runs, int pixels, int deviceLength) {
            QCOMPARE(int(runs.size()), pixels);
            for (const int run : runs)
                QVERIFY2(run == deviceLength / pixels || run == (deviceLength + pixels - 1) / pixels,
                         qPrintable(QString("a pixel spans %1 of %2 device pixels").arg(run).arg(deviceLength)));
        };
        expectRuns(RunLengths(shown, {0, 0}, {1, 0}, device.width()), 256, device.width());
        expectRuns(RunLengths(shown, {0, 0}, {0, 1}, device.height()), 192, device.height());
    }

    // Our scaler picks the same source pixel as Qt's for every target pixel.
    void nearestScaleMatchesQtsFastTransformation_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1, 1), QSize(255, 191), QSize(257, 193), QSize(733, 281), QSize(1000, 3),
                                 QSize(1919, 1079), QSize(3840, 2160)})
            QTest::newRow(qPrintable(QString("%1x%2").arg(size.width()).arg(size.height()))) << size;
    }

    void nearestScaleMatchesQtsFastTransformation()
    {
        QFETCH(QSize, size);
        const QImage picture = ExpectedPicture(RandomScreen(17));
        QImage ours(size, QImage::Format_RGB32);
        NearestScale().Into(picture, ours);
        QCOMPARE(ours, picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }

    // At a fractional scale factor (1.5: each screen pixel 2 x 2 device
    // pixels) as at any other, the natural size has square pixels.
    void naturalSizeHasWholeDevicePixelsPerPixel()
    {
        ShowingWindow window(QSize(600, 400), Checkerboard());
        const qreal ratio = window.form.Image1->devicePixelRatioF();
        const int whole = std::max(1, qRound(ratio));
        const QImage shown = Grab(window.form.Image1);
        const QSize device = shown.size();
        const QPoint at((device.width() - 256 * whole) / 2, (device.height() - 192 * whole) / 2);
        const std::vector<int> columns = RunLengths(shown, at, {1, 0}, 256 * whole);
        const std::vector<int> rows = RunLengths(shown, at, {0, 1}, 192 * whole);
        QCOMPARE(int(columns.size()), 256);
        QCOMPARE(int(rows.size()), 192);
        for (const int run : columns)
            QCOMPARE(run, whole);
        for (const int run : rows)
            QCOMPARE(run, whole);
        QCOMPARE(shown.pixel(at), 0xFFFFFFFFu);  // the top-left pixel is set: white ink
    }

    void stretchSurvivesOpeningsAndCanBeUndone()
    {
        ShowingWindow window(QSize(512, 384));
        window.folder.WriteFile("other.scr", PaperScreen(5 << 3));
        window.form.ListScreenFiles();
        WaitUntilListed(window.form);
        window.form.CheckBox1->setChecked(true);
        window.form.ListBox1->SetItemIndex(1);
        QVERIFY(window.form.Image1->Stretch());
        const QPoint lastPixel = QPoint(511, 383) * Ratio(window.form.Image1);
        QCOMPARE(Grab(window.form.Image1).pixel(lastPixel), PaperColour(5));

        window.form.CheckBox1->setChecked(false);
        QVERIFY(!window.form.Image1->Stretch());
        QCOMPARE(Grab(window.form.Image1).pixel(lastPixel), window.form.palette().color(QPalette::Window).rgb());
    }
};

ORVANE_VIEWER_TEST_MAIN(ImageViewTest)
#include "image_view_test.moc"
