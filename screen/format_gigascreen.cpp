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

// Each channel's average, rounded down; the top bytes are equal.
constexpr Pixel Mix(Pixel a, Pixel b) { return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1); }

// The four colours a pixel of a cell can take, by its bit in each frame:
// `base` with neither set; xor `first` for frame one's bit, `second` for
// frame two's, and `both` when both are set.
struct MixedCell {
    Pixel base, first, second, both;
};

MixedCell MixCell(const CellColours<Pixel>& cells, std::uint8_t attribute1, std::uint8_t attribute2)
{
    const Pixel paper1 = cells.paper[attribute1], ink1 = paper1 ^ cells.difference[attribute1];
    const Pixel paper2 = cells.paper[attribute2], ink2 = paper2 ^ cells.difference[attribute2];
    const Pixel none = Mix(paper1, paper2), one = Mix(ink1, paper2), two = Mix(paper1, ink2), all = Mix(ink1, ink2);
    return {none, one ^ none, two ^ none, all ^ one ^ two ^ none};
}

// Cell by cell, each cell's eight lines with its colours held in registers
// of type Vector: Vector lanes at a time. Always inlined, so that it takes
// its caller's instruction set.
template <typename Vector>
[[gnu::always_inline]] inline void DecodeMixedCells(const std::uint8_t* frames, const CellColours<Pixel>& cells,
                                                    Pixel* out)
{
    constexpr std::size_t kLanes = sizeof(Vector) / sizeof(Pixel);
    const std::uint8_t* second = frames + kFileSize;
    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow)
        for (std::size_t b = 0; b < kBytesPerRow; ++b) {
            const std::size_t attribute = AttributeRowOffset(8 * cellRow) + b;
            const MixedCell cell = MixCell(cells, frames[attribute], second[attribute]);
            const Vector base = Vector{} + cell.base, first = Vector{} + cell.first, other = Vector{} + cell.second,
                         both = Vector{} + cell.both;
            for (int line = 0; line < 8; ++line) {
                const int y = 8 * cellRow + line;
                const std::size_t offset = PixelRowOffset(y) + b;
                const std::uint32_t* masks1 = kPixelLaneMasks[frames[offset]].data();
                const std::uint32_t* masks2 = kPixelLaneMasks[second[offset]].data();
                Pixel* to = out + static_cast<std::size_t>(y) * kWidth + 8 * b;
                for (std::size_t k = 0; k < 8; k += kLanes) {
                    Vector mask1, mask2;
                    std::memcpy(&mask1, masks1 + k, sizeof mask1);
                    std::memcpy(&mask2, masks2 + k, sizeof mask2);
                    const Vector pixels = base ^ (mask1 & first) ^ (mask2 & other) ^ (mask1 & mask2 & both);
                    std::memcpy(to + k, &pixels, sizeof pixels);
                }
            }
        }
}

#if defined(__x86_64__)
ORVANE_WIDE_CELLS void DecodeMixedCellsWide(const std::uint8_t* frames, const CellColours<Pixel>& cells,
                                                          Pixel* out)
{
    DecodeMixedCells<EightPixels>(frames, cells, out);
}
#endif

// Each row of the two frames, one after the other, combined by `mix`
// (frame one's row, frame two's row) into the first.
template <typename Lane, typename Mixer>
void DecodeFrames(std::span<const std::uint8_t> body, const CellColours<Lane>& cells, Mixer mix, Lane* out)
{
    std::array<Lane, kWidth> second;
    for (int y = 0; y < kHeight; ++y) {
        Lane* row = out + static_cast<std::size_t>(y) * kWidth;
        DecodeCellRow<FourPixels>(body.data(), cells, CellAttributes, y, row);
        DecodeCellRow<FourPixels>(body.data() + kFileSize, cells, CellAttributes, y, second.data());
        for (std::size_t x = 0; x < kWidth; ++x)
            row[x] = mix(row[x], second[x]);
    }
}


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

// The mixed colours straight away, not each frame's and then their mix.
void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
{
    const CellColours<Pixel> cells = ColourCells(choices, top);
#if defined(__x86_64__)
    if (WideCells()) {
        DecodeMixedCellsWide(body.data(), cells, out);
        return;
    }
#endif
    DecodeMixedCells<FourPixels>(body.data(), cells, out);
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
