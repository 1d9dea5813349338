// A Hobeta file: one TR-DOS file after a 17-byte header, which is its
// catalogue entry's first 13 bytes (name, type, start, length), its length
// in sectors (two bytes) and a checksum of the header, which is not checked.
#include "games.h"

namespace screen::detail {

namespace {

constexpr std::size_t kHeaderSize = 17;

std::uint8_t Byte(std::span<const std::byte> file, std::size_t offset) noexcept
{
    return std::to_integer<std::uint8_t>(file[offset]);
}

unsigned Word(std::span<const std::byte> file, std::size_t offset) noexcept
{
    return Byte(file, offset) | unsigned{Byte(file, offset + 1)} << 8;
}

// A code file ('C') saved from the screen: 6912 bytes from address 16384.
bool IsScreenFile(std::span<const std::byte> header) noexcept
{
    return Byte(header, 8) == 'C' && Word(header, 9) == 16384 && Word(header, 11) == kGameScreenSize;
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    if (wanted == 0 || file.size() < kHeaderSize + kGameScreenSize || !IsScreenFile(file))
        return {};
    const std::span<const std::byte> bytes = file.subspan(kHeaderSize, kGameScreenSize);
    return {Inner{"scr", std::vector<std::byte>(bytes.begin(), bytes.end()), -1}};
}

}  // namespace

extern const Container kHobeta;
constexpr Container kHobeta{Screens};

}  // namespace screen::detail
