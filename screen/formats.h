// Screen file formats and palettes.
//
// What a file is, decided once for every program by the table of kinds
// (kinds.cpp) from its name's ending, its length and its first bytes
// (Recognise); its picture as colour indices with the palette that turns
// them into colours (DecodeIndexed), or as colours straight away
// (DecodeColours); pipeline.h puts these steps together for programs. The
// 6912-byte screen in the plain colours is what every program shows unless
// the user chooses otherwise.
#pragma once

#include "screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

// The colours pictures are shown in.
enum class Colours {
    Plain,  // the eight colours, every channel 0 or 255; BRIGHT and FLASH ignored
    Spectrum,  // the machine's own: 0xD7 normal, 0xFF BRIGHT; FLASH cells flash
};

// Which layouts a file may be read as.
enum class Formats {
    Screen,  // the screen only (after a +3DOS header, if any)
    All,  // also ULAplus, Timex, multicolour and two-frame pictures
};

struct Choices {
    Colours colours = Colours::Plain;
    Formats formats = Formats::Screen;
    bool border = false;  // framed as the machine shows it, 320 x 240 for a screen

    bool operator==(const Choices&) const = default;
};

// Colour palettes, 0x00RRGGBB: Plain has 8 entries indexed by INK or PAPER;
// Spectrum has 16, indexed by 8 BRIGHT + INK (or PAPER).
std::span<const Pixel> BasePalette(Colours colours) noexcept;

// Values for --colours and --formats: "plain", "spectrum", "screen", "all".
std::string_view Name(Colours colours) noexcept;
std::string_view Name(Formats formats) noexcept;
bool Parse(std::string_view name, Colours& colours) noexcept;
bool Parse(std::string_view name, Formats& formats) noexcept;
// The border's setting as saved: "on" or "off".
std::string_view BorderName(bool border) noexcept;
bool ParseBorder(std::string_view name, bool& border) noexcept;

// How long each phase of FLASH lasts: 16 frames at 50 Hz.
inline constexpr int kFlashMilliseconds = 320;

// How a picture is decoded: in which colours, and, for the window's flashing
// cells, in which phase (true: FLASH cells have ink and paper swapped; only
// the Spectrum colours flash).
struct DecodeChoices {
    Colours colours = Colours::Plain;
    bool flashPhase = false;
};

// How bytes become pixels: one way of drawing, which any number of kinds
// of file may share (layout_*.cpp, one file each).
struct Layout {
    std::string_view name;  // for tests, benchmarks and messages
    std::size_t size;  // the bytes it draws from; the screen pads a shorter body, others are given whole ones
    int width;
    int height;
    // The picture's palette: indices to 0x00RRGGBB.
    std::vector<Pixel> (*palette)(std::span<const std::uint8_t> body, Colours colours);
    // width x height indices, row 0 at the top.
    void (*decodeIndices)(std::span<const std::uint8_t> body, const DecodeChoices& choices, std::uint8_t* out);
    // width x height pixels, palette[index] | top.
    void (*decodeColours)(std::span<const std::uint8_t> body, const DecodeChoices& choices, Pixel top, Pixel* out);
    // Whether some cell of the picture has FLASH set.
    bool (*hasFlash)(std::span<const std::uint8_t> body);
    // The border colour (0-7) of a file that saved none: the PAPER most
    // common along the picture's edge cells; black where it has none.
    int (*edgePaper)(std::span<const std::uint8_t> body) = nullptr;
};

struct Container;  // games.h

// A kind of file: a row of the table in kinds.cpp, which every program,
// package and list of endings follows.
struct Kind {
    std::string_view name;  // for messages, tests and the samples' folder (tests/read/<name>/)
    std::string_view ending;  // the name ending it is read from, lower case, no dot
    std::size_t size;  // the file's exact length, after a wrapper's header; kAnySize: any
    const Layout* layout;  // how its bytes are drawn, from the first byte on
    std::string_view description;  // one line, for people
    // A game file's: where its screens are (games.h); its layout is the
    // screens'. Null for a picture file, drawn from its first byte.
    const Container* container = nullptr;
};

inline constexpr std::size_t kAnySize = 0;

// Every kind, in the order Recognise tries them; the first is the screen.
std::span<const Kind> Kinds() noexcept;

// The screen: a 6912-byte file, and any other file whose length or ending
// names no other kind (short files padded, bytes past 6911 ignored).
const Kind& ScreenKind() noexcept;

// The table for people, a line a kind, each starting with `indent`:
// ending, length and description, as help and manual pages list them.
std::string KindsText(std::string_view indent);

// Every ending of the table, once each, in its order.
std::vector<std::string_view> Endings();

// The endings that programs of the desktop (plugins, thumbnailers, file
// types, "Open with") are registered for: every ending but the zip's, which
// only the window and the converter read.
inline constexpr std::string_view kZipEnding = "zip";
std::vector<std::string_view> DesktopEndings();

// The file type (MIME type) of files with this ending, as the build makes
// the types (cmake/Kinds.cmake): the screen's for the screen's ending,
// application/x-zx-spectrum-<name> for a game file's,
// image/x-zx-spectrum-<ending> for the others', application/zip.
std::string FileType(std::string_view ending);

// A header that a file of any kind may carry before its bytes: a wrapper
// is recognised first, and the rest of the file read as if it stood alone.
struct Wrapper {
    std::string_view name;
    std::size_t headerSize;
    // Whether `file` (its first bytes) begins with this header, for a file
    // of `size` bytes in all.
    bool (*wraps)(std::span<const std::byte> file, std::uint64_t size) noexcept;
};

// +3DOS: a file saved on a +3 begins with a 128-byte header.
inline constexpr std::size_t kPlus3DosHeaderSize = 128;

// How many of a file's first bytes programs read for a name with this
// ending: one more than the longest file, header and all, that a kind of
// this ending (or the screen) can be, so that a shorter read is the whole
// file, of known length, and a read of this many bytes a longer file.
std::size_t ReadSize(std::string_view ending) noexcept;

// The most ReadSize gives for a picture file's ending (a game file's is
// kGameReadLimit + 1).
std::size_t LongestReadSize() noexcept;

// A name's ending after its last dot, lower case, when it is short and
// plain ASCII ("SCR" gives "scr"); otherwise empty. For names in bytes and
// in UTF-16 alike.
inline constexpr std::size_t kLongestEnding = 8;

// EndingOf into `buffer`, without allocating: the ending's length (0 for
// none), for a listing's every name.
template <typename Char>
std::size_t EndingInto(std::basic_string_view<Char> name, char (&buffer)[kLongestEnding]) noexcept
{
    const std::size_t dot = name.rfind(Char('.'));
    if (dot == name.npos || name.size() - dot - 1 > kLongestEnding)
        return 0;
    std::size_t length = 0;
    for (const Char c : name.substr(dot + 1)) {
        const auto unit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
        if (unit == 0 || unit > 0x7F)
            return 0;
        buffer[length++] = static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit);
    }
    return length;
}

template <typename Char>
std::string EndingOf(std::basic_string_view<Char> name)
{
    char buffer[kLongestEnding];
    return std::string(buffer, EndingInto(name, buffer));
}

// The game file kind (Kind::container set) of this ending, or null.
const Kind* GameKind(std::string_view ending) noexcept;

// Whether a file with this ending is a screen file under `formats`, as
// folders are listed: the screen's ending, and with Formats::All every
// kind's.
bool IsScreenEnding(std::string_view ending, Formats formats) noexcept;

// What a file is: its kind and where the kind's bytes start (after a
// wrapper's header). `file` is the file's first bytes, at most
// ReadSize(ending) of them: fewer are taken as the whole file, so its exact
// length. Formats::Screen reads the screen's ending as the screen alone;
// other endings are read by their own kinds under either choice (the
// ending says what the file is). A file that no kind takes is a screen.
struct Recognised {
    const Kind* kind;
    std::size_t offset;
    const Layout& layout() const noexcept { return *kind->layout; }
};
Recognised Recognise(std::string_view ending, std::span<const std::byte> file, Formats formats) noexcept;

// Whether `file` begins with a valid +3DOS header for a file of `size` bytes.
bool HasPlus3DosHeader(std::span<const std::byte> file, std::uint64_t size) noexcept;

// Whether `file` begins like a file of another kind: an image format that a
// Qt or KDE image plugin reads, or an executable ("MZ": Windows screensavers
// share the ".scr" ending). Only signatures that a screen is not likely to
// begin with by chance count. A +3DOS header is not another kind.
bool BeginsLikeOtherFormat(std::span<const std::byte> file) noexcept;
inline constexpr std::size_t kOtherFormatHeadSize = 18;  // the bytes it looks at

// Whether a file seen without a name is a screen by its content alone:
// `head` its first bytes (kPlus3DosHeaderSize of them, or all of a shorter
// file), `size` its length. Screens carry no signature, so that means a
// screen's exact length, with a valid +3DOS header or beginning like no
// other kind of file, not even by chance.
bool IsScreenByContent(std::span<const std::byte> head, std::uint64_t size) noexcept;

// A picture as colour indices, row 0 at the top, and what they stand for.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width x height
    std::vector<Pixel> palette;  // 0x00RRGGBB; every index is below its size
};

// The bytes of `file` that `recognised` reads: from its offset, at most its
// layout's size; file is as for Recognise.
std::span<const std::uint8_t> Body(const Recognised& recognised, std::span<const std::byte> file) noexcept;

IndexedPicture DecodeIndexed(const Recognised& recognised, std::span<const std::byte> file,
                             const DecodeChoices& choices);

// The picture's pixels, layout().width x layout().height, each 0xTTRRGGBB
// with the top byte `top`. The screen in plain colours takes the decoder's
// fast paths. Throws std::bad_alloc when a layout's working memory runs out.
void DecodeColours(const Recognised& recognised, std::span<const std::byte> file, const DecodeChoices& choices,
                   TopByte top, std::span<Pixel> out);

// Whether the picture has cells that flash in `colours`.
bool Flashes(const Recognised& recognised, std::span<const std::byte> file, Colours colours) noexcept;

}  // namespace screen
