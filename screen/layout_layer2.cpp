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
#include <cstring>

// Not on 64-bit Windows, where GCC assumes a stack aligned for the wide
// vectors that it does not align (GCC bug 54412).
#if defined(__x86_64__) && !defined(_WIN32)
#define ORVANE_LAYER2_BYTE_PERMUTES 1
#include <immintrin.h>
#endif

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

// Each index's colour, eight indices a load.
void LookUpEach(const std::uint8_t* indices, const Pixel* palette, Pixel top, Pixel* out) noexcept
{
    std::array<Pixel, kPaletteEntries> colours;
    for (std::size_t i = 0; i < kPaletteEntries; ++i)
        colours[i] = palette[i] | top;
    for (std::size_t i = 0; i < kPixelCount2; i += 8) {
        std::uint8_t eight[8];
        std::memcpy(eight, indices + i, sizeof eight);
        for (std::size_t k = 0; k < 8; ++k)
            out[i + k] = colours[eight[k]];
    }
}

#if defined(ORVANE_LAYER2_BYTE_PERMUTES)
#define ORVANE_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Four 128-bit lanes picked from a and b (GCC's unmasked form reads an
// undefined value, which its warnings take for an uninitialised one).
#define Lanes(a, b, order) _mm512_maskz_shuffle_i64x2(0xFF, a, b, order)

// 64 indices at a time, without a gather (slow on many processors): the
// palette as three planes of bytes (blue, green, red), each looked up with
// two 128-entry byte permutes picked by the index's top bit, then the
// bytes interleaved into pixels and the 128-bit lanes put in order.
ORVANE_BYTE_PERMUTES void LookUpBytePermutes(const std::uint8_t* indices, const Pixel* palette, Pixel top,
                                             Pixel* out) noexcept
{
    alignas(64) std::uint8_t planes[3][kPaletteEntries];
    for (std::size_t i = 0; i < kPaletteEntries; ++i)
        for (std::size_t channel = 0; channel < 3; ++channel)
            planes[channel][i] = static_cast<std::uint8_t>(palette[i] >> (8 * channel));
    __m512i tables[3][4];
    for (std::size_t channel = 0; channel < 3; ++channel)
        for (std::size_t quarter = 0; quarter < 4; ++quarter)
            tables[channel][quarter] = _mm512_load_si512(planes[channel] + 64 * quarter);
    const __m512i topBytes = _mm512_set1_epi8(static_cast<char>(top >> 24));
    for (std::size_t i = 0; i < kPixelCount2; i += 64) {
        const __m512i index = _mm512_loadu_si512(indices + i);
        const __mmask64 upperHalf = _mm512_movepi8_mask(index);
        __m512i channels[3];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const __m512i lower = _mm512_permutex2var_epi8(tables[channel][0], index, tables[channel][1]);
            const __m512i upper = _mm512_permutex2var_epi8(tables[channel][2], index, tables[channel][3]);
            channels[channel] = _mm512_mask_blend_epi8(upperHalf, lower, upper);
        }
        const __m512i blueGreenLow = _mm512_unpacklo_epi8(channels[0], channels[1]);
        const __m512i blueGreenHigh = _mm512_unpackhi_epi8(channels[0], channels[1]);
        const __m512i redTopLow = _mm512_unpacklo_epi8(channels[2], topBytes);
        const __m512i redTopHigh = _mm512_unpackhi_epi8(channels[2], topBytes);
        // Lane L of p0..p3 holds pixels 16 L + 0..3, 4..7, 8..11, 12..15.
        const __m512i p0 = _mm512_unpacklo_epi16(blueGreenLow, redTopLow);
        const __m512i p1 = _mm512_unpackhi_epi16(blueGreenLow, redTopLow);
        const __m512i p2 = _mm512_unpacklo_epi16(blueGreenHigh, redTopHigh);
        const __m512i p3 = _mm512_unpackhi_epi16(blueGreenHigh, redTopHigh);
        const __m512i even01 = Lanes(p0, p1, _MM_SHUFFLE(2, 0, 2, 0));
        const __m512i even23 = Lanes(p2, p3, _MM_SHUFFLE(2, 0, 2, 0));
        const __m512i odd01 = Lanes(p0, p1, _MM_SHUFFLE(3, 1, 3, 1));
        const __m512i odd23 = Lanes(p2, p3, _MM_SHUFFLE(3, 1, 3, 1));
        _mm512_storeu_si512(out + i, Lanes(even01, even23, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm512_storeu_si512(out + i + 16, Lanes(odd01, odd23, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm512_storeu_si512(out + i + 32, Lanes(even01, even23, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm512_storeu_si512(out + i + 48, Lanes(odd01, odd23, _MM_SHUFFLE(3, 1, 3, 1)));
    }
}

bool BytePermutes() noexcept
{
    static const bool supported = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return supported && !narrowCellsOnly.load(std::memory_order_relaxed);
}
#endif

// The colours of kPixelCount2 indices: palette[index] | top.
void LookUp(const std::uint8_t* indices, const Pixel* palette, Pixel top, Pixel* out) noexcept
{
#if defined(ORVANE_LAYER2_BYTE_PERMUTES)
    if (BytePermutes()) {
        LookUpBytePermutes(indices, palette, top, out);
        return;
    }
#endif
    LookUpEach(indices, palette, top, out);
}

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
        const std::vector<Pixel> palette = Palette(body, choices.colours);
        LookUp(body.data() + kPixels, palette.data(), top, out);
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
