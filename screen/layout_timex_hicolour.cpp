// Timex hi-colour: the screen's pixel map, then a second map of the same
// layout holding one attribute for each pixel byte (8 x 1 cells): the
// attribute of pixel byte n is byte 6144 + n. 12288 bytes.
#include "cells.h"

namespace screen::detail {

namespace {

std::size_t BesidePixels(int y) { return kPixelMapSize + PixelRowOffset(y); }

using Cells = AttributedLayout<BesidePixels>;

}  // namespace

extern const Layout kTimexHiColour;
constexpr Layout kTimexHiColour{"timex-hicolour", 2 * kPixelMapSize, kWidth, kHeight,
                                BasePaletteOf, Cells::DecodeIndices, Cells::DecodeColours, Cells::HasFlash, Cells::EdgePaper};

}  // namespace screen::detail
