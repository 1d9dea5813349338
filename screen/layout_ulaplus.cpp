// ULAplus: the screen, then its 64-colour palette, one byte an entry
// (GGGRRRBB). Four 16-entry banks; FLASH and BRIGHT pick a cell's bank,
// whose first eight entries are inks and last eight papers. 6976 bytes.
// The file's palette replaces the chosen colours, and nothing flashes.
#include "cells.h"

namespace screen::detail {

namespace {

constexpr std::size_t kPaletteSize = 64;

InkPaper BankColours(std::uint8_t attribute)
{
    const auto bank = static_cast<unsigned>(16 * (2 * (attribute >> 7) + ((attribute >> 6) & 1)));
    return {static_cast<std::uint8_t>(bank + (attribute & kInkMask)),
            static_cast<std::uint8_t>(bank + 8 + ((attribute >> kPaperShift) & kInkMask))};
}

// A 3-bit level as a channel: round(255 v / 7).
constexpr Pixel Level(unsigned v) { return (255 * v + 3) / 7; }

std::vector<Pixel> Palette(std::span<const std::uint8_t> body, Colours)
{
    std::vector<Pixel> palette(kPaletteSize);
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
        const unsigned entry = body[kFileSize + i];
        const unsigned green = entry >> 5;
        const unsigned red = (entry >> 2) & 7;
        // Blue has two bits; its missing low bit is the OR of them.
        const unsigned blue2 = entry & 3;
        const unsigned blue = (blue2 << 1) | (blue2 != 0 ? 1u : 0u);
        palette[i] = Level(red) << 16 | Level(green) << 8 | Level(blue);
    }
    return palette;
}

void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices&, std::uint8_t* out)
{
    DecodeCells(body.data(), MakeCellColours<std::uint8_t>(BankColours, IndexLane()), AttributeRowOffset, out);
}

void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
{
    const std::vector<Pixel> palette = Palette(body, choices.colours);
    DecodeCells(body.data(), MakeCellColours<Pixel>(BankColours, ColourLane(palette, top)), AttributeRowOffset, out);
}

bool NeverFlashes(std::span<const std::uint8_t>) { return false; }

}  // namespace

extern const Layout kUlaPlus;
constexpr Layout kUlaPlus{"ulaplus", kFileSize + kPaletteSize, kWidth, kHeight,
                          Palette, DecodeIndices, DecodeColours, NeverFlashes,
                          AttributedLayout<AttributeRowOffset>::EdgePaper};

}  // namespace screen::detail
