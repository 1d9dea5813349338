// The ZX Spectrum Next's Layer 2 at 256 x 192: one byte a pixel, row after
// row, each an index into a 256-colour palette of 9-bit colours (three bits
// each of red, green and blue). Without a palette of its own a picture
// takes the Next's default one, whose entry i is the colour %RRRGGGBB = i,
// blue's third bit the OR of its two. With one, the palette comes first:
// 512 bytes, two an entry, %RRRGGGBB then %P000000B (B: blue's low bit,
// P: a priority bit that only matters on top of other layers). The
// picture's own colours replace the chosen ones, and nothing flashes.
#include "cells.h"

#include <algorithm>

namespace screen::detail {

namespace {

constexpr int kLayer2Width = 256;
constexpr int kLayer2Height = 192;
constexpr std::size_t kPixelCount2 = std::size_t{kLayer2Width} * kLayer2Height;  // 49152
constexpr std::size_t kPaletteEntries = 256;
constexpr std::size_t kPaletteBytes = 2 * kPaletteEntries;

// A 3-bit level as a channel: round(255 v / 7).
constexpr Pixel Level(unsigned v) { return (255 * v + 3) / 7; }

constexpr Pixel NineBit(unsigned rrrgggbb, unsigned lowBlue)
{
    return Level(rrrgggbb >> 5) << 16 | Level((rrrgggbb >> 2) & 7) << 8 | Level((rrrgggbb & 3) << 1 | lowBlue);
}

constexpr std::array<Pixel, kPaletteEntries> kDefaultPalette = [] {
    std::array<Pixel, kPaletteEntries> palette{};
    for (unsigned i = 0; i < kPaletteEntries; ++i)
        palette[i] = NineBit(i, (i & 3) != 0 ? 1 : 0);
    return palette;
}();

static_assert(kDefaultPalette[0xFF] == 0xFFFFFF && kDefaultPalette[0xE3] == 0xFF00FF && kDefaultPalette[0x01] == 0x00006D);

template <bool kOwnPalette>
struct Layer2 {
    static constexpr std::size_t kPixels = kOwnPalette ? kPaletteBytes : 0;

    static std::vector<Pixel> Palette(std::span<const std::uint8_t> body, Colours)
    {
        if constexpr (!kOwnPalette) {
            return {kDefaultPalette.begin(), kDefaultPalette.end()};
        } else {
            std::vector<Pixel> palette(kPaletteEntries);
            for (std::size_t i = 0; i < kPaletteEntries; ++i)
                palette[i] = NineBit(body[2 * i], body[2 * i + 1] & 1u);
            return palette;
        }
    }

    static void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices&, std::uint8_t* out)
    {
        std::copy_n(body.data() + kPixels, kPixelCount2, out);
    }

    static void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
    {
        std::array<Pixel, kPaletteEntries> colours;
        const std::vector<Pixel> palette = Palette(body, choices.colours);
        for (std::size_t i = 0; i < kPaletteEntries; ++i)
            colours[i] = palette[i] | top;
        const std::uint8_t* pixels = body.data() + kPixels;
        for (std::size_t i = 0; i < kPixelCount2; ++i)
            out[i] = colours[pixels[i]];
    }

    static bool NeverFlashes(std::span<const std::uint8_t>) { return false; }
};

}  // namespace

extern const Layout kLayer2;
extern const Layout kLayer2WithPalette;
constexpr Layout kLayer2{"layer2", kPixelCount2, kLayer2Width, kLayer2Height,
                         Layer2<false>::Palette, Layer2<false>::DecodeIndices, Layer2<false>::DecodeColours,
                         Layer2<false>::NeverFlashes};
constexpr Layout kLayer2WithPalette{"layer2-palette", kPaletteBytes + kPixelCount2, kLayer2Width, kLayer2Height,
                                    Layer2<true>::Palette, Layer2<true>::DecodeIndices, Layer2<true>::DecodeColours,
                                    Layer2<true>::NeverFlashes};

}  // namespace screen::detail
