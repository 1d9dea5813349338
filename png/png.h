// Pictures as PNG files: palette pictures at the smallest bit depth that
// holds their palette, and 24-bit colour pictures. Plain C++, no Qt; the
// deflate stream comes from libdeflate, the chunks, filters and packing
// are ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace png {

// 0x00RRGGBB; the top byte is ignored.
using Colour = std::uint32_t;

// A palette picture: width x height indices, row y at indices + y * stride,
// each below palette.size() (1 to 256 entries).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    const std::uint8_t* indices = nullptr;
    std::size_t stride = 0;
    std::span<const Colour> palette;
};

// A colour picture: row y at pixels + y * stride (in pixels).
struct ColourPicture {
    int width = 0;
    int height = 0;
    const Colour* pixels = nullptr;
    std::size_t stride = 0;
};

// libdeflate's levels run from 1 to 12. Measured on screens
// (bench/convert_bench, png/L and convert_level/L): levels 1 to 4 take
// about the same time, under half of what Qt's encoder takes at zlib level
// 3; level 2 is the fastest of them (8 % under level 4, level 1 no faster)
// and writes 0.78 of Qt's bytes (level 4: 0.75, level 1: 0.82). Deflate is
// most of the converter's work, so no level reaches 3 times the cost of
// reading and writing the files; --best is for the smallest files.
inline constexpr int kDefaultLevel = 2;
// libdeflate's slowest and smallest (png/12): about 0.75 of level 2's bytes
// and no larger than Qt's level 9 on screens (the largest 0.91 of its),
// encoding in about 90 times level 2's time (some 60 times the converter's
// whole work on a screen). The converter's --best. At this level a palette
// picture's palette is also cut to the colours it uses, which takes a
// line drawing down to one bit a pixel.
inline constexpr int kBestLevel = 12;

// The smallest PNG bit depth (1, 2, 4 or 8) that holds indices below
// `colours`.
int BitDepthFor(std::size_t colours);

// `picture` enlarged `scale` times (each pixel a scale x scale square), as a
// palette PNG at BitDepthFor(palette size). Throws std::invalid_argument for
// an empty picture or palette, a palette of more than 256 colours, an index
// outside the palette or a scale below 1; std::length_error when the
// picture is too large for PNG or for memory sizes; std::bad_alloc.
std::vector<std::uint8_t> EncodeIndexed(const IndexedPicture& picture, int scale = 1, int level = kDefaultLevel);

// `frames` (one or more pictures of the same size and palette) enlarged
// `scale` times, as an animated PNG (APNG): each shown delayMilliseconds
// (up to 65535), looping forever; readers that know no animation show the
// first. One frame gives EncodeIndexed's PNG. Throws as EncodeIndexed, and
// std::invalid_argument for frames that differ in size or palette.
std::vector<std::uint8_t> EncodeIndexedAnimation(std::span<const IndexedPicture> frames, unsigned delayMilliseconds,
                                                 int scale = 1, int level = kDefaultLevel);

// `picture` as a palette PNG when it has at most 256 colours, otherwise as
// a 24-bit colour PNG. Throws as EncodeIndexed.
std::vector<std::uint8_t> EncodeColours(const ColourPicture& picture, int level = kDefaultLevel);

}  // namespace png
