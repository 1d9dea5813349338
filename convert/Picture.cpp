#include "Picture.h"

#include "picture_png.h"
#include "screen_qt.h"

namespace convert {

namespace {

screen::Fit FitOf(const Sizing& sizing) { return {sizing.scale, sizing.fit}; }

}  // namespace

QSize PictureSize(const Sizing& sizing, QSize natural)
{
    const screen::PictureSize size = screen::Fitted({natural.width(), natural.height()}, FitOf(sizing));
    return {size.width, size.height};
}

QImage Picture(QByteArrayView file, std::string_view ending, const screen::Choices& choices, const Sizing& sizing)
{
    return screen::ToQImage(screen::Load(ending, screen::AsBytes(file), screen::Fitting(choices, FitOf(sizing))));
}

std::vector<std::uint8_t> PicturePng(QByteArrayView file, std::string_view ending, const screen::Choices& choices,
                                     const Sizing& sizing, bool flash, int level)
{
    const std::span<const std::byte> bytes = screen::AsBytes(file);
    const screen::Request request = screen::Fitting(choices, FitOf(sizing));
    const screen::Picture still = screen::Load(ending, bytes, request);
    // Only a palette picture at its layout's size, enlarged (if at all) by
    // a whole number as it is written, moves: others stay still.
    const bool wholeMultiple = still.isIndexed() && still.indexed.width == still.kind->layout->width;
    if (!flash || !still.flashes || !wholeMultiple)
        return png::Encode(still, level);
    screen::Request swapped = request;
    swapped.flashPhase = true;
    return png::EncodeFlashing(still, screen::Load(ending, bytes, swapped), level);
}

}  // namespace convert
