// The window as a whole: layout and anchoring, keyboard order, and the
// names that screen readers announce.
#include "TImage.h"
#include "TJvDirectoryEdit.h"
#include "TListBox.h"
#include "TWinXP.h"
#include "Unit1.h"
#include "support/ViewerTestSupport.h"

#include <QAccessible>
#include <QStyle>
#include <QTest>
#include <QToolButton>

namespace {

QString AccessibleName(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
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
    void shrinkingBelowTheDesignKeepsTheFixedControls()
    {
        TForm1 form;
        form.show();
        form.resize(300, 200);
        QTRY_COMPARE(form.Image1->geometry(), QRect(240, 24, 54, 176));
        QCOMPARE(form.ListBox1->geometry(), QRect(0, 24, 233, 176));
        QCOMPARE(form.CheckBox1->geometry(), QRect(240, 0, 97, 17));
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

    // Where the platform offers only the plain unthemed style, Fusion.
    void themedLookReplacesTheUnthemedStyle()
    {
        const QString before = QApplication::style()->name();
        QApplication::setStyle("Windows");
        TWinXP themedLook;
        QCOMPARE(QApplication::style()->name(), QString("fusion"));
        QApplication::setStyle(before);
    }
};

ORVANE_VIEWER_TEST_MAIN(WindowTest)
#include "window_test.moc"
