// The screen image format plugin as Qt programs meet it: through
// QImageReader, loaded from the build's plugin folder, with saved choices of
// the test's own.
#include "SavedChoices.h"
#include "screen_qt.h"
#include "support/ClosedForm.h"
#include "support/Emulation.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

QByteArray RandomBytes(std::uint32_t seed, qsizetype size)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// `head` followed by random bytes, `size` in all.
QByteArray Beginning(const QByteArray& head, qsizetype size = 6912)
{
    QByteArray bytes = RandomBytes(7, size);
    bytes.replace(0, head.size(), head);
    return bytes;
}

// `body` behind a valid +3DOS header, as a +3 saves a file.
QByteArray WithPlus3DosHeader(const QByteArray& body)
{
    QByteArray header(128, '\0');
    header.replace(0, 9, "PLUS3DOS\x1A");
    header[9] = 1;  // issue
    const auto length = static_cast<std::uint32_t>(header.size() + body.size());
    for (int i = 0; i < 4; ++i)
        header[11 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<std::uint8_t>(header[i]);
    header[127] = static_cast<char>(sum & 0xFF);
    return header + body;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The format QImageReader finds in `bytes` by their content alone.
QByteArray FormatByContent(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

TEST(ImagePlugin, IsListedAsAReadOnlyFormat)
{
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("scr"));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-zx-spectrum-screen"));
    // Each format names its MIME type: none comes out empty.
    EXPECT_FALSE(QImageReader::supportedMimeTypes().contains(""));
    // A key for every ending of the table of kinds, each with its file type.
    for (const std::string_view ending : screen::DesktopEndings()) {
        const QByteArray type = QByteArray::fromStdString(screen::FileType(ending));
        EXPECT_TRUE(QImageReader::supportedMimeTypes().contains(type)) << type.constData();
        EXPECT_TRUE(QImageReader::imageFormatsForMimeType(type).contains(QByteArray(ending.data(), static_cast<qsizetype>(ending.size()))))
            << ending;
    }
    EXPECT_FALSE(QImageWriter::supportedImageFormats().contains("scr"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(QImageWriter(&buffer, "scr").canWrite());
}

// Asked for by name, any bytes are a screen, by the decoder's rules for
// short and long files.
TEST(ImagePlugin, ReadsAnyLengthByName)
{
    for (const qsizetype size : {0, 1, 100, 6144, 6911, 6912, 6913, 10000}) {
        const QByteArray file = RandomBytes(static_cast<std::uint32_t>(size), size);
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "scr");
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull()) << "size " << size << ": " << reader.errorString().toStdString();
        EXPECT_EQ(picture, screen::ToQImage(file)) << "size " << size;
        EXPECT_EQ(picture.pixel(9, 70), 0xFF000000 | closed_form::Pixel(file, 9, 70)) << "size " << size;
    }
}

TEST(ImagePlugin, ReadsFilesBySuffixInAnyCase)
{
    QTemporaryDir folder;
    for (const char* name : {"short.scr", "LOUD.SCR", "Mixed.Scr"}) {
        const QByteArray file = RandomBytes(3, 3000);
        Write(folder.filePath(name), file);
        QImageReader reader(folder.filePath(name));
        EXPECT_EQ(reader.format(), "scr") << name;
        EXPECT_EQ(reader.read(), screen::ToQImage(file)) << name;
    }
}

TEST(ImagePlugin, ReadsAWholeScreenByContent)
{
    QTemporaryDir folder;
    const QByteArray file = RandomBytes(4, 6912);
    Write(folder.filePath("picture.dat"), file);
    QImageReader reader(folder.filePath("picture.dat"));
    EXPECT_EQ(reader.format(), "scr");
    EXPECT_EQ(reader.read(), screen::ToQImage(file));
    EXPECT_EQ(FormatByContent(file), "scr");
}

// A +3 saves a screen behind a header that says so.
TEST(ImagePlugin, ReadsAScreenAfterAPlus3DosHeaderByContent)
{
    QTemporaryDir folder;
    const QByteArray file = WithPlus3DosHeader(RandomBytes(9, 6912));
    Write(folder.filePath("picture.dat"), file);
    QImageReader reader(folder.filePath("picture.dat"));
    EXPECT_EQ(reader.format(), "scr");
    EXPECT_EQ(reader.read(), screen::ToQImage(file.mid(128)));
    EXPECT_EQ(FormatByContent(file), "scr");
    // Not a screen's length behind the header.
    EXPECT_NE(FormatByContent(WithPlus3DosHeader(RandomBytes(9, 6913))), "scr");
}

// Screens carry no signature: by content the plugin claims exactly 6912
// bytes, and none that begin as another format does.
TEST(ImagePlugin, ClaimsNoOtherFormatByContent)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"PNG", Beginning(QByteArray("\x89PNG\r\n\x1A\n", 8))},
        {"JPEG", Beginning(QByteArray("\xFF\xD8\xFF\xE0", 4))},
        {"GIF87a", Beginning("GIF87a")},
        {"GIF89a", Beginning("GIF89a")},
        {"BMP", Beginning("BM")},
        {"MZ executable", Beginning("MZ")},
        {"TIFF", Beginning(QByteArray("II*\0", 4))},
        {"WebP", Beginning("RIFF")},
        {"ICO", Beginning(QByteArray("\0\0\1\0", 4))},
        {"PPM", Beginning("P6\n")},
        {"XPM", Beginning("/* XPM */")},
        {"ICNS", Beginning("icns")},
        {"Photoshop", Beginning("8BPS")},
        {"QOI", Beginning("qoif")},
        {"XCF", Beginning("gimp xcf v011")},
        {"MNG", Beginning("\x8AMNG\r\n\x1A\n")},
        {"SVG", Beginning("<?xml version")},
        {"one byte too long", RandomBytes(5, 6913)},
        {"much too long", RandomBytes(5, 100000)},
        {"one byte short", RandomBytes(5, 6911)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_NE(FormatByContent(c.bytes), "scr") << c.name;
}

#if !defined(_WIN32)  // the writer is a POSIX shell script
// A process that writes its screen slowly is read to its end, not drawn
// from what has come so far; one that ends early gives what it wrote.
TEST(ImagePlugin, WaitsForAProcessThatWritesSlowly)
{
    QTemporaryDir folder;
    const QByteArray file = RandomBytes(20, 6912);
    Write(folder.filePath("a.scr"), file);
    struct Case {
        const char* script;
        qsizetype length;
    };
    if (!emulation::kQProcessStartsPrograms)
        GTEST_SKIP() << emulation::kWhyNoQProcess;
    for (const Case& c : {Case{"head -c 3000 a.scr; sleep 0.5; tail -c +3001 a.scr", 6912},
                          Case{"head -c 3000 a.scr; sleep 0.5", 3000}}) {
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(c.script)});
        ASSERT_TRUE(process.waitForStarted()) << c.script;
        QImageReader reader(&process, "scr");
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull()) << c.script << ": " << reader.errorString().toStdString();
        EXPECT_EQ(picture, screen::ToQImage(file.left(c.length))) << c.script;
        process.waitForFinished();
    }
}
#endif

// Real files of other formats, whatever their size, keep their own reader.
TEST(ImagePlugin, LeavesOtherImagesToTheirReaders)
{
    QImage picture(64, 27, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const char* format : {"png", "bmp"}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, format));
        // Padded to a screen file's size: only the signature tells them apart.
        buffer.buffer().resize(6912);
        EXPECT_EQ(FormatByContent(buffer.data()), format);
    }
    // Asked for another format by name, a screen is not read as a screen.
    QBuffer buffer;
    buffer.setData(RandomBytes(6, 6912));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    EXPECT_TRUE(reader.read().isNull());
}

TEST(ImagePlugin, ToldSizeAndFormatWithoutReading)
{
    for (const qsizetype size : {0, 6912}) {
        QBuffer buffer;
        buffer.setData(RandomBytes(8, size));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "scr");
        EXPECT_EQ(reader.size(), QSize(256, 192));
        EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB32);
        EXPECT_EQ(buffer.pos(), 0) << "size " << size;
    }
}

// Each test begins with nothing saved and leaves nothing saved.
class ImagePluginChoices : public testing::Test {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }

private:
    static void Forget()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvane"), QStringLiteral("orvane")).clear();
    }
};

struct EndingCase {
    const char* name;
    const char* ending;
    QByteArray file;
    // The formats the file is read in when the user saved "screen" (with
    // "all" saved every file is read in all of them).
    screen::Formats withScreenSaved;
    QSize sizeWithScreenSaved;
    QSize sizeWithAllSaved;
};

// Every ending, at its format's length and others, by the file's name and
// by the format's key, in each saved choice: the picture is the Qt
// adapter's for that ending in the saved colours, with the saved formats
// for ".scr" and all of them for the endings only other formats have.
TEST_F(ImagePluginChoices, ReadsEachEndingInTheSavedChoices)
{
    using screen::Colours;
    using screen::Formats;
    const QSize screenSize(256, 192);
    const std::vector<EndingCase> cases = {
        {"screen", "scr", RandomBytes(20, 6912), Formats::Screen, screenSize, screenSize},
        {"short screen", "scr", RandomBytes(21, 3000), Formats::Screen, screenSize, screenSize},
        {"screen after a +3DOS header", "scr", WithPlus3DosHeader(RandomBytes(22, 6912)), Formats::Screen, screenSize,
         screenSize},
        {"ULAplus", "scr", RandomBytes(23, 6976), Formats::Screen, screenSize, screenSize},
        {"Timex hi-colour", "scr", RandomBytes(24, 12288), Formats::Screen, screenSize, screenSize},
        {"Timex hi-res", "scr", RandomBytes(25, 12289), Formats::Screen, screenSize, QSize(512, 384)},
        {"Timex hi-res after a +3DOS header", "scr", WithPlus3DosHeader(RandomBytes(26, 12289)), Formats::Screen,
         screenSize, QSize(512, 384)},
        {"multicolour 8 x 1", "mlt", RandomBytes(27, 12288), Formats::All, screenSize, screenSize},
        {"multicolour 8 x 1 after a +3DOS header", "mlt", WithPlus3DosHeader(RandomBytes(28, 12288)), Formats::All,
         screenSize, screenSize},
        {"multicolour 8 x 2", "ifl", RandomBytes(29, 9216), Formats::All, screenSize, screenSize},
        {"two frames", "img", RandomBytes(30, 13824), Formats::All, screenSize, screenSize},
        {"a screen's length named .mlt", "mlt", RandomBytes(31, 6912), Formats::All, screenSize, screenSize},
        {"too short for .ifl", "ifl", RandomBytes(32, 100), Formats::All, screenSize, screenSize},
        {"too long for .img", "img", RandomBytes(33, 20000), Formats::All, screenSize, screenSize},
    };
    QTemporaryDir folder;
    for (const Colours colours : {Colours::Plain, Colours::Spectrum})
        for (const Formats saved : {Formats::Screen, Formats::All}) {
            screen::SaveChoices({colours, saved});
            for (const EndingCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", saved " + std::string(screen::Name(colours)) + " and " +
                             std::string(screen::Name(saved)));
                const screen::Choices readIn = {colours, saved == Formats::All ? Formats::All : c.withScreenSaved};
                const QImage expected = screen::ToQImage(c.file, c.ending, readIn);
                ASSERT_EQ(expected.size(), saved == Formats::All ? c.sizeWithAllSaved : c.sizeWithScreenSaved);

                const QString path = folder.filePath(QStringLiteral("x.") + QString::fromLatin1(c.ending));
                Write(path, c.file);
                QImageReader byName(path);
                EXPECT_EQ(byName.format(), c.ending);
                EXPECT_EQ(byName.size(), expected.size());
                EXPECT_EQ(byName.read(), expected);

                QBuffer buffer;
                buffer.setData(c.file);
                buffer.open(QIODevice::ReadOnly);
                QImageReader byKey(&buffer, c.ending);
                EXPECT_EQ(byKey.size(), expected.size());
                EXPECT_EQ(buffer.pos(), 0);
                EXPECT_EQ(byKey.read(), expected);
            }
        }
}

// Qt reads other pictures by their content whatever their names say, as
// it reads a PNG named .jpg: the plugin declines a file named as a screen
// that begins like another kind of file, and the picture's own reader
// reads it.
TEST(ImagePlugin, ReadsOtherPicturesNamedAsScreensAsWhatTheyAre)
{
    QImage picture(64, 27, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(5, 9, 0xFF0000FF);
    QTemporaryDir folder;
    for (const char* format : {"png", "bmp"})
        for (const std::string_view endingView : screen::DesktopEndings()) {
            const std::string ending(endingView);
            SCOPED_TRACE(std::string(format) + " named x." + ending);
            QBuffer saved;
            saved.open(QIODevice::WriteOnly);
            ASSERT_TRUE(picture.save(&saved, format));

            const QString path = folder.filePath(QStringLiteral("x.") + QString::fromStdString(ending));
            Write(path, saved.data());
            QImageReader byName(path);
            EXPECT_EQ(byName.format(), format);
            EXPECT_EQ(byName.read().convertToFormat(QImage::Format_RGB32), picture);

            QBuffer buffer;
            buffer.setData(saved.data());
            buffer.open(QIODevice::ReadOnly);
            QImageReader byKey(&buffer, QByteArray::fromStdString(ending));
            EXPECT_EQ(byKey.read().convertToFormat(QImage::Format_RGB32), picture);
        }
}

// Windows screensavers are executables named .scr: not screens.
TEST(ImagePlugin, DoesNotReadAnExecutableAsAScreen)
{
    QTemporaryDir folder;
    const QByteArray executable = Beginning("MZ");
    Write(folder.filePath("saver.scr"), executable);
    QImageReader byName(folder.filePath("saver.scr"));
    EXPECT_FALSE(byName.canRead());
    EXPECT_TRUE(byName.read().isNull());

    QBuffer buffer;
    buffer.setData(executable);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(QImageReader(&buffer, "scr").read().isNull());
}

// Short signatures, which a screen's first bytes may match by chance, keep
// a screen from being claimed by content, but a file named as a screen is
// read as one.
TEST(ImagePlugin, ReadsAScreenByNameThatBeginsLikeAShortSignature)
{
    QTemporaryDir folder;
    for (const QByteArray& head : {QByteArray("BM"), QByteArray("P6\n"), QByteArray("\x0A\x05\x01")}) {
        const QByteArray file = Beginning(head);
        Write(folder.filePath("x.scr"), file);
        QImageReader byName(folder.filePath("x.scr"));
        EXPECT_EQ(byName.read(), screen::ToQImage(file)) << head.toHex().toStdString();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The plugin reads the choices the user saved: here, from a folder of
    // the test's own, on every system (on Windows QSettings takes the
    // user's folder from the system, not from the environment).
    const QTemporaryDir configuration;
    if (!configuration.isValid())
        return 1;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuration.path());
    // Where programs read it without QSettings, as the folder of settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    QCoreApplication application(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(ORVANE_PLUGIN_DIR));
    return RUN_ALL_TESTS();
}
