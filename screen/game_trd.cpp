// A .trd: a TR-DOS disk's sectors in order, 16 of 256 bytes a track. Track
// 0 holds the catalogue (sectors 0-7, 16 bytes a file) and the disk's
// details (sector 8); files are whole runs of sectors after it, each where
// its catalogue entry says. Screens come in catalogue order.
#include "game_bytes.h"

#include <algorithm>

namespace screen::detail {

namespace {

constexpr std::size_t kSectorSize = 256;
constexpr std::size_t kSectorsPerTrack = 16;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kCatalogueEntries = 8 * kSectorSize / kEntrySize;
constexpr std::uint8_t kEndOfCatalogue = 0x00;
constexpr std::uint8_t kDeleted = 0x01;

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    std::vector<Inner> screens;
    for (std::size_t index = 0; index < kCatalogueEntries && screens.size() < wanted; ++index) {
        const std::size_t at = index * kEntrySize;
        if (file.size() - std::min(at, file.size()) < kEntrySize)
            break;
        const std::span<const std::byte> entry = file.subspan(at, kEntrySize);
        if (ByteAt(entry, 0) == kEndOfCatalogue)
            break;
        if (ByteAt(entry, 0) == kDeleted || !IsTrDosScreenFile(entry))
            continue;
        const std::size_t sector = ByteAt(entry, 14);
        const std::size_t track = ByteAt(entry, 15);
        // Files live after track 0, at a sector of their track.
        if (sector >= kSectorsPerTrack || track == 0)
            continue;
        const std::size_t start = (track * kSectorsPerTrack + sector) * kSectorSize;
        if (start > file.size() || file.size() - start < kGameScreenSize)
            continue;  // past the end of a short image
        const std::span<const std::byte> bytes = file.subspan(start, kGameScreenSize);
        screens.push_back(Inner{"scr", std::vector<std::byte>(bytes.begin(), bytes.end()), -1});
    }
    return screens;
}

}  // namespace

extern const Container kTrd;
constexpr Container kTrd{Screens};

}  // namespace screen::detail
