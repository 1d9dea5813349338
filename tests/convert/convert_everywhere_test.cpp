// orvane-convert's main paths on every system the build makes it for, the
// Windows program under Wine included: started as a process, on real files.
// convert_test covers the rest on POSIX systems.
#include "screen_qt.h"
#include "support/Emulation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray RandomScreen(std::uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray file(6912, '\0');
    for (char& byte : file)
        byte = static_cast<char>(random());
    return file;
}

// A written PNG as the decoder's colours.
QImage Png(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

struct Outcome {
    int status = -1;
    QString err;
};

Outcome Convert(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANE_CONVERT), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class ConvertEverywhere : public testing::Test {
protected:
    void SetUp() override
    {
        if (!emulation::kQProcessStartsPrograms)
            GTEST_SKIP() << emulation::kWhyNoQProcess;
    }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    QByteArray Screen(const QString& name, std::uint32_t seed)
    {
        const QByteArray file = RandomScreen(seed);
        QFile out(Path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        return file;
    }
    QStringList Entries(const QString& folder = {}) const
    {
        return QDir(folder.isEmpty() ? folder_.path() : folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir folder_;
};

TEST_F(ConvertEverywhere, OneFileBesideItself)
{
    const QByteArray file = Screen("game.scr", 1);
    const Outcome run = Convert({Path("game.scr")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Png(Path("game.png")), screen::ToQImage(file));
    EXPECT_EQ(Entries(), (QStringList{"game.png", "game.scr"}));
}

// An output that ends in a separator is a folder, made if missing, with
// either separator where the system has two.
TEST_F(ConvertEverywhere, OutputEndingInASeparatorIsAFolder)
{
    const QByteArray file = Screen("a.scr", 2);
    QStringList outputs = {Path("slash") + "/"};
#if defined(_WIN32)
    outputs << QDir::toNativeSeparators(Path("backslash")) + "\\";
#endif
    for (const QString& output : outputs) {
        const Outcome run = Convert({"-o", output, Path("a.scr")});
        EXPECT_EQ(run.status, 0) << output.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(Png(QDir(output).filePath("a.png")), screen::ToQImage(file)) << output.toStdString();
    }
}

TEST_F(ConvertEverywhere, FolderToAnotherAndFailuresInTheExitStatus)
{
    const QByteArray a = Screen("a.scr", 3), b = Screen("b.SCR", 4);
    Outcome run = Convert({"-o", Path("out"), folder_.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Png(Path("out/a.png")), screen::ToQImage(a));
    EXPECT_EQ(Png(Path("out/b.png")), screen::ToQImage(b));
    EXPECT_EQ(Entries(Path("out")), (QStringList{"a.png", "b.png"}));

    run = Convert({"-o", Path("out"), folder_.path()});  // both exist now
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.count("already exists; --force replaces it"), 2) << run.err.toStdString();
    run = Convert({"--force", "-o", Path("out"), folder_.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();

    run = Convert({Path("missing.scr")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(Path("missing.scr")) + ": cannot open: "))
        << run.err.toStdString();
    EXPECT_EQ(Convert({"--scale", "17", Path("a.scr")}).status, 2);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
