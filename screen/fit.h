// Fitting a picture to the size a program asks for: enlarged with sharp
// pixels, or made smaller by area. Plain C++, no Qt; the one resizer of
// every program.
#pragma once

#include "formats.h"

#include <cstdint>
#include <span>
#include <vector>

namespace screen {

// The sizes a picture may be fitted to (--size, thumbnails).
inline constexpr int kMinFitSize = 4;
inline constexpr int kMaxFitSize = 4096;

// How large a program wants a picture: `scale` times its natural size, or,
// with `size` above 0, `size` wide and as high as keeps its shape.
struct Fit {
    int scale = 1;
    int size = 0;
};

struct PictureSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// A picture of `natural` size (wider than high, as every layout) fitted.
PictureSize Fitted(PictureSize natural, const Fit& fit) noexcept;

// The whole number `fitted` is of `natural` in both directions, or 0.
int WholeScale(PictureSize natural, PictureSize fitted) noexcept;

// `picture` made `size` by repeating its pixels, each new pixel the old one
// under its top left corner.
IndexedPicture Enlarged(const IndexedPicture& picture, PictureSize size);

// `pixels` (0x00RRGGBB, width x height, rows one after another, up to
// 65536 wide) made toWidth x toHeight, no larger: each new pixel is the
// mean of the area of the picture it covers, every old pixel weighted by
// how much of it lies there, rounded to the nearest. A halving is the mean
// of each 2 x 2 square. The top byte is ignored and comes out 0. Throws
// std::invalid_argument for sizes out of that range or pixels missing.
std::vector<Pixel> ShrinkByArea(std::span<const Pixel> pixels, int width, int height, int toWidth, int toHeight);

}  // namespace screen
