// Size arithmetic that refuses to wrap: every size the encoder computes
// goes through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace png::detail {

[[noreturn]] inline void TooLarge() { throw std::length_error("picture too large for PNG"); }

inline std::size_t Multiply(std::size_t a, std::size_t b)
{
    std::size_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        TooLarge();
    return product;
}

inline std::size_t Add(std::size_t a, std::size_t b)
{
    std::size_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        TooLarge();
    return sum;
}

// PNG's largest width or height, and its largest chunk: 2^31 - 1.
inline constexpr std::uint32_t kPngLimit = std::numeric_limits<std::int32_t>::max();

// A picture side in pixels after enlarging `scale` times.
inline std::uint32_t Side(int pixels, int scale)
{
    if (pixels < 1 || scale < 1)
        throw std::invalid_argument("empty picture or scale below 1");
    const std::size_t side = Multiply(static_cast<std::size_t>(pixels), static_cast<std::size_t>(scale));
    if (side > kPngLimit)
        TooLarge();
    return static_cast<std::uint32_t>(side);
}

// Bytes of a row of `width` pixels of `bits` bits each, filter byte included.
inline std::size_t RowBytes(std::uint32_t width, unsigned bits)
{
    return Add(1, Multiply(width, bits) / 8 + (Multiply(width, bits) % 8 != 0));
}

}  // namespace png::detail
