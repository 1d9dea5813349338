// The "scr" image format plugin as Qt programs meet it: through
// QImageReader, loaded from the build's plugin folder.
#include "screen_qt.h"
#include "support/ClosedForm.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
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
        {"one byte too long", RandomBytes(5, 6913)},
        {"much too long", RandomBytes(5, 100000)},
        {"one byte short", RandomBytes(5, 6911)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases)
        EXPECT_NE(FormatByContent(c.bytes), "scr") << c.name;
}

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

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    QCoreApplication::addLibraryPath(QStringLiteral(ORVANE_PLUGIN_DIR));
    return RUN_ALL_TESTS();
}
