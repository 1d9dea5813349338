#include "Thumbnail.h"

#include "picture_png.h"

#include <stdexcept>

namespace thumbnail {

screen::Picture Fitted(std::span<const std::byte> file, std::string_view ending, const screen::Choices& choices,
                       int size)
{
    if (size < kMinSize || size > kMaxSize)
        throw std::invalid_argument("a thumbnail's size is from 4 to 4096");
    // Another kind's file under our name (a screensaver's .scr) is left to
    // its own thumbnailer, as the image plugins leave it.
    if (screen::BeginsLikeOtherFormat(file))
        throw screen::NoScreen("not a screen: the file begins like another kind");
    return screen::Load(ending, file, screen::Fitting(choices, {1, size}));
}

std::vector<std::uint8_t> Png(std::span<const std::byte> file, std::string_view ending, const screen::Choices& choices,
                              int size)
{
    return png::Encode(Fitted(file, ending, choices, size));
}

std::vector<screen::Pixel> Pixels(const screen::Picture& picture)
{
    if (!picture.isIndexed())
        return picture.colours;
    // A palette picture is enlarged `scale` times here, as encoders do.
    const screen::IndexedPicture& indexed = picture.indexed;
    const auto scale = static_cast<std::size_t>(picture.scale);
    const auto width = static_cast<std::size_t>(picture.width());
    std::vector<screen::Pixel> pixels(width * static_cast<std::size_t>(picture.height()));
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height()); ++y) {
        const std::uint8_t* from = indexed.indices.data() + (y / scale) * static_cast<std::size_t>(indexed.width);
        screen::Pixel* to = pixels.data() + y * width;
        for (std::size_t x = 0; x < width; ++x)
            to[x] = indexed.palette[from[x / scale]];
    }
    return pixels;
}

}  // namespace thumbnail
