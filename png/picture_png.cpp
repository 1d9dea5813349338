#include "picture_png.h"

#include <array>
#include <stdexcept>

namespace png {

IndexedPicture View(const screen::IndexedPicture& picture)
{
    return {picture.width, picture.height, picture.indices.data(), static_cast<std::size_t>(picture.width),
            picture.palette};
}

std::vector<std::uint8_t> Encode(const screen::Picture& picture, int level)
{
    if (picture.isIndexed())
        return EncodeIndexed(View(picture.indexed), picture.scale, level);
    return EncodeColours({picture.colourWidth, picture.colourHeight, picture.colours.data(),
                          static_cast<std::size_t>(picture.colourWidth)},
                         level);
}

std::vector<std::uint8_t> EncodeFlashing(const screen::Picture& still, const screen::Picture& swapped, int level)
{
    if (!still.isIndexed() || !swapped.isIndexed() || still.scale != swapped.scale)
        throw std::invalid_argument("flashing pictures are palette pictures of one scale");
    const std::array frames = {View(still.indexed), View(swapped.indexed)};
    return EncodeIndexedAnimation(frames, screen::kFlashMilliseconds, still.scale, level);
}

}  // namespace png
