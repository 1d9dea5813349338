// Timex hi-res: two pixel maps of the screen's layout, 512 pixels a row:
// byte column k of a row comes from map k mod 2, column k div 2. Byte 12288
// holds the colours: INK in bits 3-5, PAPER 7 - INK, both at full
// intensity. Shown 512 x 384, each row twice, so that pixels stay square.
// 12289 bytes.
#include "cells.h"

#include <algorithm>

namespace screen::detail {

namespace {

constexpr int kHiResWidth = 2 * kWidth;
constexpr int kHiResHeight = 2 * kHeight;
constexpr std::size_t kColourByte = 2 * kPixelMapSize;

template <typename Lane, typename ToLane>
void Decode(std::span<const std::uint8_t> body, Colours colours, ToLane toLane, Lane* out)
{
    const unsigned inkColour = (body[kColourByte] >> 3) & 7;
    const Lane ink = toLane(FullIntensity(inkColour, colours));
    const Lane paper = toLane(FullIntensity(7 - inkColour, colours));
    const RepeatedLane<Lane> papers = Repeated(paper);
    const RepeatedLane<Lane> differences = Repeated(static_cast<Lane>(ink ^ paper));
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* maps[2] = {body.data() + PixelRowOffset(y), body.data() + kPixelMapSize + PixelRowOffset(y)};
        Lane* row = out + static_cast<std::size_t>(2 * y) * kHiResWidth;
        for (std::size_t k = 0; k < 2 * kBytesPerRow; ++k)
            Emit(maps[k % 2][k / 2], papers, differences, row + 8 * k);
        std::copy_n(row, kHiResWidth, row + kHiResWidth);
    }
}

void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out)
{
    Decode<std::uint8_t>(body, choices.colours, IndexLane(), out);
}

void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
{
    Decode<Pixel>(body, choices.colours, ColourLane(BasePalette(choices.colours), top), out);
}

bool NeverFlashes(std::span<const std::uint8_t>) { return false; }

}  // namespace

extern const Format kTimexHiRes;
constexpr Format kTimexHiRes{"timex-hires", "scr", kColourByte + 1, kHiResWidth, kHiResHeight,
                             BasePaletteOf, DecodeIndices, DecodeColours, NeverFlashes};

}  // namespace screen::detail
