// AVX2 and SSE2 paths: a pixel byte's eight pixels as lane masks taken from
// a 256-entry table, and each pixel = paper ^ ((ink ^ paper) & mask). A
// cell's ink and paper stay in registers while its eight lines are written.
#include "decode_paths.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>

namespace screen::detail {

namespace {

// For each byte value, eight 32-bit lanes: all ones where the bit of that
// pixel is set (bit 7 is the leftmost pixel).
struct alignas(32) PixelMasks {
    std::array<std::array<std::uint32_t, 8>, 256> lanes;
};

constexpr PixelMasks MakePixelMasks()
{
    PixelMasks masks{};
    for (unsigned value = 0; value < 256; ++value)
        for (unsigned i = 0; i < 8; ++i)
            masks.lanes[value][i] = (value & (0x80u >> i)) ? 0xFFFFFFFFu : 0u;
    return masks;
}

constexpr PixelMasks kPixelMasks = MakePixelMasks();

// For each byte value, eight 32-bit lanes: 1 where that pixel's bit is set,
// 0 where clear: which of a cell's two colours each pixel takes.
constexpr PixelMasks MakeColourIndexes()
{
    PixelMasks indexes{};
    for (unsigned value = 0; value < 256; ++value)
        for (unsigned i = 0; i < 8; ++i)
            indexes.lanes[value][i] = (value >> (7 - i)) & 1u;
    return indexes;
}

constexpr PixelMasks kColourIndexes = MakeColourIndexes();

}  // namespace

__attribute__((target("avx2"))) void DecodeAvx2(const std::uint8_t* file, Pixel* out, Pixel top) noexcept
{
    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow) {
        const int firstY = cellRow * 8;
        const std::uint8_t* attributes = file + AttributeRowOffset(firstY);
        const std::uint8_t* firstLine = file + PixelRowOffset(firstY);
        Pixel* firstOut = out + static_cast<std::size_t>(firstY) * kWidth;
        for (std::size_t b = 0; b < kBytesPerRow; b += 2) {
            // Lane 0 paper, lane 1 ink: a permute picks each pixel's colour.
            const __m256i colours0 = _mm256_setr_epi32(
                static_cast<int>(kPalette[(attributes[b] >> kPaperShift) & kInkMask] | top),
                static_cast<int>(kPalette[attributes[b] & kInkMask] | top), 0, 0, 0, 0, 0, 0);
            const __m256i colours1 = _mm256_setr_epi32(
                static_cast<int>(kPalette[(attributes[b + 1] >> kPaperShift) & kInkMask] | top),
                static_cast<int>(kPalette[attributes[b + 1] & kInkMask] | top), 0, 0, 0, 0, 0, 0);
            // The cell's eight pixel lines are 256 bytes apart in the file.
            for (int line = 0; line < 8; ++line) {
                const std::uint8_t* pixels = firstLine + line * 256 + b;
                const __m256i index0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kColourIndexes.lanes[pixels[0]].data()));
                const __m256i index1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kColourIndexes.lanes[pixels[1]].data()));
                auto* to = reinterpret_cast<__m256i*>(firstOut + line * kWidth + 8 * b);
                _mm256_storeu_si256(to, _mm256_permutevar8x32_epi32(colours0, index0));
                _mm256_storeu_si256(to + 1, _mm256_permutevar8x32_epi32(colours1, index1));
            }
        }
    }
}

// SSE2 is part of every x86-64 processor.
void DecodeSse2(const std::uint8_t* file, Pixel* out, Pixel top) noexcept
{
    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow) {
        const int firstY = cellRow * 8;
        const std::uint8_t* attributes = file + AttributeRowOffset(firstY);
        const std::uint8_t* firstLine = file + PixelRowOffset(firstY);
        Pixel* firstOut = out + static_cast<std::size_t>(firstY) * kWidth;
        for (std::size_t b = 0; b < kBytesPerRow; ++b) {
            const __m128i paper = _mm_set1_epi32(static_cast<int>(kPalette[(attributes[b] >> kPaperShift) & kInkMask] | top));
            const __m128i ink = _mm_set1_epi32(static_cast<int>(kPalette[attributes[b] & kInkMask] | top));
            const __m128i difference = _mm_xor_si128(ink, paper);
            for (int line = 0; line < 8; ++line) {
                const auto* mask = reinterpret_cast<const __m128i*>(kPixelMasks.lanes[firstLine[line * 256 + b]].data());
                auto* to = reinterpret_cast<__m128i*>(firstOut + line * kWidth + 8 * b);
                _mm_storeu_si128(to, _mm_xor_si128(paper, _mm_and_si128(difference, _mm_load_si128(mask))));
                _mm_storeu_si128(to + 1, _mm_xor_si128(paper, _mm_and_si128(difference, _mm_load_si128(mask + 1))));
            }
        }
    }
}

}  // namespace screen::detail

#endif
