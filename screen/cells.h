// The inner loop that layouts of pixel bytes and attribute bytes share:
// each pixel byte gives eight pixels, its set bits the ink of its attribute
// and its clear bits the paper. Pictures come out as colour indices (one
// byte a pixel) or as colours (0xTTRRGGBB), by the same loop.
#pragma once

#include "formats.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace screen::detail {

struct InkPaper {
    std::uint8_t ink;
    std::uint8_t paper;
};

// Colour `colour` (0-7) at full intensity: as the Spectrum palette indexes
// BRIGHT colours, or the plain colour itself.
constexpr std::uint8_t FullIntensity(unsigned colour, Colours colours) noexcept
{
    return static_cast<std::uint8_t>(colours == Colours::Spectrum ? 8 + colour : colour);
}

// An attribute byte's INK and PAPER as BasePalette(colours) indexes them:
// plain colours ignore BRIGHT and FLASH; the Spectrum's add 8 for BRIGHT and
// swap ink and paper of FLASH cells in the flash phase.
constexpr InkPaper AttributeColours(std::uint8_t attribute, const DecodeChoices& choices) noexcept
{
    auto ink = static_cast<std::uint8_t>(attribute & kInkMask);
    auto paper = static_cast<std::uint8_t>((attribute >> kPaperShift) & kInkMask);
    if (choices.colours == Colours::Plain)
        return {ink, paper};
    const auto bright = static_cast<std::uint8_t>((attribute >> 3) & 8);
    ink = static_cast<std::uint8_t>(ink | bright);
    paper = static_cast<std::uint8_t>(paper | bright);
    if (choices.flashPhase && (attribute & 0x80))
        return {paper, ink};
    return {ink, paper};
}

// One output lane repeated across a register: eight one-byte indices in a
// 64-bit word, or four colours in a vector register (SSE2 on x86-64, NEON
// on ARM; GCC and Clang leave a plain loop over eight pixels unvectorised).
using FourPixels = Pixel __attribute__((vector_size(16)));

inline std::uint64_t Repeated(std::uint8_t index) noexcept { return index * std::uint64_t{0x0101010101010101u}; }
inline FourPixels Repeated(Pixel colour) noexcept { return FourPixels{colour, colour, colour, colour}; }

template <typename Lane>
using RepeatedLane = decltype(Repeated(Lane{}));

// For each attribute byte value: its paper, and its ink xor its paper, as
// repeated output lanes (indices, or colours).
template <typename Lane>
struct CellColours {
    std::array<RepeatedLane<Lane>, 256> paper;
    std::array<RepeatedLane<Lane>, 256> difference;
};

// `toInkPaper` gives an attribute byte's ink and paper indices, `toLane`
// an index's output lane.
template <typename Lane, typename ToInkPaper, typename ToLane>
CellColours<Lane> MakeCellColours(ToInkPaper toInkPaper, ToLane toLane) noexcept
{
    CellColours<Lane> cells;
    for (unsigned attribute = 0; attribute < 256; ++attribute) {
        const InkPaper colours = toInkPaper(static_cast<std::uint8_t>(attribute));
        const Lane paper = toLane(colours.paper);
        cells.paper[attribute] = Repeated(paper);
        cells.difference[attribute] = Repeated(static_cast<Lane>(toLane(colours.ink) ^ paper));
    }
    return cells;
}

// Lanes of indices, and of colours from `palette` with the top byte `top`.
inline auto IndexLane() noexcept
{
    return [](std::uint8_t index) { return index; };
}
inline auto ColourLane(std::span<const Pixel> palette, Pixel top) noexcept
{
    return [palette, top](std::uint8_t index) { return palette[index] | top; };
}

// The usual attribute rule, for indices or for colours of the base palette.
inline CellColours<std::uint8_t> IndexCells(const DecodeChoices& choices) noexcept
{
    return MakeCellColours<std::uint8_t>([&](std::uint8_t a) { return AttributeColours(a, choices); }, IndexLane());
}
inline CellColours<Pixel> ColourCells(const DecodeChoices& choices, Pixel top) noexcept
{
    return MakeCellColours<Pixel>([&](std::uint8_t a) { return AttributeColours(a, choices); },
                                  ColourLane(BasePalette(choices.colours), top));
}

// For each byte value, eight lanes: all ones where that pixel's bit is set,
// bit 7 being the leftmost pixel. 64-bit words hold eight one-byte lanes in
// memory order; 32-bit words one lane each.
inline constexpr auto kByteLaneMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned value = 0; value < 256; ++value)
        for (unsigned i = 0; i < 8; ++i)
            if (value & (0x80u >> i)) {
                const unsigned lane = std::endian::native == std::endian::little ? i : 7 - i;
                masks[value] |= std::uint64_t{0xFF} << (8 * lane);
            }
    return masks;
}();
inline constexpr auto kPixelLaneMasks = [] {
    std::array<std::array<std::uint32_t, 8>, 256> masks{};
    for (unsigned value = 0; value < 256; ++value)
        for (unsigned i = 0; i < 8; ++i)
            masks[value][i] = (value & (0x80u >> i)) ? 0xFFFFFFFFu : 0u;
    return masks;
}();

// The eight pixels of pixel byte `bits`: paper, with ink where bits are set.
inline void Emit(std::uint8_t bits, std::uint64_t papers, std::uint64_t differences, std::uint8_t* out) noexcept
{
    const std::uint64_t eight = papers ^ (differences & kByteLaneMasks[bits]);
    std::memcpy(out, &eight, sizeof eight);
}
inline void Emit(std::uint8_t bits, FourPixels papers, FourPixels differences, Pixel* out) noexcept
{
    FourPixels masks[2];
    std::memcpy(masks, kPixelLaneMasks[bits].data(), sizeof masks);
    const FourPixels eight[2] = {papers ^ (differences & masks[0]), papers ^ (differences & masks[1])};
    std::memcpy(out, eight, sizeof eight);
}

// Row y of a 256-pixel-wide picture from the pixel map at `body` (the
// screen's row order) and attributes at body + attributeOffset(y) + byte.
template <typename Lane, typename AttributeOffset>
void DecodeCellRow(const std::uint8_t* body, const CellColours<Lane>& cells, AttributeOffset attributeOffset, int y,
                   Lane* row) noexcept
{
    const std::uint8_t* pixels = body + PixelRowOffset(y);
    const std::uint8_t* attributes = body + attributeOffset(y);
    for (std::size_t b = 0; b < kBytesPerRow; ++b) {
        const std::uint8_t attribute = attributes[b];
        Emit(pixels[b], cells.paper[attribute], cells.difference[attribute], row + 8 * b);
    }
}

// The whole 256 x 192 picture, row by row.
template <typename Lane, typename AttributeOffset>
void DecodeCells(const std::uint8_t* body, const CellColours<Lane>& cells, AttributeOffset attributeOffset,
                 Lane* out) noexcept
{
    for (int y = 0; y < kHeight; ++y)
        DecodeCellRow(body, cells, attributeOffset, y, out + static_cast<std::size_t>(y) * kWidth);
}

// Whether any of `attributes` has FLASH set.
inline bool AnyFlash(std::span<const std::uint8_t> attributes) noexcept
{
    std::uint8_t any = 0;
    for (const std::uint8_t attribute : attributes)
        any |= attribute;
    return (any & 0x80) != 0;
}

// The base palette as a picture's palette.
inline std::vector<Pixel> BasePaletteOf(std::span<const std::uint8_t>, Colours colours)
{
    const std::span<const Pixel> palette = BasePalette(colours);
    return {palette.begin(), palette.end()};
}

// A layout whose attribute of pixel byte b of row y is at
// body + Offset(y) + b, over a pixel map at the start of the body: the
// screen, Timex hi-colour and the multicolour files.
template <std::size_t (*Offset)(int y)>
struct AttributedLayout {
    static void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out)
    {
        DecodeCells(body.data(), IndexCells(choices), Offset, out);
    }
    static void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
    {
        DecodeCells(body.data(), ColourCells(choices, top), Offset, out);
    }
    static bool HasFlash(std::span<const std::uint8_t> body)
    {
        return AnyFlash(body.subspan(std::min(body.size(), kPixelMapSize)));
    }
};

}  // namespace screen::detail
