#include "Thumbnail.h"

#include "Shrink.h"
#include "png.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace thumbnail {

Size Fitted(int naturalWidth, int naturalHeight, int size)
{
    return {size, std::max(1, size * naturalHeight / naturalWidth)};
}

namespace {

png::IndexedPicture View(const screen::IndexedPicture& picture)
{
    return {picture.width, picture.height, picture.indices.data(), static_cast<std::size_t>(picture.width),
            picture.palette};
}

// `picture` made to `size` by repeating its pixels, each new pixel the old
// one under its top left corner.
screen::IndexedPicture Enlarged(const screen::IndexedPicture& picture, Size size)
{
    screen::IndexedPicture enlarged{size.width, size.height, {}, picture.palette};
    enlarged.indices.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    std::uint8_t* out = enlarged.indices.data();
    for (int y = 0; y < size.height; ++y) {
        const std::uint8_t* row =
            picture.indices.data() + static_cast<std::size_t>(y * picture.height / size.height * picture.width);
        for (int x = 0; x < size.width; ++x)
            *out++ = row[x * picture.width / size.width];
    }
    return enlarged;
}

}  // namespace

std::vector<std::uint8_t> Png(std::span<const std::byte> file, std::string_view ending, const screen::Choices& choices,
                              int size)
{
    if (size < kMinSize || size > kMaxSize)
        throw std::invalid_argument("a thumbnail's size is from 4 to 4096");
    const screen::Recognised recognised = screen::Recognise(ending, file, choices.formats);
    const int width = recognised.format->width, height = recognised.format->height;
    const Size fitted = Fitted(width, height, size);

    if (fitted.width >= width) {
        const screen::IndexedPicture picture = screen::DecodeIndexed(recognised, file, {choices.colours, false});
        if (fitted.width % width == 0 && fitted.height == height * (fitted.width / width))
            return png::EncodeIndexed(View(picture), fitted.width / width);
        return png::EncodeIndexed(View(Enlarged(picture, fitted)));
    }

    std::vector<Colour> colours(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    screen::DecodeColours(recognised, file, {choices.colours, false}, screen::TopByte::Zero, colours);
    const std::vector<Colour> shrunk = ShrinkByArea(colours, width, height, fitted.width, fitted.height);
    return png::EncodeColours({fitted.width, fitted.height, shrunk.data(), static_cast<std::size_t>(fitted.width)});
}

}  // namespace thumbnail
