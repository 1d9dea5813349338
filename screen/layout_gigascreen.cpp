// Two-frame ("gigascreen") pictures: two screens one after the other,
// which the machine showed in turn. The still picture mixes them: each
// channel is (a + b) div 2 of the two frames' colours. 13824 bytes.
#include "cells.h"

#include <vector>

namespace screen::detail {

namespace {

std::size_t CellAttributes(int y) { return AttributeRowOffset(y); }

using Frame = AttributedLayout<CellAttributes>;

// Each channel's average, rounded down; the top bytes are equal.
constexpr Pixel Mix(Pixel a, Pixel b) { return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1); }

// The four lanes a pixel of a cell can take, by its bit in each frame:
// `base` with neither set; xor `first` for frame one's bit, `second` for
// frame two's, and `both` when both are set.
template <typename Lane>
struct MixedCell {
    Lane base, first, second, both;
};

// `combine` makes one lane of frame one's and frame two's.
template <typename Lane, typename Combine>
MixedCell<Lane> MixCell(const CellColours<Lane>& cells, std::uint8_t attribute1, std::uint8_t attribute2,
                        Combine combine)
{
    const Lane paper1 = cells.paper[attribute1], ink1 = static_cast<Lane>(paper1 ^ cells.difference[attribute1]);
    const Lane paper2 = cells.paper[attribute2], ink2 = static_cast<Lane>(paper2 ^ cells.difference[attribute2]);
    const Lane none = combine(paper1, paper2), one = combine(ink1, paper2), two = combine(paper1, ink2),
               all = combine(ink1, ink2);
    return {none, static_cast<Lane>(one ^ none), static_cast<Lane>(two ^ none),
            static_cast<Lane>(all ^ one ^ two ^ none)};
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
            const MixedCell<Pixel> cell = MixCell(cells, frames[attribute], second[attribute], Mix);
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
ORVANE_WIDE_CELLS void DecodeMixedCellsWide(const std::uint8_t* frames, const CellColours<Pixel>& cells, Pixel* out)
{
    DecodeMixedCells<EightPixels>(frames, cells, out);
}
#endif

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

// Index a · n + b, cell by cell as for colours, eight one-byte lanes at a time.
void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out)
{
    const auto n = static_cast<unsigned>(BasePalette(choices.colours).size());
    const auto combine = [n](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a * n + b); };
    const CellColours<std::uint8_t> cells = IndexCells(choices);
    const std::uint8_t* frames = body.data();
    const std::uint8_t* second = frames + kFileSize;
    constexpr std::uint64_t kEveryLane = 0x0101010101010101u;
    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow)
        for (std::size_t b = 0; b < kBytesPerRow; ++b) {
            const std::size_t attribute = AttributeRowOffset(8 * cellRow) + b;
            const MixedCell<std::uint8_t> cell = MixCell(cells, frames[attribute], second[attribute], combine);
            const std::uint64_t base = cell.base * kEveryLane, first = cell.first * kEveryLane,
                                other = cell.second * kEveryLane, both = cell.both * kEveryLane;
            for (int line = 0; line < 8; ++line) {
                const int y = 8 * cellRow + line;
                const std::size_t offset = PixelRowOffset(y) + b;
                const std::uint64_t mask1 = kByteLaneMasks[frames[offset]], mask2 = kByteLaneMasks[second[offset]];
                const std::uint64_t eight = base ^ (mask1 & first) ^ (mask2 & other) ^ (mask1 & mask2 & both);
                std::memcpy(out + static_cast<std::size_t>(y) * kWidth + 8 * b, &eight, sizeof eight);
            }
        }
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

extern const Layout kGigascreen;
constexpr Layout kGigascreen{"gigascreen", 2 * kFileSize, kWidth, kHeight,
                             Palette, DecodeIndices, DecodeColours, HasFlash, Frame::EdgePaper};

}  // namespace screen::detail
