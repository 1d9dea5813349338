// The NEON path, for 64-bit ARM, where NEON is always there. A cell's ink
// and paper stay in registers while its eight lines are written; each lane
// tests its own bit of the pixel byte (bit 7 is the leftmost pixel) and
// takes ink where it is set, paper where it is clear.
#include "decode_paths.h"

#if defined(__aarch64__)

#include <arm_neon.h>

namespace screen::detail {

void DecodeNeon(const std::uint8_t* file, Pixel* out, Pixel top) noexcept
{
    static constexpr std::uint32_t kLeftBits[4] = {0x80, 0x40, 0x20, 0x10};
    static constexpr std::uint32_t kRightBits[4] = {0x08, 0x04, 0x02, 0x01};
    const uint32x4_t leftBits = vld1q_u32(kLeftBits);
    const uint32x4_t rightBits = vld1q_u32(kRightBits);
    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow) {
        const int firstY = cellRow * 8;
        const std::uint8_t* attributes = file + AttributeRowOffset(firstY);
        const std::uint8_t* firstLine = file + PixelRowOffset(firstY);
        Pixel* firstOut = out + static_cast<std::size_t>(firstY) * kWidth;
        for (std::size_t b = 0; b < kBytesPerRow; ++b) {
            const uint32x4_t ink = vdupq_n_u32(kPalette[attributes[b] & kInkMask] | top);
            const uint32x4_t paper = vdupq_n_u32(kPalette[(attributes[b] >> kPaperShift) & kInkMask] | top);
            // The cell's eight pixel lines are 256 bytes apart in the file.
            for (int line = 0; line < 8; ++line) {
                const uint32x4_t pixels = vdupq_n_u32(firstLine[line * 256 + b]);
                Pixel* to = firstOut + line * kWidth + 8 * b;
                vst1q_u32(to, vbslq_u32(vtstq_u32(pixels, leftBits), ink, paper));
                vst1q_u32(to + 4, vbslq_u32(vtstq_u32(pixels, rightBits), ink, paper));
            }
        }
    }
}

}  // namespace screen::detail

#endif
