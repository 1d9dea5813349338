// Multicolour pictures: the screen's pixel map, then one attribute row for
// every pixel row (.mlt, 12288 bytes: 8 x 1 cells) or for every two
// (.ifl, 9216 bytes: 8 x 2 cells), row after row.
#include "cells.h"

namespace screen::detail {

namespace {

std::size_t EveryRow(int y) { return kPixelMapSize + static_cast<std::size_t>(y) * kBytesPerRow; }
std::size_t EveryTwoRows(int y) { return kPixelMapSize + static_cast<std::size_t>(y / 2) * kBytesPerRow; }

using Mlt = AttributedLayout<EveryRow>;
using Ifl = AttributedLayout<EveryTwoRows>;

}  // namespace

extern const Layout kMultiColour8x1;
extern const Layout kMultiColour8x2;
constexpr Layout kMultiColour8x1{"multicolour-8x1", kPixelMapSize + kHeight * kBytesPerRow, kWidth, kHeight,
                                 BasePaletteOf, Mlt::DecodeIndices, Mlt::DecodeColours, Mlt::HasFlash,
                                 Mlt::EdgePaper};
constexpr Layout kMultiColour8x2{"multicolour-8x2", kPixelMapSize + kHeight / 2 * kBytesPerRow, kWidth, kHeight,
                                 BasePaletteOf, Ifl::DecodeIndices, Ifl::DecodeColours, Ifl::HasFlash,
                                 Ifl::EdgePaper};

}  // namespace screen::detail
