// The window as a whole: layout and anchoring, keyboard order, and the
// names that screen readers announce.
#include "TAnchors.h"
#include "TImage.h"
#include "TJvDirectoryEdit.h"
#include "TListBox.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QAccessible>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QtMath>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

QString AccessibleName(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The box round the dark pixels of `image` inside `area` (device pixels).
QRect InkBox(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void layoutAsDesignedAndAnchoredOnResize()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
#if defined(_WIN32)
        // Qt for Windows' offscreen screen ignores the screen configuration
        // under Wine and stays 800 x 600, where the window is moved to fit.
        if (form.screen()->geometry().width() >= 203 + 751 + 8)
#endif
            QCOMPARE(form.pos(), QPoint(203, 166));  // the frame's corner
        QCOMPARE(form.size(), QSize(751, 377));  // the client area
        QCOMPARE(form.DirectoryEdit1->geometry(), QRect(0, 0, 233, 21));
        QCOMPARE(form.ListBox1->geometry(), QRect(0, 24, 233, 353));
        QCOMPARE(form.CheckBox1->geometry(), QRect(240, 0, 97, 17));
        QCOMPARE(form.Image1->geometry(), QRect(240, 24, 505, 353));

        form.resize(1000, 600);
        QTRY_COMPARE(form.Image1->geometry(), QRect(240, 24, 754, 576));
        QCOMPARE(form.ListBox1->geometry(), QRect(0, 24, 233, 576));
        QCOMPARE(form.DirectoryEdit1->geometry(), QRect(0, 0, 233, 21));
        QCOMPARE(form.CheckBox1->geometry(), QRect(240, 0, 97, 17));
    }
    // The window stops shrinking where a control would be cut off: the
    // Stretch switch's right edge, the list and view kept 64 pixels high.
    void shrinkingStopsBeforeControlsAreCutOff()
    {
        TForm1 form;
        form.show();
        QCOMPARE(form.minimumSize(), QSize(337, 88));
        form.resize(100, 50);
        QTRY_COMPARE(form.size(), QSize(337, 88));
        QCOMPARE(form.Image1->geometry(), QRect(240, 24, 91, 64));
        QCOMPARE(form.ListBox1->geometry(), QRect(0, 24, 233, 64));
        QCOMPARE(form.CheckBox1->geometry(), QRect(240, 0, 97, 17));
        QCOMPARE(form.DirectoryEdit1->geometry(), QRect(0, 0, 233, 21));
    }

    // The folder field draws its text whole, whatever the desktop's font: the
    // ink of its snapshot is as wide and as high as that of the same text
    // drawn with room to spare. The field keeps its place and width; it is
    // taller than designed only where the font needs it, the list below it
    // moving down as far.
    void folderFieldDrawsItsTextWhole_data()
    {
        QTest::addColumn<qreal>("fontScale");
        QTest::newRow("desktop's font") << 1.0;
        QTest::newRow("font 1.5 times as large") << 1.5;
        QTest::newRow("font twice as large") << 2.0;
    }

    void folderFieldDrawsItsTextWhole()
    {
        QFETCH(qreal, fontScale);
        const QFont desktopFont = QApplication::font();
        const auto restoreFont = qScopeGuard([&desktopFont] { QApplication::setFont(desktopFont); });
        QFont font = desktopFont;
        font.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(font);

        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString path = QStringLiteral("/Bj|gy");  // a capital, ascenders, descenders
        form.DirectoryEdit1->setText(path);
        form.ListBox1->setFocus();  // no text cursor in the snapshot

        const QRect field = form.DirectoryEdit1->geometry();
        QCOMPARE(field.topLeft(), QPoint(0, 0));
        QCOMPARE(field.width(), 233);
        QVERIFY(field.height() >= 21);
        QCOMPARE(form.ListBox1->y(), field.bottom() + 4);
        QCOMPARE(form.ListBox1->geometry().bottom(), form.height() - 1);

        const QImage snapshot = form.DirectoryEdit1->grab().toImage();
        const qreal ratio = snapshot.devicePixelRatio();
        // Inside the frame, left of the browse button.
        QStyleOptionFrame frame;
        frame.initFrom(form.DirectoryEdit1);
        frame.lineWidth = form.DirectoryEdit1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame);
        const QRect contents =
            form.DirectoryEdit1->style()->subElementRect(QStyle::SE_LineEditContents, &frame, form.DirectoryEdit1);
        const QRect textArea(QPoint(qCeil(contents.left() * ratio), qCeil(contents.top() * ratio)),
                             QPoint(qFloor(contents.width() * 2 / 3 * ratio), qFloor((contents.bottom() + 1) * ratio) - 1));

        const QFontMetrics metrics(form.DirectoryEdit1->font());
        QImage reference(QSize(2 * metrics.horizontalAdvance(path), 4 * metrics.height()) * ratio,
                         QImage::Format_RGB32);
        reference.setDevicePixelRatio(ratio);
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            painter.setFont(form.DirectoryEdit1->font());
            painter.setPen(Qt::black);
            painter.drawText(QPoint(metrics.height(), 2 * metrics.height()), path);
        }
        const QRect expected = InkBox(reference, reference.rect());
        const QRect drawn = InkBox(snapshot, textArea);
        QVERIFY2(qAbs(drawn.width() - expected.width()) <= 1 && qAbs(drawn.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("the field's text is %1 x %2 device pixels, drawn whole %3 x %4")
                                .arg(drawn.width()).arg(drawn.height()).arg(expected.width()).arg(expected.height())));
    }

    // Where the designed place and size fit the screen's free area they
    // stay; otherwise the window is moved and shrunk into it.
    void keptOnTheScreen()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect available = form.screen()->availableGeometry();
        const QSize frame = form.frameGeometry().size() - form.size();
        const QRect designed(QPoint(203, 166), QSize(751, 377) + frame);
        QVERIFY2(available.contains(form.frameGeometry()), qPrintable(QString("%1,%2 %3x%4 on %5x%6")
            .arg(form.x()).arg(form.y()).arg(form.width()).arg(form.height()).arg(available.width()).arg(available.height())));
        if (available.contains(designed)) {
            QCOMPARE(form.frameGeometry(), designed);
            return;
        }
        QCOMPARE(form.frameGeometry().width(), std::min(designed.width(), available.width()));
        QCOMPARE(form.frameGeometry().height(), std::min(designed.height(), available.height()));
    }

    void tabMovesFolderListStretchInTurn()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.DirectoryEdit1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.ListBox1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.CheckBox1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.DirectoryEdit1);

        // Space on the focused check box switches Stretch, as a click does.
        QTest::keyClick(form.DirectoryEdit1, Qt::Key_Backtab);
        QTest::keyClick(form.CheckBox1, Qt::Key_Space);
        QVERIFY(form.Image1->Stretch());
    }

    void controlsAreNamedForScreenReaders()
    {
        TForm1 form;
        form.show();
        QCOMPARE(AccessibleName(form.DirectoryEdit1), QString("Folder"));
        QCOMPARE(AccessibleName(form.ListBox1), QString("Screen files"));
        QCOMPARE(AccessibleName(form.CheckBox1), QString("Stretch"));
        QCOMPARE(AccessibleName(form.Image1), QString("Screen"));
        auto* browse = form.DirectoryEdit1->findChild<QToolButton*>();
        QVERIFY(browse);
        QCOMPARE(AccessibleName(browse), QString("Browse"));
    }

    void anchoredEdgesKeepTheirDistance_data()
    {
        QTest::addColumn<QVariant>("anchors");
        QTest::addColumn<QRect>("placed");  // designed at (10, 10, 20, 20), window grown by (100, 50)

        QTest::newRow("none stored: left and top") << QVariant() << QRect(10, 10, 20, 20);
        QTest::newRow("left,top") << QVariant("left,top") << QRect(10, 10, 20, 20);
        QTest::newRow("right only moves") << QVariant("right") << QRect(110, 10, 20, 20);
        QTest::newRow("bottom only moves") << QVariant("bottom") << QRect(10, 60, 20, 20);
        QTest::newRow("right,bottom moves both ways") << QVariant("right,bottom") << QRect(110, 60, 20, 20);
        QTest::newRow("left,right widens") << QVariant("left,right") << QRect(10, 10, 120, 20);
        QTest::newRow("top,bottom grows") << QVariant("top,bottom") << QRect(10, 10, 20, 70);
        QTest::newRow("all four") << QVariant("left,top,right,bottom") << QRect(10, 10, 120, 70);
    }

    void anchoredEdgesKeepTheirDistance()
    {
        QFETCH(QVariant, anchors);
        QFETCH(QRect, placed);
        QWidget window;
        window.resize(200, 100);
        auto* control = new QWidget(&window);
        control->setGeometry(10, 10, 20, 20);
        if (anchors.isValid())
            control->setProperty("Anchors", anchors);
        new TAnchors(&window);
        window.show();

        window.resize(300, 150);
        QTRY_COMPARE(control->geometry(), placed);
    }

    // Closing takes the focus from an edited field, which then reports the
    // edit: the window being destroyed must not handle it (the sanitizer
    // build catches a call on the half-destroyed window).
    void destroyedWithAnUnconfirmedEditInTheFolderField()
    {
        const ScreenFolder folder;
        auto* form = new TForm1;
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->DirectoryEdit1->setFocus();
        QTest::keyClicks(form->DirectoryEdit1, folder.Path());
        QVERIFY(form->DirectoryEdit1->isModified());
        QSignalSpy settled(form->DirectoryEdit1, &TJvDirectoryEdit::FolderChanged);

        delete form;

        QCOMPARE(settled.count(), 1);  // the field did report the edit on the way out
    }
};

ORVANE_VIEWER_TEST_MAIN(WindowTest)
#include "window_test.moc"
