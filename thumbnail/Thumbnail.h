// A screen file's thumbnail as PNG: plain C++, no Qt.
#pragma once

#include "formats.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace thumbnail {

// The sizes a thumbnail may be asked for, as orvane-convert's --size.
inline constexpr int kMinSize = 4;
inline constexpr int kMaxSize = 4096;

struct Size {
    int width = 0;
    int height = 0;
};

// A picture of naturalWidth x naturalHeight (wider than high, as every
// format) made `size` wide, keeping its shape.
Size Fitted(int naturalWidth, int naturalHeight, int size);

// The picture of a screen file (its first screen::kReadSize bytes, named
// with `ending`) fitted to `size` as PNG, FLASH cells unswapped: enlarged
// with sharp pixels, shrunk by area (ShrinkByArea). A size a whole number
// of times the picture's is a palette PNG, as orvane-convert writes it.
// Throws std::invalid_argument for a size outside kMinSize to kMaxSize,
// std::bad_alloc.
std::vector<std::uint8_t> Png(std::span<const std::byte> file, std::string_view ending, const screen::Choices& choices,
                              int size);

}  // namespace thumbnail
