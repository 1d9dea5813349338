// A Hobeta file: one TR-DOS file after a 17-byte header, which is its
// catalogue entry's first 13 bytes (name, type, start, length), its length
// in sectors (two bytes) and a checksum of the header, which is not checked.
#include "game_bytes.h"

namespace screen::detail {

namespace {

constexpr std::size_t kHeaderSize = 17;

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    if (wanted == 0 || file.size() < kHeaderSize + kGameScreenSize || !IsTrDosScreenFile(file))
        return {};
    const std::span<const std::byte> bytes = file.subspan(kHeaderSize, kGameScreenSize);
    return {Inner{"scr", std::vector<std::byte>(bytes.begin(), bytes.end()), -1}};
}

}  // namespace

extern const Container kHobeta;
constexpr Container kHobeta{Screens};

}  // namespace screen::detail
