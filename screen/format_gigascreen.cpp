// Two-frame ("gigascreen") pictures: two screens one after the other,
// which the machine showed in turn. The still picture mixes them: each
// channel is (a + b) div 2 of the two frames' colours. 13824 bytes.
#include "cells.h"

#include <vector>

namespace screen::detail {

namespace {

std::size_t CellAttributes(int y) { return AttributeRowOffset(y); }

using Frame = AttributedLayout<CellAttributes>;

// Each channel's average, rounded down; the top bytes are equal.
constexpr Pixel Mix(Pixel a, Pixel b) { return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1); }

// Index a · n + b stands for frame colours a and b, n the base palette's size.
std::vector<Pixel> Palette(std::span<const std::uint8_t>, Colours colours)
{
    const std::span<const Pixel> base = BasePalette(colours);
    std::vector<Pixel> palette;
    palette.reserve(base.size() * base.size());
    for (const Pixel a : base)
        for (const Pixel b : base)
            palette.push_back(Mix(a, b));
    return palette;
}

void DecodeIndices(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out)
{
    std::vector<std::uint8_t> second(kPixelCount);
    Frame::DecodeIndices(body.first(kFileSize), choices, out);
    Frame::DecodeIndices(body.subspan(kFileSize), choices, second.data());
    const auto n = static_cast<unsigned>(BasePalette(choices.colours).size());
    for (std::size_t i = 0; i < kPixelCount; ++i)
        out[i] = static_cast<std::uint8_t>(out[i] * n + second[i]);
}

void DecodeColours(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out)
{
    std::vector<Pixel> second(kPixelCount);
    Frame::DecodeColours(body.first(kFileSize), choices, top, out);
    Frame::DecodeColours(body.subspan(kFileSize), choices, top, second.data());
    for (std::size_t i = 0; i < kPixelCount; ++i)
        out[i] = Mix(out[i], second[i]);
}

bool HasFlash(std::span<const std::uint8_t> body)
{
    return Frame::HasFlash(body.first(kFileSize)) || Frame::HasFlash(body.subspan(kFileSize));
}

}  // namespace

extern const Format kGigascreen;
constexpr Format kGigascreen{"gigascreen", "img", 2 * kFileSize, kWidth, kHeight,
                             Palette, DecodeIndices, DecodeColours, HasFlash};

}  // namespace screen::detail
