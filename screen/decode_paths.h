// The decoder's inner loops, one per instruction set. Each takes a complete
// 6912-byte file and writes the whole bitmap; all must give equal pixels.
#pragma once

#include "screen.h"

#include <array>
#include <cstdint>
#include <span>

namespace screen::detail {

using DecodeFunction = void (*)(const std::uint8_t* file, Pixel* out, Pixel top) noexcept;

struct DecodePath {
    const char* name;
    DecodeFunction decode;
    bool (*supported)() noexcept;
};

void DecodePortable(const std::uint8_t* file, Pixel* out, Pixel top) noexcept;

// The whole screen a file of any length stands for: the file itself when it
// is long enough, else `padded`, filled with the file's bytes and, after
// them, clear pixels and kMissingAttribute.
const std::uint8_t* CompleteScreen(std::span<const std::uint8_t> file,
                                   std::array<std::uint8_t, kFileSize>& padded) noexcept;

// Every path built into this binary, the portable one first, then from
// the slowest to the fastest.
std::span<const DecodePath> DecodePaths() noexcept;

// The fastest path this processor runs.
DecodeFunction FastestDecodePath() noexcept;

}  // namespace screen::detail
