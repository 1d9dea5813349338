// The expected colour of each pixel, straight from the definition of a
// screen file and independent of the decoder: the pixel byte of (x, y) is
// file byte 2048 (y / 64) + 256 (y % 8) + 32 ((y / 8) % 8) + x / 8, its bit
// 7 - x % 8 picks INK (set) or PAPER (clear) from attribute byte
// 6144 + 32 (y / 8) + x / 8. Bytes past the end of a short file read as
// clear pixels and 0x07 attributes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace closed_form {

// 0x00RRGGBB, indexed by INK or PAPER.
inline constexpr std::uint32_t kPalette[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                              0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};

template <typename Bytes>
std::uint32_t Pixel(const Bytes& file, int x, int y)
{
    const auto byteAt = [&file](std::size_t offset, unsigned missing) {
        // Indexed by the container's own size type: Qt 5's QByteArray takes int or uint.
        using Index = decltype(file.size());
        return offset < static_cast<std::size_t>(file.size()) ? static_cast<unsigned>(file[static_cast<Index>(offset)]) & 0xFF
                                                               : missing;
    };
    const unsigned pixels = byteAt(static_cast<std::size_t>(2048 * (y / 64) + 256 * (y % 8) + 32 * ((y / 8) % 8) + x / 8), 0x00);
    const unsigned attribute = byteAt(static_cast<std::size_t>(6144 + 32 * (y / 8) + x / 8), 0x07);
    const bool set = (pixels >> (7 - x % 8)) & 1;
    return set ? kPalette[attribute & 7] : kPalette[(attribute >> 3) & 7];
}

}  // namespace closed_form
