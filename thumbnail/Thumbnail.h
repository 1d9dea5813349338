// A screen file's thumbnail, as PNG or as pixels: plain C++, no Qt, the
// same for the freedesktop thumbnailer and the Windows thumbnail handler.
#pragma once

#include "pipeline.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace thumbnail {

// The sizes a thumbnail may be asked for, as orvane-convert's --size.
inline constexpr int kMinSize = screen::kMinFitSize;
inline constexpr int kMaxSize = screen::kMaxFitSize;

// The picture of a file (its first screen::ReadSize(ending) bytes) made
// `size` wide as the pipeline fits it (enlarged with sharp pixels, shrunk
// by area), FLASH cells unswapped. Throws std::invalid_argument for a size
// outside kMinSize to kMaxSize, screen::NoScreen for a file that begins like
// another kind (screen::BeginsLikeOtherFormat) or a game file without a
// screen, std::bad_alloc.
screen::Picture Fitted(std::span<const std::byte> file, std::string_view ending, const screen::Choices& choices,
                       int size);

// Fitted's picture as PNG: the PNG orvane-convert --size writes. Throws as
// Fitted.
std::vector<std::uint8_t> Png(std::span<const std::byte> file, std::string_view ending, const screen::Choices& choices,
                              int size);

// A picture from Fitted as width() x height() pixels, 0x00RRGGBB, rows
// one after another from the top. Throws std::bad_alloc.
std::vector<screen::Pixel> Pixels(const screen::Picture& picture);

}  // namespace thumbnail
