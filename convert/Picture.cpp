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

namespace {

std::vector<std::uint8_t> Png(std::span<const std::byte> bytes, std::string_view ending, const screen::Request& request,
                              bool flash, int level)
{
    const screen::Picture still = screen::Load(ending, bytes, request);
    // Only a palette picture at its layout's size, enlarged (if at all) by
    // a whole number as it is written, moves: others stay still.
    const screen::Layout& layout = *still.kind->layout;
    const screen::PictureSize natural = request.choices.border ? screen::Bordered({layout.width, layout.height})
                                                               : screen::PictureSize{layout.width, layout.height};
    const bool wholeMultiple = still.isIndexed() && still.indexed.width == natural.width;
    if (!flash || !still.flashes || !wholeMultiple)
        return png::Encode(still, level);
    screen::Request swapped = request;
    swapped.flashPhase = true;
    return png::EncodeFlashing(still, screen::Load(ending, bytes, swapped), level);
}

}  // namespace

std::vector<std::uint8_t> PicturePng(QByteArrayView file, std::string_view ending, const screen::Choices& choices,
                                     const Sizing& sizing, bool flash, int level)
{
    return Png(screen::AsBytes(file), ending, screen::Fitting(choices, FitOf(sizing)), flash, level);
}

std::vector<std::uint8_t> PicturePng(const screen::Inner& inner, const screen::Choices& choices, const Sizing& sizing,
                                     bool flash, int level)
{
    screen::Request request = screen::Fitting(choices, FitOf(sizing));
    request.savedBorder = inner.border;
    return Png({inner.bytes.data(), inner.bytes.size()}, inner.ending, request, flash, level);
}

}  // namespace convert
