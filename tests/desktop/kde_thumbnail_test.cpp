// KDE's previews of screen files, asked for as Dolphin asks: a real
// KIO::PreviewJob, through KIO's thumbnail worker (kio-extras), which loads
// the thumbnail plugin. Run by kde_thumbnail_test.sh in a home, MIME
// database, plugin folder and D-Bus session of its own.
#include "SavedChoices.h"
#include "Thumbnail.h"
#include "screen_qt.h"

#include <KFileItem>
#include <KIO/PreviewJob>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <random>
#include <string>

// Sizes in failures as "128 x 96".
void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << " x " << size.height(); }

namespace {

const QString kPlugin = QStringLiteral("orvanethumbnail");
const QString kScreenType = QStringLiteral("image/x-zx-spectrum-screen");

// `length` bytes that no other format claims, the same on every run.
QByteArray RandomFile(int length)
{
    std::mt19937 random(6912);
    QByteArray bytes(length, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    bytes[0] = 0;  // begins like no other kind of file
    return bytes;
}

class KdeThumbnail : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        screen::SaveChoices({});
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
        return path;
    }

    // The preview a KIO::PreviewJob gives for the file at `path`, with
    // `plugins` enabled; none when it reports the file failed. The file is
    // of the type KIO finds for it, or of `type`.
    static std::optional<QImage> Preview(const QString& path, QSize size, const QStringList& plugins,
                                         const QString& type = {})
    {
        const KFileItem item(QUrl::fromLocalFile(path), type);
        KIO::PreviewJob* job = KIO::filePreview(KFileItemList{item}, size, &plugins);
        std::optional<QImage> preview;
        QObject::connect(job, &KIO::PreviewJob::gotPreview,
                         [&preview](const KFileItem&, const QPixmap& pixmap) { preview = pixmap.toImage(); });
        QEventLoop loop;
        QObject::connect(job, &KJob::result, &loop, &QEventLoop::quit);
        QTimer::singleShot(60'000, &loop, [&loop] { loop.exit(1); });
        EXPECT_EQ(loop.exec(), 0) << "no answer in 60 s";
        return preview;
    }

    // The thumbnail orvane-thumbnailer makes of `bytes`, `width` wide.
    static QImage Thumbnail(const QByteArray& bytes, int width)
    {
        const std::vector<std::uint8_t> png =
            thumbnail::Png(screen::AsBytes(bytes), "scr", screen::SavedChoices(), width);
        return QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
    }

    static QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir folder_;
};

// Dolphin enables the previews its user chose, by default all KIO finds.
TEST_F(KdeThumbnail, PluginIsFoundAndEnabledByDefault)
{
    EXPECT_TRUE(KIO::PreviewJob::availablePlugins().contains(kPlugin));
    EXPECT_TRUE(KIO::PreviewJob::defaultPlugins().contains(kPlugin));
    EXPECT_TRUE(KIO::PreviewJob::supportedMimeTypes().contains(kScreenType));
}

// The largest picture of the screen's shape that fits the asked size, as
// the thumbnailer makes it that wide; 256 x 192 is the screen itself.
TEST_F(KdeThumbnail, PreviewFitsTheAskedSize)
{
    const QByteArray bytes = RandomFile(6912);
    const QString path = Write(QStringLiteral("game.scr"), bytes);
    ASSERT_EQ(KFileItem(QUrl::fromLocalFile(path)).mimetype(), kScreenType);
    const QImage screen = screen::ToQImage(bytes);

    struct Case {
        QSize asked;
        QSize expected;
    };
    // Heights past 2^31 / 256 too, which KIO passes on as they are.
    for (const Case& c : {Case{{256, 256}, {256, 192}}, Case{{128, 128}, {128, 96}}, Case{{512, 512}, {512, 384}},
                          Case{{200, 96}, {129, 96}}, Case{{100, 400}, {100, 75}}, Case{{256, 8'388'607}, {256, 192}},
                          Case{{256, 8'388'608}, {256, 192}}, Case{{320, INT_MAX}, {320, 240}}}) {
        SCOPED_TRACE(std::to_string(c.asked.width()) + " x " + std::to_string(c.asked.height()));
        const std::optional<QImage> preview = Preview(path, c.asked, {kPlugin});
        ASSERT_TRUE(preview);
        ASSERT_EQ(preview->size(), c.expected);
        EXPECT_EQ(Rgb(*preview), Rgb(Thumbnail(bytes, c.expected.width())));
        if (c.expected == screen.size()) {
            EXPECT_EQ(Rgb(*preview), screen);
        }
    }
}

// Read in the colours and formats saved in the window, as the other
// thumbnails are.
TEST_F(KdeThumbnail, PreviewIsInTheSavedChoice)
{
    using screen::Colours;
    using screen::Formats;
    struct Case {
        int length;
        screen::Choices saved;
    };
    // A screen in either colours; Timex hi-colour read as such and, with
    // screens only chosen, as a screen; Timex hi-res, 512 x 384 made 256 wide.
    const Case cases[] = {
        {6912, {Colours::Plain, Formats::Screen}},  {6912, {Colours::Spectrum, Formats::Screen}},
        {12288, {Colours::Spectrum, Formats::All}}, {12288, {Colours::Plain, Formats::Screen}},
        {12289, {Colours::Plain, Formats::All}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes, " + std::string(screen::Name(c.saved.colours)) + ", " +
                     std::string(screen::Name(c.saved.formats)));
        const QByteArray bytes = RandomFile(c.length);
        const QString path = Write(QStringLiteral("game.scr"), bytes);
        screen::SaveChoices(c.saved);
        const std::optional<QImage> preview = Preview(path, {256, 256}, {kPlugin});
        ASSERT_TRUE(preview);
        const QImage picture = screen::ToQImage(bytes, "scr", c.saved);
        EXPECT_EQ(Rgb(*preview), Rgb(Thumbnail(bytes, 256)));
        if (picture.width() == 256) {
            EXPECT_EQ(Rgb(*preview), picture);
        }
    }
}

// A Windows screensaver named .scr is an executable to KDE: not ours. Nor
// is any file that begins like another kind, when our plugin is asked for
// one as a screen.
TEST_F(KdeThumbnail, NoPreviewOfAScreensaver)
{
    const QString path = Write(QStringLiteral("saver.scr"), QByteArray("MZ\x90\0", 4) + QByteArray(4000, '\0'));
    ASSERT_EQ(KFileItem(QUrl::fromLocalFile(path)).mimetype(), QStringLiteral("application/x-ms-dos-executable"));
    EXPECT_FALSE(Preview(path, {256, 256}, {kPlugin}));

    for (const QByteArray& beginning :
         {QByteArray("MZ\x90\0", 4), QByteArray("GIF89a"), QByteArray("\x89PNG\r\n\x1A\n", 8)}) {
        SCOPED_TRACE(beginning.toPercentEncoding().toStdString());
        const QString other = Write(QStringLiteral("other.scr"), beginning + RandomFile(6912 - beginning.size()));
        EXPECT_FALSE(Preview(other, {256, 256}, {kPlugin}, kScreenType));
    }
}

// Without the plugin, KDE's own (images of every kind Qt reads among them)
// make no preview of a screen.
TEST_F(KdeThumbnail, NoPreviewWithoutThePlugin)
{
    const QString path = Write(QStringLiteral("game.scr"), RandomFile(6912));
    QStringList others = KIO::PreviewJob::availablePlugins();
    others.removeAll(kPlugin);
    ASSERT_TRUE(others.contains(QStringLiteral("imagethumbnail")));
    EXPECT_FALSE(Preview(path, {256, 256}, others));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
