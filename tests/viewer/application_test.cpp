// The application object as the program meets it: the style it ends up
// with, and what happens to an exception that escapes an event handler.
// Each case runs this program again as a child, since both happen once per
// process.
#include "TApplication.h"
#include "TListBox.h"
#include "Unit1.h"
#include "support/Emulation.h"
#include "support/ViewerTestSupport.h"

#include <QProcess>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// An object whose event handler throws, as a faulty one of ours would.
class ThrowingObject : public QObject {
protected:
    bool event(QEvent*) override { throw std::runtime_error("Thrown from an event handler"); }
};

// Child: shows the window and prints the style it was drawn with.
int PrintStyleChild(int argc, char** argv)
{
    TApplication application(argc, argv);
    TForm1 form;
    form.show();
    std::printf("%s\n", qPrintable(QApplication::style()->name()));
    return 0;
}

// Child: ends the program while a folder is being read, by a reading slow
// to notice that it was cancelled, and prints whether it had stopped by the
// time the application object was gone.
int EndWhileReadingChild(int argc, char** argv)
{
    static std::atomic<bool> readingStopped{false};
    {
        TApplication application(argc, argv);
        TForm1 form;
        form.ListBox1->setLister([](files::NativeView, files::ListingProgress& progress) {
            while (!progress.cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            readingStopped = true;
            return files::NameList();
        });
        form.ListScreenFiles();
        form.show();
    }
    std::printf("%s\n", readingStopped ? "stopped" : "running");
    return 0;
}

// Child: delivers an event to a handler that throws.
int ThrowChild(int argc, char** argv)
{
    TApplication application(argc, argv);
    ThrowingObject receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QTimer::singleShot(5000, &application, [] { QCoreApplication::exit(3); });  // the program went on
    return application.exec();
}

struct ChildRun {
    QProcess::ExitStatus status;
    int exitCode;
    QString output;
    QString errors;
};

ChildRun RunChild(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(30000))
        child.kill();
    child.waitForFinished();
    return {child.exitStatus(), child.exitCode(), QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(child.readAllStandardError())};
}

QProcessEnvironment ChildEnvironment(const QString& platform = "offscreen")
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", platform);
    environment.remove("QT_STYLE_OVERRIDE");
    environment.insert("QT_FORCE_STDERR_LOGGING", "1");  // Windows: not to the debugger
    return environment;
}

}  // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!emulation::kQProcessStartsPrograms)
            QSKIP(emulation::kWhyNoQProcess);
    }

    void styleAsAskedOrThemed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("styleOverride");
        QTest::addColumn<QString>("style");

#if defined(_WIN32)
        // Windows' own themed style.
        QTest::newRow("nothing asked") << QStringList{} << QString() << "windowsvista";
#else
        // The minimal platform offers only the unthemed style.
        QTest::newRow("nothing asked") << QStringList{} << QString() << "fusion";
#endif
        QTest::newRow("-style windows") << QStringList{"-style", "windows"} << QString() << "windows";
        QTest::newRow("-style=windows") << QStringList{"-style=windows"} << QString() << "windows";
        QTest::newRow("--style windows") << QStringList{"--style", "windows"} << QString() << "windows";
        QTest::newRow("QT_STYLE_OVERRIDE") << QStringList{} << "windows" << "windows";
    }

    void styleAsAskedOrThemed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, styleOverride);
        QFETCH(QString, style);
        QProcessEnvironment environment = ChildEnvironment("minimal");
        if (!styleOverride.isEmpty())
            environment.insert("QT_STYLE_OVERRIDE", styleOverride);

        const ChildRun run = RunChild(QStringList{"--print-style"} + arguments, environment);

        QVERIFY2(run.status == QProcess::NormalExit, qPrintable(run.errors));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output.toLower(), style);
    }

    // No reading runs on while the program tears itself down: a thread
    // still reading then has had programs killed at exit.
    void endingTheProgramWaitsForReadingsToStop()
    {
        const ChildRun run = RunChild({"--end-while-reading"}, ChildEnvironment());

        QVERIFY2(run.status == QProcess::NormalExit, qPrintable(run.errors));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QString("stopped"));
    }

    // Such an exception has unwound through Qt: no box, no carrying on.
    void exceptionThroughQtIsReportedAndEndsTheProgram()
    {
        const ChildRun run = RunChild({"--throw-from-event-handler"}, ChildEnvironment());

        QCOMPARE(run.status, QProcess::CrashExit);
        QVERIFY2(run.errors.contains("Thrown from an event handler"), qPrintable(run.errors));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--print-style") == 0)
        return PrintStyleChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--throw-from-event-handler") == 0)
        return ThrowChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--end-while-reading") == 0)
        return EndWhileReadingChild(argc, argv);
    ApplicationTest test;
    return RunViewerTest(test, argc, argv);
}

#include "application_test.moc"
