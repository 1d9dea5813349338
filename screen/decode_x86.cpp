// AVX2 and SSE2 paths. A cell's ink and paper stay in registers while its
// eight lines are written. AVX2 picks each pixel's colour by its bit moved
// into the sign bit; SSE2 takes a pixel byte's eight lane masks from a
// 256-entry table, and each pixel = paper ^ ((ink ^ paper) & mask).
#include "decode_paths.h"
#include "pixel_masks.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>

namespace screen::detail {

namespace {

// Colour `index` in every lane.
__attribute__((target("avx2"))) __m256 Colours8(unsigned index, Pixel top) noexcept
{
    return _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(kPalette[index] | top)));
}

__m128i Colours4(unsigned index, Pixel top) noexcept { return _mm_set1_epi32(static_cast<int>(kPalette[index] | top)); }

}  // namespace

__attribute__((target("avx2"))) void DecodeAvx2(const std::uint8_t* file, Pixel* out, Pixel top) noexcept
{
    // Shifting a byte broadcast to every lane left by the lane's number
    // puts that lane's pixel bit in its sign bit, which picks ink or paper.
    const __m256i pixelToSignBit = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow) {
        const int firstY = cellRow * 8;
        const std::uint8_t* attributes = file + AttributeRowOffset(firstY);
        const std::uint8_t* firstLine = file + PixelRowOffset(firstY);
        Pixel* firstOut = out + static_cast<std::size_t>(firstY) * kWidth;
        // Two cells at a time: each line then fills one 64-byte cache line,
        // which measured faster than one cell or four.
        for (std::size_t b = 0; b < kBytesPerRow; b += 2) {
            const __m256 paper0 = Colours8((attributes[b] >> kPaperShift) & kInkMask, top);
            const __m256 ink0 = Colours8(attributes[b] & kInkMask, top);
            const __m256 paper1 = Colours8((attributes[b + 1] >> kPaperShift) & kInkMask, top);
            const __m256 ink1 = Colours8(attributes[b + 1] & kInkMask, top);
            // The cell's eight pixel lines are 256 bytes apart in the file.
            for (int line = 0; line < 8; ++line) {
                const std::uint8_t* pixels = firstLine + line * 256 + b;
                const __m256i bits0 = _mm256_sllv_epi32(_mm256_set1_epi8(static_cast<char>(pixels[0])), pixelToSignBit);
                const __m256i bits1 = _mm256_sllv_epi32(_mm256_set1_epi8(static_cast<char>(pixels[1])), pixelToSignBit);
                auto* to = reinterpret_cast<float*>(firstOut + line * kWidth + 8 * b);
                _mm256_storeu_ps(to, _mm256_blendv_ps(paper0, ink0, _mm256_castsi256_ps(bits0)));
                _mm256_storeu_ps(to + 8, _mm256_blendv_ps(paper1, ink1, _mm256_castsi256_ps(bits1)));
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
        // Two cells at a time, so that each line fills one 64-byte cache line.
        for (std::size_t b = 0; b < kBytesPerRow; b += 2) {
            const __m128i paper0 = Colours4((attributes[b] >> kPaperShift) & kInkMask, top);
            const __m128i difference0 = _mm_xor_si128(paper0, Colours4(attributes[b] & kInkMask, top));
            const __m128i paper1 = Colours4((attributes[b + 1] >> kPaperShift) & kInkMask, top);
            const __m128i difference1 = _mm_xor_si128(paper1, Colours4(attributes[b + 1] & kInkMask, top));
            for (int line = 0; line < 8; ++line) {
                const std::uint8_t* pixels = firstLine + line * 256 + b;
                const auto* mask0 = reinterpret_cast<const __m128i*>(kPixelMasks.lanes[pixels[0]].data());
                const auto* mask1 = reinterpret_cast<const __m128i*>(kPixelMasks.lanes[pixels[1]].data());
                auto* to = reinterpret_cast<__m128i*>(firstOut + line * kWidth + 8 * b);
                _mm_storeu_si128(to, _mm_xor_si128(paper0, _mm_and_si128(difference0, _mm_load_si128(mask0))));
                _mm_storeu_si128(to + 1, _mm_xor_si128(paper0, _mm_and_si128(difference0, _mm_load_si128(mask0 + 1))));
                _mm_storeu_si128(to + 2, _mm_xor_si128(paper1, _mm_and_si128(difference1, _mm_load_si128(mask1))));
                _mm_storeu_si128(to + 3, _mm_xor_si128(paper1, _mm_and_si128(difference1, _mm_load_si128(mask1 + 1))));
            }
        }
    }
}

}  // namespace screen::detail

#endif
