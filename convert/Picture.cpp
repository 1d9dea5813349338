#include "Picture.h"

#include "ScreenPng.h"
#include "screen_qt.h"

#include <array>
#include <new>

namespace convert {

QSize PictureSize(const Sizing& sizing, QSize natural)
{
    // Every format is wider than high.
    if (sizing.fit > 0)
        return {sizing.fit, sizing.fit * natural.height() / natural.width()};
    return {natural.width() * sizing.scale, natural.height() * sizing.scale};
}

QImage Picture(QByteArrayView file, std::string_view ending, const screen::Choices& choices, const Sizing& sizing)
{
    const QImage indexed = screen::ToIndexedQImage(file, ending, choices);
    const QSize size = PictureSize(sizing, indexed.size());
    if (size == indexed.size())
        return indexed;
    if (size.width() < indexed.width()) {
        const QImage colours = indexed.convertToFormat(QImage::Format_RGB32);
        if (colours.isNull())
            throw std::bad_alloc();
        return colours.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage enlarged = indexed.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (enlarged.isNull())
        throw std::bad_alloc();
    return enlarged;
}

std::vector<std::uint8_t> PicturePng(QByteArrayView file, std::string_view ending, const screen::Choices& choices,
                                     const Sizing& sizing, bool flash, int level)
{
    const std::span<const std::byte> bytes = screen::AsBytes(file);
    const screen::Recognised recognised = screen::Recognise(ending, bytes, choices.formats);
    const QSize natural(recognised.format->width, recognised.format->height);
    const QSize size = PictureSize(sizing, natural);
    if (size.width() % natural.width() == 0 && size == natural * (size.width() / natural.width())) {
        const int scale = size.width() / natural.width();
        const screen::IndexedPicture still = screen::DecodeIndexed(recognised, bytes, {choices.colours, false});
        if (!flash || !screen::Flashes(recognised, bytes, choices.colours))
            return png::EncodeIndexed(screen::PngView(still), scale, level);
        const screen::IndexedPicture swapped = screen::DecodeIndexed(recognised, bytes, {choices.colours, true});
        const std::array frames = {screen::PngView(still), screen::PngView(swapped)};
        return png::EncodeIndexedAnimation(frames, screen::kFlashMilliseconds, scale, level);
    }
    return screen::ToPng(Picture(file, ending, choices, sizing), level);
}

}  // namespace convert
