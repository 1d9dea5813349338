// The numbers game formats keep: bytes and little-endian words, read where
// the caller has checked they lie inside the file; and TR-DOS's catalogue
// entry, which its disks, file bundles and single files share.
#pragma once

#include "games.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace screen::detail {

inline std::uint8_t ByteAt(std::span<const std::byte> file, std::size_t at) noexcept
{
    return std::to_integer<std::uint8_t>(file[at]);
}

// The little-endian number in `bytes` bytes at `offset`.
inline std::uint64_t LittleEndian(std::span<const std::byte> file, std::size_t offset, std::size_t bytes) noexcept
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes; i-- > 0;)
        value = (value << 8) | std::to_integer<std::uint64_t>(file[offset + i]);
    return value;
}

inline unsigned WordAt(std::span<const std::byte> file, std::size_t at) noexcept
{
    return static_cast<unsigned>(LittleEndian(file, at, 2));
}

inline std::uint32_t LongAt(std::span<const std::byte> file, std::size_t at) noexcept
{
    return static_cast<std::uint32_t>(LittleEndian(file, at, 4));
}

// Whether a TR-DOS catalogue entry (name 8 bytes, type, start, length, ...)
// is a code file ('C') saved from the screen: 6912 bytes from 16384.
inline bool IsTrDosScreenFile(std::span<const std::byte> entry) noexcept
{
    return ByteAt(entry, 8) == 'C' && WordAt(entry, 9) == 16384 && WordAt(entry, 11) == kGameScreenSize;
}

}  // namespace screen::detail
