// Pixels as the 32-bit bitmap a thumbnail handler gives Explorer.
#pragma once

#include "formats.h"

#include <windows.h>

#include <span>

namespace shellthumb {

// A DIB section of `width` x `height` pixels, rows from the top, each pixel
// 0x00RRGGBB from `pixels` made opaque (alpha 0xFF); null when Windows
// cannot make it. The caller owns it.
HBITMAP TopDownBitmap(std::span<const screen::Pixel> pixels, int width, int height);

}  // namespace shellthumb
