// The WebAssembly SIMD path, for the web page (built with -msimd128): as
// the SSE2 path, a pixel byte's eight lane masks come from a 256-entry
// table and pick each pixel's ink or paper; a cell's colours stay in
// registers while its eight lines are written.
#include "decode_paths.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <array>

namespace screen::detail {

namespace {

// For each byte value, eight 32-bit lanes: all ones where the bit of that
// pixel is set (bit 7 is the leftmost pixel).
struct alignas(16) PixelMasks {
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

v128_t Colours4(unsigned index, Pixel top) noexcept { return wasm_i32x4_splat(static_cast<int>(kPalette[index] | top)); }

}  // namespace

void DecodeWasmSimd(const std::uint8_t* file, Pixel* out, Pixel top) noexcept
{
    for (int cellRow = 0; cellRow < kHeight / 8; ++cellRow) {
        const int firstY = cellRow * 8;
        const std::uint8_t* attributes = file + AttributeRowOffset(firstY);
        const std::uint8_t* firstLine = file + PixelRowOffset(firstY);
        Pixel* firstOut = out + static_cast<std::size_t>(firstY) * kWidth;
        for (std::size_t b = 0; b < kBytesPerRow; ++b) {
            const v128_t paper = Colours4((attributes[b] >> kPaperShift) & kInkMask, top);
            const v128_t ink = Colours4(attributes[b] & kInkMask, top);
            // The cell's eight pixel lines are 256 bytes apart in the file.
            for (int line = 0; line < 8; ++line) {
                const auto* mask = reinterpret_cast<const v128_t*>(kPixelMasks.lanes[firstLine[line * 256 + b]].data());
                auto* to = reinterpret_cast<v128_t*>(firstOut + line * kWidth + 8 * b);
                wasm_v128_store(to, wasm_v128_bitselect(ink, paper, wasm_v128_load(mask)));
                wasm_v128_store(to + 1, wasm_v128_bitselect(ink, paper, wasm_v128_load(mask + 1)));
            }
        }
    }
}

}  // namespace screen::detail

#endif
