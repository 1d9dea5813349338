// One path from a file to the picture a program shows or writes, the same
// for every program: read (bounded) -> recognise -> find the picture's
// bytes -> decode -> fit. Programs keep only what is theirs: how they read
// the file's first ReadSize(ending) bytes, their options, their output.
#pragma once

#include "fit.h"
#include "formats.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace screen {

// What a program asks for.
struct Request {
    Choices choices;
    Fit fit;
    bool flashPhase = false;  // FLASH cells with ink and paper swapped (Spectrum colours only)
    bool colours = false;  // colour pixels, even where a palette picture would do
    TopByte top = TopByte::Zero;  // the top byte of colour pixels
};

// A palette picture fitted, or made smaller by area.
inline Request Fitting(const Choices& choices, Fit fit = {})
{
    Request request;
    request.choices = choices;
    request.fit = fit;
    return request;
}

// Colour pixels at the natural size, as windows show them.
inline Request InColours(const Choices& choices, bool flashPhase, TopByte top)
{
    Request request;
    request.choices = choices;
    request.flashPhase = flashPhase;
    request.colours = true;
    request.top = top;
    return request;
}

// A picture as the pipeline gives it: a palette picture, to be enlarged
// `scale` times (encoders and adapters do that as they write it), or,
// asked for colours or fitted smaller than it is, colour pixels.
struct Picture {
    const Kind* kind = nullptr;
    IndexedPicture indexed;  // empty for a colour picture
    int scale = 1;
    std::vector<Pixel> colours;  // width() x height(), 0xTTRRGGBB
    int colourWidth = 0;
    int colourHeight = 0;
    bool flashes = false;  // whether some cell flashes in the chosen colours

    bool isIndexed() const noexcept { return !indexed.indices.empty(); }
    int width() const noexcept { return isIndexed() ? indexed.width * scale : colourWidth; }
    int height() const noexcept { return isIndexed() ? indexed.height * scale : colourHeight; }
};

// The picture of a file named with `ending` (EndingOf) whose first bytes
// are `head`: at most ReadSize(ending) of them, fewer being the whole
// file. Palette pictures come at their natural size or a whole multiple of
// it; other sizes asked for are enlarged with sharp pixels or made smaller
// by area (colours). Throws std::invalid_argument for a fit size outside
// kMinFitSize to kMaxFitSize or a scale below 1, std::bad_alloc.
Picture Load(std::string_view ending, std::span<const std::byte> head, const Request& request);

// Whether the picture has cells that flash in the chosen colours.
bool Flashes(std::string_view ending, std::span<const std::byte> head, const Choices& choices) noexcept;

// The picture's kind and natural size, without decoding it.
struct Looked {
    const Kind* kind;
    PictureSize natural;
};
Looked Look(std::string_view ending, std::span<const std::byte> head, Formats formats) noexcept;

}  // namespace screen
