#include "Thumbnail.h"

#include "picture_png.h"

#include <stdexcept>

namespace thumbnail {

std::vector<std::uint8_t> Png(std::span<const std::byte> file, std::string_view ending, const screen::Choices& choices,
                              int size)
{
    if (size < kMinSize || size > kMaxSize)
        throw std::invalid_argument("a thumbnail's size is from 4 to 4096");
    // Another kind's file under our name (a screensaver's .scr) is left to
    // its own thumbnailer, as the image plugins leave it.
    if (screen::BeginsLikeOtherFormat(file))
        throw screen::NoScreen("not a screen: the file begins like another kind");
    return png::Encode(screen::Load(ending, file, screen::Fitting(choices, {1, size})));
}

}  // namespace thumbnail
