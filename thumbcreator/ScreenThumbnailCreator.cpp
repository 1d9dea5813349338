// Thumbnails of screen files for KDE: the plugin that KIO's thumbnail
// worker loads for image/x-zx-spectrum-screen, for Dolphin and every
// KIO::PreviewJob. The picture is the one orvane-thumbnailer writes (the
// same pipeline and fit), in the colours and formats saved in the window. Not cached by KIO
// ("CacheThumbnail": false): a cached one would keep the colours it was
// made in until the file changed.
#include "SavedChoices.h"
#include "screen_qt.h"

#include <KIO/ThumbnailCreator>
#include <KPluginFactory>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The width of the largest picture of naturalWidth x naturalHeight's shape
// (as screen::Fitted makes it) that fits in `target`. In 64 bits: KIO may
// ask for any height up to INT_MAX.
int FittingWidth(QSize target, int naturalWidth, int naturalHeight)
{
    const std::int64_t byHeight = ((std::int64_t{target.height()} + 1) * naturalWidth - 1) / naturalHeight;
    return static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(target.width(), byHeight),
                                                     screen::kMinFitSize, screen::kMaxFitSize));
}

}  // namespace

class ScreenThumbnailCreator : public KIO::ThumbnailCreator {
    Q_OBJECT

public:
    using KIO::ThumbnailCreator::ThumbnailCreator;

    KIO::ThumbnailResult create(const KIO::ThumbnailRequest& request) override;
};

KIO::ThumbnailResult ScreenThumbnailCreator::create(const KIO::ThumbnailRequest& request)
{
    // The worker asks only for files of our type, which only regular files
    // have; a pipe named as one would hold it up.
    const QFileInfo info(request.url().toLocalFile());
    QFile file(info.filePath());
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return KIO::ThumbnailResult::fail();
    const QByteArray name = QFile::encodeName(info.fileName());
    const std::string ending = screen::EndingOf(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    const QByteArray bytes = file.read(static_cast<qint64>(screen::ReadSize(ending)));
    if (file.error() != QFileDevice::NoError)
        return KIO::ThumbnailResult::fail();

    try {
        const std::span<const std::byte> head = screen::AsBytes(bytes);
        // Another kind's file under our type (a screensaver's .scr) is left
        // to its own plugin, as the image plugins leave it.
        if (screen::BeginsLikeOtherFormat(head))
            return KIO::ThumbnailResult::fail();
        const screen::Choices choices = screen::SavedChoices();
        const screen::PictureSize natural = screen::Look(ending, head, choices).natural;
        const int size = FittingWidth(request.targetSize(), natural.width, natural.height);
        // The picture orvane-thumbnailer writes at this size, handed over as it is.
        const QImage picture = screen::ToQImage(screen::Load(ending, head, screen::Fitting(choices, {1, size})));
        return picture.isNull() ? KIO::ThumbnailResult::fail() : KIO::ThumbnailResult::pass(picture);
    } catch (const std::exception&) {
        // Out of memory, or a game file with no screen: the worker goes on
        // with other files.
        return KIO::ThumbnailResult::fail();
    }
}

K_PLUGIN_CLASS_WITH_JSON(ScreenThumbnailCreator, "orvanethumbnail.json")

#include "ScreenThumbnailCreator.moc"
