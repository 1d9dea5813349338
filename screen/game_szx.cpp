// zx-state (.szx) snapshots: an 8-byte header ("ZXST", version, machine,
// flags), then blocks of a 4-byte ID, a 4-byte size and that many bytes.
// Memory is in RAMP blocks, one 16K bank each, raw or zlib-packed; the
// border and port 0x7FFD are in the SPCR block.
#include "game_bytes.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace screen::detail {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kMachineAt = 6;
constexpr std::size_t kBlockHeaderSize = 8;
constexpr std::size_t kPageHeaderSize = 3;  // flags word, bank number
constexpr std::size_t kPageSize = 16384;
constexpr unsigned kPackedPage = 1;
constexpr unsigned kBank5 = 5;
constexpr unsigned kBank7 = 7;
// The Timex second display file, at 0x6000.
constexpr std::size_t kTimexSecondScreenAt = 0x2000;

bool IsId(std::span<const std::byte> file, std::size_t at, const char (&id)[5])
{
    return std::memcmp(file.data() + at, id, 4) == 0;
}

// Machines whose only screen is bank 5 (16K, 48K, NTSC 48K and the Timex
// machines); the others page banks 5 and 7 as the 128K does.
bool Has48kScreen(unsigned machine)
{
    return machine == 0 || machine == 1 || machine == 8 || machine == 9 || machine == 12 || machine == 15;
}

struct Page {
    std::span<const std::byte> data;
    bool packed = false;
    bool found = false;
};

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const noexcept { libdeflate_free_decompressor(decompressor); }
};

// The screen `at` bytes into a bank, or none when the bank does not hold
// exactly 16K.
std::optional<std::vector<std::byte>> ScreenIn(const Page& page, std::size_t at)
{
    if (!page.packed) {
        if (page.data.size() != kPageSize)
            return std::nullopt;
        const std::span<const std::byte> screen = page.data.subspan(at, kGameScreenSize);
        return std::vector<std::byte>(screen.begin(), screen.end());
    }
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    std::vector<std::byte> bank(kPageSize);
    std::size_t unpacked = 0;
    if (libdeflate_zlib_decompress(decompressor.get(), page.data.data(), page.data.size(), bank.data(), bank.size(),
                                   &unpacked) != LIBDEFLATE_SUCCESS ||
        unpacked != kPageSize)
        return std::nullopt;
    bank.erase(bank.begin() + static_cast<std::ptrdiff_t>(at + kGameScreenSize), bank.end());
    bank.erase(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(at));
    return bank;
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    static constexpr char kMagic[5] = "ZXST";
    if (file.size() < kHeaderSize) {
        // The magic's start, or all of it, and no more: a cut snapshot.
        if (file.empty() || std::memcmp(file.data(), kMagic, std::min<std::size_t>(file.size(), 4)) == 0)
            throw NoScreen(kTruncatedSnapshot);
        return {};
    }
    if (!IsId(file, 0, kMagic))
        return {};
    const bool paged128k = !Has48kScreen(ByteAt(file, kMachineAt));

    int border = -1;
    std::uint8_t port7ffd = 0;
    std::uint8_t timexPortFf = 0;
    Page bank5;
    Page bank7;
    bool cut = false;
    for (std::size_t at = kHeaderSize; at < file.size();) {
        if (file.size() - at < kBlockHeaderSize) {
            cut = true;
            break;
        }
        const std::size_t size = LongAt(file, at + 4);
        const std::size_t dataAt = at + kBlockHeaderSize;
        if (file.size() - dataAt < size) {
            cut = true;
            break;
        }
        const std::span<const std::byte> data = file.subspan(dataAt, size);
        if (IsId(file, at, "SPCR") && size >= 2) {
            border = ByteAt(data, 0) & 7;
            port7ffd = ByteAt(data, 1);
        } else if (IsId(file, at, "SCLD") && size >= 2) {
            timexPortFf = ByteAt(data, 1);
        } else if (IsId(file, at, "RAMP") && size >= kPageHeaderSize) {
            const unsigned bank = ByteAt(data, 2);
            Page* page = bank == kBank5 ? &bank5 : bank == kBank7 && paged128k ? &bank7 : nullptr;
            if (page != nullptr && !page->found)
                *page = Page{data.subspan(kPageHeaderSize), (ByteAt(data, 0) & kPackedPage) != 0, true};
        }
        at = dataAt + size;
    }

    const bool shows7 = paged128k && (port7ffd & 0x08) != 0;
    const Page& shown = shows7 ? bank7 : bank5;
    if (!shown.found) {
        if (cut)
            throw NoScreen(kTruncatedSnapshot);
        return {};
    }
    // Timex machines show their second display file in screen mode 1.
    const std::size_t shownAt = !paged128k && (timexPortFf & 7) == 1 ? kTimexSecondScreenAt : 0;
    std::optional<std::vector<std::byte>> screen = ScreenIn(shown, shownAt);
    if (!screen)
        return {};
    std::vector<Inner> screens;
    screens.push_back(Inner{"scr", std::move(*screen), border});
    const Page& other = shows7 ? bank5 : bank7;
    if (wanted >= 2 && other.found)
        if (std::optional<std::vector<std::byte>> second = ScreenIn(other, 0))
            screens.push_back(Inner{"scr", std::move(*second), border});
    return screens;
}

}  // namespace

extern const Container kSzx;
constexpr Container kSzx{Screens};

}  // namespace screen::detail
