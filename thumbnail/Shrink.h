// Making a picture smaller by area: plain C++, no Qt.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace thumbnail {

// 0x00RRGGBB; the top byte is ignored and comes out 0.
using Colour = std::uint32_t;

// `pixels` (width x height, rows one after another, up to 65536 wide) made
// toWidth x toHeight, no larger: each new pixel is the mean of the area of the picture it
// covers, every old pixel weighted by how much of it lies there, rounded to
// the nearest. A halving is the mean of each 2 x 2 square. Throws
// std::invalid_argument for sizes out of that range or pixels missing.
std::vector<Colour> ShrinkByArea(std::span<const Colour> pixels, int width, int height, int toWidth, int toHeight);

}  // namespace thumbnail
