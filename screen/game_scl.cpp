// A .scl: TR-DOS files in one. "SINCLAIR", the number of files, their
// catalogue entries (14 bytes: a disk entry without its first sector and
// track), then each file's sectors in catalogue order and a checksum,
// which is not checked.
#include "game_bytes.h"

#include <string_view>

namespace screen::detail {

namespace {

constexpr std::string_view kSignature = "SINCLAIR";
constexpr std::size_t kEntrySize = 14;
constexpr std::size_t kSectorSize = 256;

// A code file ('C') saved from the screen: 6912 bytes from address 16384,
// in sectors that hold all of them.
bool IsScreenFile(std::span<const std::byte> entry) noexcept
{
    return IsTrDosScreenFile(entry) && ByteAt(entry, 13) * kSectorSize >= kGameScreenSize;
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    if (file.size() < kSignature.size() + 1 ||
        std::string_view(reinterpret_cast<const char*>(file.data()), kSignature.size()) != kSignature)
        return {};
    const std::size_t count = ByteAt(file, kSignature.size());
    std::size_t data = kSignature.size() + 1 + count * kEntrySize;
    if (data > file.size())
        return {};  // the catalogue is cut short
    std::vector<Inner> screens;
    for (std::size_t index = 0; index < count && screens.size() < wanted; ++index) {
        const std::span<const std::byte> entry = file.subspan(kSignature.size() + 1 + index * kEntrySize, kEntrySize);
        const std::size_t size = ByteAt(entry, 13) * kSectorSize;
        if (size > file.size() - data)
            break;  // the file is cut short, and every one after it
        if (IsScreenFile(entry)) {
            const std::span<const std::byte> bytes = file.subspan(data, kGameScreenSize);
            screens.push_back(Inner{"scr", std::vector<std::byte>(bytes.begin(), bytes.end()), -1});
        }
        data += size;
    }
    return screens;
}

}  // namespace

extern const Container kScl;
constexpr Container kScl{Screens};

}  // namespace screen::detail
