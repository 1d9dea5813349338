// The screen: a 6144-byte pixel map, then 768 attributes, one per 8 x 8
// cell. Any length: a short file is padded, bytes past 6911 are not read.
#include "cells.h"
#include "decode_paths.h"

#include <algorithm>

namespace screen::detail {

namespace {

using File = std::array<std::uint8_t, kFileSize>;

std::size_t CellAttributes(int y) { return AttributeRowOffset(y); }

using Cells = AttributedLayout<CellAttributes>;

void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out)
{
    File padded;
    Cells::DecodeIndices({CompleteScreen(body, padded), kFileSize}, choices, out);
}

// The plain colours are the decoder's own, on its fastest path.
void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
{
    File padded;
    const std::uint8_t* file = CompleteScreen(body, padded);
    if (choices.colours == Colours::Plain)
        FastestDecodePath()(file, out, top);
    else
        Cells::DecodeColours({file, kFileSize}, choices, top, out);
}

bool HasFlash(std::span<const std::uint8_t> body)
{
    return Cells::HasFlash(body.first(std::min(body.size(), kFileSize)));
}

}  // namespace

extern const Layout kScreen;
constexpr Layout kScreen{"screen", kFileSize, kWidth, kHeight, BasePaletteOf, DecodeIndices, DecodeColours, HasFlash,
                          Cells::EdgePaper};

}  // namespace screen::detail
