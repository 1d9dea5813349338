// The table the SSE2 and WebAssembly SIMD paths pick pixels with.
#pragma once

#include <array>
#include <cstdint>

namespace screen::detail {

// For each byte value, eight 32-bit lanes: all ones where the bit of that
// pixel is set (bit 7 is the leftmost pixel). Aligned for 16- and 32-byte
// loads.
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

inline constexpr PixelMasks kPixelMasks = MakePixelMasks();

}  // namespace screen::detail
