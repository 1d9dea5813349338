// Two-frame ("gigascreen") pictures: two screens one after the other,
// which the machine showed in turn. The still picture mixes them: each
// channel is (a + b) div 2 of the two frames' colours. 13824 bytes.
#include "cells.h"

#include <array>
#include <vector>

namespace screen::detail {

namespace {

std::size_t CellAttributes(int y) { return AttributeRowOffset(y); }

using Frame = AttributedLayout<CellAttributes>;

// Each row of the two frames, one after the other, combined by `mix`
// (frame one's row, frame two's row) into the first.
template <typename Lane, typename Mixer>
void DecodeFrames(std::span<const std::uint8_t> body, const CellColours<Lane>& cells, Mixer mix, Lane* out)
{
    std::array<Lane, kWidth> second;
    for (int y = 0; y < kHeight; ++y) {
        Lane* row = out + static_cast<std::size_t>(y) * kWidth;
        DecodeCellRow(body.data(), cells, CellAttributes, y, row);
        DecodeCellRow(body.data() + kFileSize, cells, CellAttributes, y, second.data());
        for (std::size_t x = 0; x < kWidth; ++x)
            row[x] = mix(row[x], second[x]);
    }
}

// Each channel's average, rounded down; the top bytes are equal.
constexpr Pixel Mix(Pixel a, Pixel b) { return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1); }

// Index a · n + b stands for frame colours a and b, n the base palette's size.
std::vector<Pixel> Palette(std::span<const std::uint8_t>, Colours colours)
{
    const std::span<const Pixel> base = BasePalette(colours);
    std::vector<Pixel> palette;
    palette.reserve(base.size() * base.size());
    for (const Pixel a : base)
        for (const Pixel b : base)
            palette.push_back(Mix(a, b));
    return palette;
}

void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out)
{
    const auto n = static_cast<unsigned>(BasePalette(choices.colours).size());
    DecodeFrames(body, IndexCells(choices), [n](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a * n + b); },
                 out);
}

void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
{
    DecodeFrames(body, ColourCells(choices, top), [](Pixel a, Pixel b) { return Mix(a, b); }, out);
}

bool HasFlash(std::span<const std::uint8_t> body)
{
    return Frame::HasFlash(body.first(kFileSize)) || Frame::HasFlash(body.subspan(kFileSize));
}

}  // namespace

extern const Format kGigascreen;
constexpr Format kGigascreen{"gigascreen", "img", 2 * kFileSize, kWidth, kHeight,
                             Palette, DecodeIndices, DecodeColours, HasFlash};

}  // namespace screen::detail
