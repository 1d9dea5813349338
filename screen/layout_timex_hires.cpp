// Timex hi-res: two pixel maps of the screen's layout, 512 pixels a row:
// byte column k of a row comes from map k mod 2, column k div 2. Byte 12288
// holds the colours: INK in bits 3-5, PAPER 7 - INK, both at full
// intensity. Shown 512 x 384, each row twice, so that pixels stay square.
// 12289 bytes.
#include "cells.h"

#include <algorithm>
#include <utility>

namespace screen::detail {

namespace {

constexpr int kHiResWidth = 2 * kWidth;
constexpr int kHiResHeight = 2 * kHeight;
constexpr std::size_t kColourByte = 2 * kPixelMapSize;

// The ink and paper lanes, from the colour byte.
template <typename ToLane>
auto InkPaperLanes(std::span<const std::uint8_t> body, Colours colours, ToLane toLane)
{
    const unsigned ink = (body[kColourByte] >> 3) & 7;
    const auto paper = toLane(FullIntensity(7 - ink, colours));
    return std::pair{paper, static_cast<decltype(paper)>(toLane(FullIntensity(ink, colours)) ^ paper)};
}

// Each row drawn once and copied below itself.
template <typename Vector, typename Lane>
[[gnu::always_inline]] inline void Decode(std::span<const std::uint8_t> body, Lane paper, Lane difference, Lane* out)
{
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* first = body.data() + PixelRowOffset(y);
        const std::uint8_t* maps[2] = {first, first + kPixelMapSize};
        Lane* row = out + static_cast<std::size_t>(2 * y) * kHiResWidth;
        for (std::size_t k = 0; k < 2 * kBytesPerRow; ++k) {
            if constexpr (std::is_same_v<Lane, Pixel>)
                Emit<Vector>(maps[k % 2][k / 2], paper, difference, row + 8 * k);
            else
                Emit(maps[k % 2][k / 2], paper, difference, row + 8 * k);
        }
        std::copy_n(row, kHiResWidth, row + kHiResWidth);
    }
}

#if defined(__x86_64__)
ORVANE_WIDE_CELLS void DecodeWide(std::span<const std::uint8_t> body, Pixel paper, Pixel difference, Pixel* out)
{
    Decode<EightPixels>(body, paper, difference, out);
}
#endif

void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out)
{
    const auto [paper, difference] = InkPaperLanes(body, choices.colours, IndexLane());
    Decode<FourPixels>(body, paper, difference, out);
}

void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
{
    const auto lanes = ColourLane(BasePalette(choices.colours), top);
    const auto [paper, difference] = InkPaperLanes(body, choices.colours, lanes);
#if defined(__x86_64__)
    if (WideCells()) {
        DecodeWide(body, paper, difference, out);
        return;
    }
#endif
    Decode<FourPixels>(body, paper, difference, out);
}

bool NeverFlashes(std::span<const std::uint8_t>) { return false; }

// The whole picture has one paper, the colour byte's.
int Paper(std::span<const std::uint8_t> body) { return 7 - ((body[kColourByte] >> 3) & 7); }

}  // namespace

extern const Layout kTimexHiRes;
constexpr Layout kTimexHiRes{"timex-hires", kColourByte + 1, kHiResWidth, kHiResHeight,
                             BasePaletteOf, DecodeIndices, DecodeColours, NeverFlashes, Paper};

}  // namespace screen::detail
