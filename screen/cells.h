// The inner loop that layouts of pixel bytes and attribute bytes share:
// each pixel byte gives eight pixels, its set bits the ink of its attribute
// and its clear bits the paper. Pictures come out as colour indices (one
// byte a pixel) or as colours (0xTTRRGGBB), by the same loop.
#pragma once

#include "formats.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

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

// For each attribute byte value: its paper, and its ink xor its paper, as
// output lanes (an index, or a colour).
template <typename Lane>
struct CellColours {
    std::array<Lane, 256> paper;
    std::array<Lane, 256> difference;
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
        cells.paper[attribute] = paper;
        cells.difference[attribute] = static_cast<Lane>(toLane(colours.ink) ^ paper);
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

// Colours go through vector registers of four lanes (SSE2 on x86-64, NEON
// on ARM), or of eight where the processor has AVX2: 16-byte stores alone
// take longer than the screen's own fast paths. GCC and Clang leave a plain
// loop over eight pixels unvectorised here. A scalar operand of a vector
// operation is repeated across its lanes.
using FourPixels = Pixel __attribute__((vector_size(16)));
#if defined(__x86_64__)
using EightPixels = Pixel __attribute__((vector_size(32)));
#define ORVANE_WIDE_CELLS __attribute__((target("avx2")))
#endif

// The eight indices of pixel byte `bits`: paper, with ink where bits are set.
inline void Emit(std::uint8_t bits, std::uint8_t paper, std::uint8_t difference, std::uint8_t* out) noexcept
{
    constexpr std::uint64_t kEveryLane = 0x0101010101010101u;
    const std::uint64_t eight = (paper * kEveryLane) ^ ((difference * kEveryLane) & kByteLaneMasks[bits]);
    std::memcpy(out, &eight, sizeof eight);
}

// The same in colours, Vector lanes at a time. Always inlined, so that it
// takes its caller's instruction set.
template <typename Vector>
[[gnu::always_inline]] inline void Emit(std::uint8_t bits, Pixel paper, Pixel difference, Pixel* out) noexcept
{
    const std::uint32_t* masks = kPixelLaneMasks[bits].data();
    for (std::size_t k = 0; k < 8; k += sizeof(Vector) / sizeof(Pixel)) {
        Vector mask;
        std::memcpy(&mask, masks + k, sizeof mask);
        const Vector pixels = paper ^ (difference & mask);
        std::memcpy(out + k, &pixels, sizeof pixels);
    }
}

// Row y of a 256-pixel-wide picture from the pixel map at `body` (the
// screen's row order) and attributes at body + attributeOffset(y) + byte.
template <typename Vector, typename Lane, typename AttributeOffset>
[[gnu::always_inline]] inline void DecodeCellRow(const std::uint8_t* body, const CellColours<Lane>& cells,
                                                 AttributeOffset attributeOffset, int y, Lane* row) noexcept
{
    const std::uint8_t* pixels = body + PixelRowOffset(y);
    const std::uint8_t* attributes = body + attributeOffset(y);
    for (std::size_t b = 0; b < kBytesPerRow; ++b) {
        const std::uint8_t attribute = attributes[b];
        if constexpr (std::is_same_v<Lane, Pixel>)
            Emit<Vector>(pixels[b], cells.paper[attribute], cells.difference[attribute], row + 8 * b);
        else
            Emit(pixels[b], cells.paper[attribute], cells.difference[attribute], row + 8 * b);
    }
}

template <typename Vector, typename Lane, typename AttributeOffset>
[[gnu::always_inline]] inline void DecodeCellRows(const std::uint8_t* body, const CellColours<Lane>& cells,
                                                  AttributeOffset attributeOffset, Lane* out) noexcept
{
    for (int y = 0; y < kHeight; ++y)
        DecodeCellRow<Vector>(body, cells, attributeOffset, y, out + static_cast<std::size_t>(y) * kWidth);
}

#if defined(__x86_64__)
template <typename AttributeOffset>
ORVANE_WIDE_CELLS void DecodeCellRowsWide(const std::uint8_t* body, const CellColours<Pixel>& cells,
                                          AttributeOffset attributeOffset, Pixel* out) noexcept
{
    DecodeCellRows<EightPixels>(body, cells, attributeOffset, out);
}
#endif

// Whether colours take the widest vectors this processor has; tests turn
// it off to check the four-lane loops too.
inline std::atomic<bool> narrowCellsOnly{false};

inline bool WideCells() noexcept
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && !narrowCellsOnly.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// A 256 x 192 picture, in indices or colours.
template <typename Lane, typename AttributeOffset>
void DecodeCells(const std::uint8_t* body, const CellColours<Lane>& cells, AttributeOffset attributeOffset,
                 Lane* out) noexcept
{
#if defined(__x86_64__)
    if constexpr (std::is_same_v<Lane, Pixel>)
        if (WideCells()) {
            DecodeCellRowsWide(body, cells, attributeOffset, out);
            return;
        }
#endif
    DecodeCellRows<FourPixels>(body, cells, attributeOffset, out);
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
    // The PAPER most common along the picture's edge, each attribute
    // counted by the length of edge it colours (the lowest colour of a tie).
    static int EdgePaper(std::span<const std::uint8_t> body)
    {
        std::array<int, 8> length{};
        const auto count = [&](int y, int b, int pixels) {
            const std::size_t at = Offset(y) + static_cast<std::size_t>(b);
            if (at < body.size())
                length[(body[at] >> kPaperShift) & kInkMask] += pixels;
        };
        for (int b = 0; b < static_cast<int>(kBytesPerRow); ++b) {
            count(0, b, 8);
            count(kHeight - 1, b, 8);
        }
        for (int y = 0; y < kHeight; ++y) {
            count(y, 0, 1);
            count(y, static_cast<int>(kBytesPerRow) - 1, 1);
        }
        return static_cast<int>(std::max_element(length.begin(), length.end()) - length.begin());
    }
};

}  // namespace screen::detail
