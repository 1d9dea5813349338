// The sample files of tests/read/<format>/, each beside its expected
// pictures (<name>.plain.png, <name>.spectrum.png, made from the closed
// form), read through the Qt adapter, the converter and the image plugin.
// Folder "screen" holds files that every choice reads as the screen; the
// others, files read as that format: ".scr" files once every format is
// chosen, files of other endings under either choice.
//
// formats_read_test --write-expected writes the expected pictures anew.
#include "SavedChoices.h"
#include "screen_qt.h"
#include "support/ClosedFormImage.h"
#include "support/SampleImage.h"
#include "support/SampleKind.h"
#include "support/Emulation.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

bool writeExpected = false;

struct Sample {
    QString path;
    std::string format;  // the folder's name
};

std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    QDirIterator files(QStringLiteral(ORVANE_SAMPLES), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (IsBesideSamples(file.suffix()))
            continue;
        samples.push_back({file.filePath(), file.dir().dirName().toStdString()});
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.path < b.path; });
    return samples;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string EndingOf(const QString& path) { return screen::EndingOf(std::string_view(QFileInfo(path).fileName().toStdString())); }

QImage ClosedFormImage(const std::string& kind, const QString& path, screen::Colours colours)
{
    return SampleClosedFormImage(kind, path, colours == screen::Colours::Spectrum);
}

QString ExpectedPath(const Sample& sample, screen::Colours colours)
{
    return sample.path + QLatin1Char('.') + QString::fromStdString(std::string(screen::Name(colours))) + QStringLiteral(".png");
}

// Pixels alike, whatever the image's own format.
::testing::AssertionResult SamePicture(const QImage& actual, const QImage& expected)
{
    if (actual.isNull())
        return ::testing::AssertionFailure() << "no picture";
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << " x " << actual.height() << ", expected "
                                             << expected.width() << " x " << expected.height();
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << a.pixel(x, y)
                                                     << ", expected " << b.pixel(x, y);
    return ::testing::AssertionSuccess();
}

constexpr screen::Colours kColours[] = {screen::Colours::Plain, screen::Colours::Spectrum};
constexpr screen::Formats kFormats[] = {screen::Formats::Screen, screen::Formats::All};

std::string ReadAs(const Sample& sample, screen::Formats formats) { return SampleReadAs(sample.path, formats); }

std::string Trace(const Sample& sample, screen::Colours colours, screen::Formats formats)
{
    return sample.path.toStdString() + " " + std::string(screen::Name(colours)) + " " + std::string(screen::Name(formats));
}

TEST(Samples, CoverEveryFormat)
{
    std::set<std::string> folders;
    for (const Sample& sample : Samples())
        folders.insert(sample.format);
    std::set<std::string> formats;
    for (const screen::Kind& kind : screen::Kinds())
        formats.insert(std::string(kind.name));
    EXPECT_EQ(folders, formats);
}

// The pictures beside the samples are the closed form's.
TEST(Samples, ExpectedPicturesAreTheClosedForm)
{
    for (const Sample& sample : Samples())
        for (const screen::Colours colours : kColours) {
            SCOPED_TRACE(Trace(sample, colours, screen::Formats::All));
            const QImage expected = ClosedFormImage(sample.format, sample.path, colours);
            if (writeExpected) {
                ASSERT_TRUE(expected.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
                                .save(ExpectedPath(sample, colours), "png", 0));  // 0: smallest
            }
            EXPECT_TRUE(SamePicture(QImage(ExpectedPath(sample, colours)), expected));
        }
}

TEST(Samples, ReadByTheAdapter)
{
    for (const Sample& sample : Samples()) {
        const QByteArray file = ReadAll(sample.path);
        for (const screen::Colours colours : kColours)
            for (const screen::Formats formats : kFormats) {
                SCOPED_TRACE(Trace(sample, colours, formats));
                const QImage expected = ClosedFormImage(ReadAs(sample, formats), sample.path, colours);
                EXPECT_TRUE(SamePicture(screen::ToQImage(file, EndingOf(sample.path), {colours, formats}), expected));
                const QImage indexed = screen::ToIndexedQImage(file, EndingOf(sample.path), {colours, formats});
                EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
                EXPECT_TRUE(SamePicture(indexed, expected));
            }
    }
}

// Where the converter is built: not against Qt 5.
#ifdef ORVANE_CONVERT
TEST(Samples, ConvertedByOrvaneConvert)
{
    if (!emulation::kQProcessStartsPrograms)
        GTEST_SKIP() << emulation::kWhyNoQProcess;
    QTemporaryDir output;
    for (const Sample& sample : Samples())
        for (const screen::Colours colours : kColours)
            for (const screen::Formats formats : kFormats) {
                SCOPED_TRACE(Trace(sample, colours, formats));
                const QString png = output.filePath(QStringLiteral("picture.png"));
                QProcess convert;
                convert.start(QStringLiteral(ORVANE_CONVERT),
                              {QStringLiteral("--force"), QStringLiteral("--colours"), QString::fromLatin1(screen::Name(colours)),
                               QStringLiteral("--formats"), QString::fromLatin1(screen::Name(formats)), QStringLiteral("-o"),
                               png, sample.path});
                ASSERT_TRUE(convert.waitForFinished(30000));
                ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
                EXPECT_TRUE(SamePicture(QImage(png), ClosedFormImage(ReadAs(sample, formats), sample.path, colours)));
            }
}
#endif

// The plugin reads the saved choices; a name ending other than ".scr" asks
// for that format whatever is saved.
TEST(Samples, ReadByTheImagePlugin)
{
    for (const screen::Colours colours : kColours)
        for (const screen::Formats formats : kFormats) {
            screen::SaveChoices({colours, formats});
            for (const Sample& sample : Samples()) {
                if (EndingOf(sample.path) == screen::kZipEnding)
                    continue;  // only the window and the converter read zips
                SCOPED_TRACE(Trace(sample, colours, formats));
                const screen::Formats asked = EndingOf(sample.path) == "scr" ? formats : screen::Formats::All;
                QImageReader reader(sample.path);
                const QImage expected = ClosedFormImage(ReadAs(sample, asked), sample.path, colours);
                EXPECT_EQ(reader.size(), expected.size());
                EXPECT_TRUE(SamePicture(reader.read(), expected)) << reader.errorString().toStdString();
            }
        }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        writeExpected = writeExpected || std::string(argv[i]) == "--write-expected";
    // Saved choices go to a settings folder of the test's own.
    const QTemporaryDir configuration;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuration.path());
    // Where programs read it without QSettings, as the folder of settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    QCoreApplication application(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(ORVANE_PLUGIN_DIR));
    return RUN_ALL_TESTS();
}
