// Palette pictures: indices packed at the palette's bit depth, filtered
// "none" as the PNG format recommends for palettes; the rows that repeat a
// row for the enlargement are "up", all zeros, which cost deflate next to
// nothing (measured: plain copies take deflate's fast levels up to twice
// the bytes at --scale 16, and natural rows equal to the one above gain
// nothing from "up").
#include "png.h"

#include "checked.h"
#include "chunks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace png {

using namespace detail;

int BitDepthFor(std::size_t colours)
{
    for (const int bits : {1, 2, 4})
        if (colours <= (std::size_t{1} << bits))
            return bits;
    return 8;
}

namespace {

constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

// `count` indices packed `Bits` to a byte, the leftmost pixel in the high
// bits, the last byte's unused bits clear.
template <unsigned Bits>
void Pack(const std::uint8_t* indices, std::size_t count, std::uint8_t* out)
{
    constexpr std::size_t kPerByte = 8 / Bits;
    const std::size_t whole = count / kPerByte;
    for (std::size_t i = 0; i < whole; ++i) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < kPerByte; ++k)
            byte = (byte << Bits) | indices[i * kPerByte + k];
        out[i] = static_cast<std::uint8_t>(byte);
    }
    if (const std::size_t left = count - whole * kPerByte; left != 0) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < kPerByte; ++k)
            byte = (byte << Bits) | (k < left ? indices[whole * kPerByte + k] : 0u);
        out[whole] = static_cast<std::uint8_t>(byte);
    }
}

void Pack(unsigned bits, const std::uint8_t* indices, std::size_t count, std::uint8_t* out)
{
    switch (bits) {
    case 1: Pack<1>(indices, count, out); break;
    case 2: Pack<2>(indices, count, out); break;
    case 4: Pack<4>(indices, count, out); break;
    default: std::memcpy(out, indices, count); break;
    }
}

// Source row `indices` (width pixels) each repeated `scale` times, into
// `wide`.
void Widen(const std::uint8_t* indices, std::size_t width, std::size_t scale, std::uint8_t* wide)
{
    for (std::size_t x = 0; x < width; ++x, wide += scale)
        std::memset(wide, indices[x], scale);
}

void CheckIndices(const IndexedPicture& picture)
{
    if (picture.palette.empty() || picture.palette.size() > 256)
        throw std::invalid_argument("a palette holds 1 to 256 colours");
    if (picture.indices == nullptr || picture.stride < static_cast<std::size_t>(picture.width))
        throw std::invalid_argument("rows overlap or are missing");
    std::uint8_t highest = 0;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.indices + static_cast<std::size_t>(y) * picture.stride;
        highest = std::max(highest, *std::max_element(row, row + picture.width));
    }
    if (highest >= picture.palette.size())
        throw std::invalid_argument("an index outside the palette");
}

std::vector<std::uint8_t> PaletteBytes(std::span<const Colour> palette)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(palette.size() * 3);
    for (const Colour colour : palette)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour)});
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexed(const IndexedPicture& picture, int scale, int level)
{
    const std::uint32_t width = Side(picture.width, scale);
    const std::uint32_t height = Side(picture.height, scale);
    CheckIndices(picture);
    const auto bits = static_cast<unsigned>(BitDepthFor(picture.palette.size()));
    const std::size_t rowBytes = RowBytes(width, bits);
    const std::size_t size = Multiply(rowBytes, height);
    const auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(size);

    const auto sourceWidth = static_cast<std::size_t>(picture.width);
    const auto repeat = static_cast<std::size_t>(scale);
    std::vector<std::uint8_t> wide(repeat > 1 ? width : 0);
    std::uint8_t* row = rows.get();
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        const std::uint8_t* indices = picture.indices + y * picture.stride;
        if (repeat > 1) {
            Widen(indices, sourceWidth, repeat, wide.data());
            indices = wide.data();
        }
        row[0] = kFilterNone;
        Pack(bits, indices, width, row + 1);
        row += rowBytes;
        for (std::size_t copy = 1; copy < repeat; ++copy, row += rowBytes) {
            row[0] = kFilterUp;
            std::memset(row + 1, 0, rowBytes - 1);
        }
    }

    PngFile file(width, height, bits, ColourType::Palette);
    file.Chunk("PLTE", PaletteBytes(picture.palette));
    file.ImageData({rows.get(), size}, level);
    return file.Finish();
}

}  // namespace png
