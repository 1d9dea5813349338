// A zip: the screen files and game files in it, one level deep, in the
// order of its central directory. Entries are stored or deflated (the
// methods zips of games use); each is unpacked whole by libdeflate, to at
// most kGameReadLimit, and a zip's entries together to at most
// kZipUnpackLimit, so that a zip bomb costs bounded time and memory.
#include "game_bytes.h"
#include "pipeline.h"

#include <libdeflate.h>

#include <memory>

namespace screen::detail {

extern const Container kZip;

namespace {

constexpr std::size_t kZipUnpackLimit = 4 * kGameReadLimit;

constexpr std::uint32_t kEndOfDirectory = 0x06054B50;
constexpr std::uint32_t kDirectoryEntry = 0x02014B50;
constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLongestComment = 0xFFFF;

constexpr unsigned kStored = 0;
constexpr unsigned kDeflated = 8;
constexpr unsigned kEncrypted = 1;  // general purpose flag bit 0

struct Reader {
    std::span<const std::byte> file;

    bool Has(std::size_t offset, std::size_t size) const noexcept
    {
        return offset <= file.size() && size <= file.size() - offset;
    }
    std::uint32_t U16(std::size_t offset) const noexcept { return WordAt(file, offset); }
    std::uint32_t U32(std::size_t offset) const noexcept { return LongAt(file, offset); }
};

struct Entry {
    std::string name;
    unsigned method;
    unsigned flags;
    std::uint32_t crc;
    std::size_t packedSize;
    std::size_t size;
    std::size_t localHeader;
};

// The end of central directory record, searched from the end, as it may be
// followed by a comment.
std::size_t FindEndOfDirectory(const Reader& zip)
{
    if (zip.file.size() < kEndOfDirectorySize)
        return std::string::npos;
    const std::size_t last = zip.file.size() - kEndOfDirectorySize;
    const std::size_t first = last > kLongestComment ? last - kLongestComment : 0;
    for (std::size_t at = last + 1; at-- > first;)
        if (zip.U32(at) == kEndOfDirectory)
            return at;
    return std::string::npos;
}

std::vector<Entry> Directory(const Reader& zip)
{
    const std::size_t end = FindEndOfDirectory(zip);
    if (end == std::string::npos)
        return {};
    const std::size_t count = zip.U16(end + 10);
    std::size_t at = zip.U32(end + 16);
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count && zip.Has(at, kDirectoryEntrySize) && zip.U32(at) == kDirectoryEntry; ++i) {
        const std::size_t nameSize = zip.U16(at + 28);
        const std::size_t extraSize = zip.U16(at + 30);
        const std::size_t commentSize = zip.U16(at + 32);
        if (!zip.Has(at + kDirectoryEntrySize, nameSize))
            break;
        const auto* name = reinterpret_cast<const char*>(zip.file.data() + at + kDirectoryEntrySize);
        entries.push_back({std::string(name, nameSize), zip.U16(at + 10), zip.U16(at + 8), zip.U32(at + 16),
                           zip.U32(at + 20), zip.U32(at + 24), zip.U32(at + 42)});
        at += kDirectoryEntrySize + nameSize + extraSize + commentSize;
    }
    return entries;
}

struct Decompressor {
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> state{
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor};
};

// The entry's bytes, or empty when it cannot be read whole within the
// bounds (sizes that lie, a packed stream that does not end, a checksum
// that fails).
std::vector<std::byte> Unpacked(const Reader& zip, const Entry& entry, Decompressor& decompressor, std::size_t limit)
{
    if ((entry.flags & kEncrypted) != 0 || entry.size > limit || !zip.Has(entry.localHeader, kLocalHeaderSize) ||
        zip.U32(entry.localHeader) != kLocalHeader)
        return {};
    const std::size_t data =
        entry.localHeader + kLocalHeaderSize + zip.U16(entry.localHeader + 26) + zip.U16(entry.localHeader + 28);
    if (!zip.Has(data, entry.packedSize))
        return {};
    const std::span<const std::byte> packed = zip.file.subspan(data, entry.packedSize);
    std::vector<std::byte> bytes(entry.size);
    if (entry.method == kStored) {
        if (entry.packedSize != entry.size)
            return {};
        std::copy(packed.begin(), packed.end(), bytes.begin());
    } else if (entry.method == kDeflated) {
        if (decompressor.state == nullptr)
            throw std::bad_alloc();
        if (libdeflate_deflate_decompress(decompressor.state.get(), packed.data(), packed.size(), bytes.data(),
                                          bytes.size(), nullptr) != LIBDEFLATE_SUCCESS)
            return {};
    } else {
        return {};
    }
    if (libdeflate_crc32(0, bytes.data(), bytes.size()) != entry.crc)
        return {};
    return bytes;
}

// Whether an entry of this ending is read: screen files as the choice lists
// them, and game files other than zips (one level deep).
bool Readable(std::string_view ending, Formats formats) noexcept
{
    if (const Kind* game = GameKind(ending))
        return game->container != &kZip;
    return !ending.empty() && IsScreenEnding(ending, formats);
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats formats)
{
    const Reader zip{file};
    Decompressor decompressor;
    std::vector<Inner> screens;
    std::size_t unpacked = 0;
    for (const Entry& entry : Directory(zip)) {
        if (screens.size() >= wanted || unpacked >= kZipUnpackLimit)
            break;
        if (entry.name.empty() || entry.name.back() == '/')
            continue;
        const std::string ending = EndingOf(std::string_view(entry.name));
        if (!Readable(ending, formats))
            continue;
        std::vector<std::byte> bytes =
            Unpacked(zip, entry, decompressor, std::min(kGameReadLimit, kZipUnpackLimit - unpacked));
        unpacked += bytes.size();
        if (bytes.empty())
            continue;
        if (GameKind(ending) == nullptr) {
            // A picture file, read as a file of its ending is: its first
            // ReadSize bytes at most.
            bytes.resize(std::min(bytes.size(), ReadSize(ending)));
            screens.push_back({ending, std::move(bytes)});
            continue;
        }
        try {
            for (Inner& inner : screen::Screens(ending, bytes, formats, wanted - screens.size()))
                screens.push_back(std::move(inner));
        } catch (const NoScreen&) {
            // A game file without a screen among others: the zip goes on.
        }
    }
    return screens;
}

}  // namespace

constexpr Container kZip{Screens};

}  // namespace screen::detail
