// One path from a file to the picture a program shows or writes, the same
// for every program: read (bounded) -> recognise -> find the picture's
// bytes -> decode -> fit. Programs keep only what is theirs: how they read
// the file's first ReadSize(ending) bytes, their options, their output.
#pragma once

#include "fit.h"
#include "formats.h"
#include "games.h"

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
    std::size_t screen = 0;  // which of a game file's screens, from 0 (Screens' order)
    int savedBorder = -1;  // the border colour (0-7) a game file saved with the screen, or -1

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

// The pictures a file named with `ending` (EndingOf) holds, its first
// bytes being `head` (at most ReadSize(ending) of them, fewer being the
// whole file): a game file's screens, at most `wanted`, in the order a user
// steps through them; any other file is one picture, itself. Throws
// NoScreen for a game file with none, std::bad_alloc.
std::vector<Inner> Screens(std::string_view ending, std::span<const std::byte> head, Formats formats,
                           std::size_t wanted = kEveryScreen);

// The picture of a file (ending and head as for Screens; a game file's
// screen request.screen). Palette pictures come at their natural size or a
// whole multiple of it; other sizes asked for are enlarged with sharp
// pixels or made smaller by area (colours). Throws std::invalid_argument
// for a fit size outside kMinFitSize to kMaxFitSize or a scale below 1,
// NoScreen for a game file without that screen, std::bad_alloc.
Picture Load(std::string_view ending, std::span<const std::byte> head, const Request& request);

// One of Screens' pictures.
Picture Load(const Inner& inner, const Request& request);

// Whether the picture has cells that flash in the chosen colours (for a
// game file: the screen that Load gives for `screen`).
bool Flashes(std::string_view ending, std::span<const std::byte> head, const Choices& choices) noexcept;
bool Flashes(const Inner& inner, const Choices& choices) noexcept;

// The picture's kind and natural size (with the border, if chosen),
// without decoding it. For a game file, its first screen's; throws NoScreen
// when it has none.
struct Looked {
    const Kind* kind;
    PictureSize natural;
};
Looked Look(std::string_view ending, std::span<const std::byte> head, const Choices& choices);

// The border around a picture of `natural` size: an eighth of its width
// at each side, an eighth of its height above and below (32 and 24 pixels
// for the 256 x 192 screen).
PictureSize Bordered(PictureSize natural) noexcept;

}  // namespace screen
