// The table of file kinds: what a file is, and how its picture is drawn.
// Every program, package and list of endings follows this table: a new
// kind is a row here (and a layout_*.cpp only for a new way of drawing),
// with its samples in tests/read/<name>/. One row a line: the build reads
// each row's name, ending and description from here (cmake/Kinds.cmake).
#include "formats.h"
#include "games.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace screen {

namespace detail {
extern const Layout kScreen;
extern const Layout kUlaPlus;
extern const Layout kTimexHiColour;
extern const Layout kTimexHiRes;
extern const Layout kMultiColour8x1;
extern const Layout kMultiColour8x2;
extern const Layout kGigascreen;
extern const Layout kLayer2;
extern const Layout kLayer2WithPalette;
extern const Container kSna;
extern const Container kZ80;
extern const Container kSzx;
extern const Container kTap;
extern const Container kTzx;
extern const Container kTrd;
extern const Container kScl;
extern const Container kHobeta;
extern const Container kZip;
}  // namespace detail

namespace {

using namespace detail;

// Tried in this order; the screen, first, takes what no other row takes.
constexpr std::array kKinds = {
    // clang-format off
    //   name               ending  size    layout              description
    Kind{"screen",          "scr",  kAnySize, &kScreen,         "ZX Spectrum screen: pixel map, then attributes"},
    Kind{"ulaplus",         "scr",  6976,   &kUlaPlus,          "ULAplus: the screen, then its 64-colour palette"},
    Kind{"timex-hicolour",  "scr",  12288,  &kTimexHiColour,    "Timex hi-colour: a colour for every 8 x 1 pixels"},
    Kind{"timex-hires",     "scr",  12289,  &kTimexHiRes,       "Timex hi-res: 512 x 192 (shown 512 x 384), two colours"},
    Kind{"multicolour-8x1", "mlt",  12288,  &kMultiColour8x1,   "multicolour: a colour for every 8 x 1 pixels"},
    Kind{"multicolour-8x2", "ifl",  9216,   &kMultiColour8x2,   "multicolour: a colour for every 8 x 2 pixels"},
    Kind{"gigascreen",      "img",  13824,  &kGigascreen,       "two screens shown in turn, drawn mixed"},
    Kind{"next-hicolour",   "shc",  12288,  &kTimexHiColour,    "Spectrum Next screenshot in Timex hi-colour"},
    Kind{"next-hires",      "shr",  12289,  &kTimexHiRes,       "Spectrum Next screenshot in Timex hi-res"},
    Kind{"layer2",          "nxi",  49152,  &kLayer2,           "Spectrum Next Layer 2: 256 x 192, default palette"},
    Kind{"layer2-palette",  "nxi",  49664,  &kLayer2WithPalette, "Spectrum Next Layer 2 after its own 256 colours"},
    // Game files: the screens inside them (games.h, game_*.cpp).
    Kind{"sna",             "sna",  kAnySize, &kScreen,         "snapshot, 48K or 128K: the screen on show", &kSna},
    Kind{"z80",             "z80",  kAnySize, &kScreen,         "snapshot, any version, packed or not: the screen on show", &kZ80},
    Kind{"szx",             "szx",  kAnySize, &kScreen,         "zx-state snapshot: the screen on show", &kSzx},
    Kind{"tap",             "tap",  kAnySize, &kScreen,         "tape: every screen saved on it", &kTap},
    Kind{"tzx",             "tzx",  kAnySize, &kScreen,         "tape with timings: every screen saved on it", &kTzx},
    Kind{"trd",             "trd",  kAnySize, &kScreen,         "TR-DOS disk: every screen on it", &kTrd},
    Kind{"scl",             "scl",  kAnySize, &kScreen,         "TR-DOS files in one: every screen among them", &kScl},
    Kind{"hobeta",          "$c",   kAnySize, &kScreen,         "TR-DOS code file with its Hobeta header", &kHobeta},
    Kind{"zip",             "zip",  kAnySize, &kScreen,         "zip: the screen and game files in it", &kZip},
    // clang-format on
};

static_assert(kKinds[0].size == kAnySize, "the screen comes first");

std::uint8_t ByteAt(std::span<const std::byte> file, std::size_t offset) { return std::to_integer<std::uint8_t>(file[offset]); }

// "PLUS3DOS", 0x1A, the issue and version bytes, the file's whole length
// (little-endian, bytes 11-14), and at byte 127 the sum of bytes 0-126.
bool Plus3Dos(std::span<const std::byte> file, std::uint64_t size) noexcept
{
    constexpr std::string_view kSignature = "PLUS3DOS\x1A";
    if (file.size() < kPlus3DosHeaderSize)
        return false;
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        if (ByteAt(file, i) != static_cast<std::uint8_t>(kSignature[i]))
            return false;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < 4; ++i)
        length |= std::uint64_t{ByteAt(file, 11 + i)} << (8 * i);
    if (length != size)
        return false;
    unsigned sum = 0;
    for (std::size_t i = 0; i < kPlus3DosHeaderSize - 1; ++i)
        sum += ByteAt(file, i);
    return (sum & 0xFF) == ByteAt(file, kPlus3DosHeaderSize - 1);
}

constexpr std::array kWrappers = {
    Wrapper{"+3DOS", kPlus3DosHeaderSize, Plus3Dos},
};

// Whether Formats::Screen reads files of this ending as the screen alone:
// the endings the screen choice lists.
bool ScreenChoiceEnding(std::string_view ending) noexcept { return ending == kKinds[0].ending; }

std::size_t LongestHeader() noexcept
{
    std::size_t longest = 0;
    for (const Wrapper& wrapper : kWrappers)
        longest = std::max(longest, wrapper.headerSize);
    return longest;
}

}  // namespace

std::span<const Kind> Kinds() noexcept { return kKinds; }

const Kind& ScreenKind() noexcept { return kKinds[0]; }

bool HasPlus3DosHeader(std::span<const std::byte> file, std::uint64_t size) noexcept { return Plus3Dos(file, size); }

std::string KindsText(std::string_view indent)
{
    std::string text;
    for (const Kind& kind : kKinds) {
        std::string line = std::string(indent) + "." + std::string(kind.ending) + ", ";
        line += kind.size == kAnySize ? std::string("any length") : std::to_string(kind.size) + " bytes";
        line.resize(std::max(line.size() + 2, indent.size() + 20), ' ');
        text += line + std::string(kind.description) + "\n";
    }
    return text;
}

std::vector<std::string_view> Endings()
{
    std::vector<std::string_view> endings;
    for (const Kind& kind : kKinds)
        if (std::find(endings.begin(), endings.end(), kind.ending) == endings.end())
            endings.push_back(kind.ending);
    return endings;
}

std::vector<std::string_view> DesktopEndings()
{
    std::vector<std::string_view> endings = Endings();
    std::erase(endings, kZipEnding);
    return endings;
}

std::string FileType(std::string_view ending)
{
    if (ScreenChoiceEnding(ending))
        return "image/x-zx-spectrum-screen";
    if (ending == kZipEnding)
        return "application/zip";
    if (const Kind* game = GameKind(ending))
        return "application/x-zx-spectrum-" + std::string(game->name);
    return "image/x-zx-spectrum-" + std::string(ending);
}

bool IsScreenEnding(std::string_view ending, Formats formats) noexcept
{
    if (ScreenChoiceEnding(ending))
        return true;
    if (formats != Formats::All)
        return false;
    // Asked of each name of a listing: the table's endings sorted once.
    static const std::array endings = [] {
        std::array<std::string_view, kKinds.size()> sorted{};
        std::transform(kKinds.begin(), kKinds.end(), sorted.begin(), [](const Kind& kind) { return kind.ending; });
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return std::binary_search(endings.begin(), endings.end(), ending);
}

const Kind* GameKind(std::string_view ending) noexcept
{
    for (const Kind& kind : kKinds)
        if (kind.container != nullptr && kind.ending == ending)
            return &kind;
    return nullptr;
}

std::size_t ReadSize(std::string_view ending) noexcept
{
    if (GameKind(ending) != nullptr)
        return kGameReadLimit + 1;
    std::size_t longest = kKinds[0].layout->size;
    for (const Kind& kind : kKinds)
        if (kind.ending == ending)
            longest = std::max({longest, kind.size, kind.layout->size});
    return LongestHeader() + longest + 1;
}

std::size_t LongestReadSize() noexcept
{
    std::size_t longest = 0;
    for (const Kind& kind : kKinds)
        if (kind.container == nullptr)
            longest = std::max(longest, ReadSize(kind.ending));
    return longest;
}

// A file read whole (shorter than its read size) has its exact length; a
// longer one is longer than every kind of its ending, and its header's
// length cannot be told right, so it is read as it stands.
Recognised Recognise(std::string_view ending, std::span<const std::byte> file, Formats formats) noexcept
{
    if (const Kind* game = GameKind(ending))
        return {game, 0};
    std::size_t offset = 0;
    if (file.size() < ReadSize(ending))
        for (const Wrapper& wrapper : kWrappers)
            if (wrapper.wraps(file, file.size())) {
                offset = wrapper.headerSize;
                break;
            }
    const std::size_t length = file.size() - offset;
    if (formats == Formats::All || !ScreenChoiceEnding(ending))
        for (const Kind& kind : kKinds)
            if (kind.size != kAnySize && kind.ending == ending && kind.size == length)
                return {&kind, offset};
    return {&kKinds[0], offset};
}

std::span<const std::uint8_t> Body(const Recognised& recognised, std::span<const std::byte> file) noexcept
{
    const std::size_t offset = std::min(recognised.offset, file.size());
    const std::span<const std::byte> body =
        file.subspan(offset, std::min(recognised.layout().size, file.size() - offset));
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

IndexedPicture DecodeIndexed(const Recognised& recognised, std::span<const std::byte> file, const DecodeChoices& choices)
{
    const Layout& layout = recognised.layout();
    const std::span<const std::uint8_t> body = Body(recognised, file);
    IndexedPicture picture;
    picture.width = layout.width;
    picture.height = layout.height;
    picture.indices.resize(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    picture.palette = layout.palette(body, choices.colours);
    layout.decodeIndices(body, choices, picture.indices.data());
    return picture;
}

void DecodeColours(const Recognised& recognised, std::span<const std::byte> file, const DecodeChoices& choices,
                   TopByte top, std::span<Pixel> out)
{
    const Layout& layout = recognised.layout();
    assert(out.size() == static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    layout.decodeColours(Body(recognised, file), choices, static_cast<Pixel>(top), out.data());
}

bool Flashes(const Recognised& recognised, std::span<const std::byte> file, Colours colours) noexcept
{
    return colours == Colours::Spectrum && recognised.layout().hasFlash(Body(recognised, file));
}

}  // namespace screen
