// A .tap: the tape's blocks one after another, each its length (two bytes,
// little-endian) and then the block the loader reads.
#include "games.h"
#include "tape_blocks.h"

#include <string_view>

namespace screen::detail {

namespace {

// Commodore 64 tapes share the ending; they hold pulse lengths, no blocks.
bool IsCommodoreTape(std::span<const std::byte> file) noexcept
{
    constexpr std::string_view kSignature = "C64-TAPE-RAW";
    if (file.size() < kSignature.size())
        return false;
    for (std::size_t i = 0; i < kSignature.size(); ++i)
        if (std::to_integer<char>(file[i]) != kSignature[i])
            return false;
    return true;
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    if (IsCommodoreTape(file))
        return {};
    TapeScreens screens(wanted);
    std::size_t offset = 0;
    while (!screens.full() && file.size() - offset >= 2) {
        const std::size_t length = LittleEndian(file, offset, 2);
        offset += 2;
        if (length > file.size() - offset)
            break;  // the last block was cut short
        screens.add(file.subspan(offset, length));
        offset += length;
    }
    return screens.take();
}

}  // namespace

extern const Container kTap;
constexpr Container kTap{Screens};

}  // namespace screen::detail
