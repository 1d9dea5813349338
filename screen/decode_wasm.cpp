// The WebAssembly SIMD path, for the web page (built with -msimd128): as
// the SSE2 path, a pixel byte's eight lane masks come from a 256-entry
// table and pick each pixel's ink or paper; a cell's colours stay in
// registers while its eight lines are written.
#include "decode_paths.h"
#include "pixel_masks.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include <array>

namespace screen::detail {

namespace {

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
