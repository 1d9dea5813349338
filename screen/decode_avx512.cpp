// AVX-512 path: sixteen pixels (two bytes of a pixel row) per step. A cell's
// ink and paper stay in registers while the step walks down its eight pixel
// lines, so the only memory traffic is the file and the output.
#include "decode_paths.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

namespace screen::detail {

namespace {

// The zero-masking forms of the shifts and the permute: GCC 12's plain forms
// start from an undefined register and warn about it.
constexpr __mmask16 kAllLanes = 0xFFFF;

}  // namespace

__attribute__((target("avx512f"))) void DecodeAvx512(const std::uint8_t* file, Pixel* out,
                                                      Pixel top) noexcept
{
    // Lane i tests the bit of pixel i within the little-endian 16-bit word of
    // two pixel bytes: the first byte's bit 7 is the leftmost pixel.
    const __m512i bitOfLane = _mm512_setr_epi32(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                                                0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400,
                                                0x0200, 0x0100);
    // Lanes 8-15 take their attribute from the second byte of the pair.
    const __m512i attributeShift = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    const __m512i fieldMask = _mm512_set1_epi32(kInkMask);
    const __m512i palette = _mm512_or_si512(_mm512_maskz_loadu_epi32(0x00FF, kPalette.data()),
                                            _mm512_set1_epi32(static_cast<int>(top)));

    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow) {
        const int firstY = cellRow * 8;
        const std::uint8_t* attributes = file + AttributeRowOffset(firstY);
        const std::uint8_t* firstLine = file + PixelRowOffset(firstY);
        Pixel* firstOut = out + static_cast<std::size_t>(firstY) * kWidth;

        for (int pair = 0; pair < kWidth / 16; ++pair) {
            std::uint16_t twoAttributes;
            std::memcpy(&twoAttributes, attributes + 2 * pair, sizeof twoAttributes);
            const __m512i attribute = _mm512_maskz_srlv_epi32(kAllLanes, _mm512_set1_epi32(twoAttributes), attributeShift);
            const __m512i ink = _mm512_maskz_permutexvar_epi32(kAllLanes, _mm512_and_si512(attribute, fieldMask), palette);
            const __m512i paper = _mm512_maskz_permutexvar_epi32(
                kAllLanes, _mm512_and_si512(_mm512_maskz_srli_epi32(kAllLanes, attribute, kPaperShift), fieldMask),
                palette);

            // The cell's eight pixel lines are 256 bytes apart in the file.
            for (int line = 0; line < 8; ++line) {
                std::uint16_t twoBytes;
                std::memcpy(&twoBytes, firstLine + line * 256 + 2 * pair, sizeof twoBytes);
                const __mmask16 set = _mm512_test_epi32_mask(_mm512_set1_epi32(twoBytes), bitOfLane);
                _mm512_storeu_si512(firstOut + line * kWidth + 16 * pair,
                                    _mm512_mask_blend_epi32(set, paper, ink));
            }
        }
    }
}

}  // namespace screen::detail

#endif
