// .z80 snapshots. Version 1: a 30-byte header, then 48K of memory from
// 0x4000, packed or not. Versions 2 and 3 (their first header's PC is 0):
// a longer header, then 16K pages, each with a 3-byte header of its own.
// Packed memory holds runs as ED ED count byte.
#include "game_bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace screen::detail {

namespace {

constexpr std::size_t kFirstHeaderSize = 30;
constexpr std::size_t kFlagsAt = 12;
constexpr std::size_t kFirstPcAt = 6;
constexpr std::size_t kExtraHeaderSizeAt = 30;
constexpr std::size_t kMachineAt = 34;
constexpr std::size_t kPort7ffdAt = 35;
constexpr std::size_t kTimexPortFfAt = 36;
constexpr std::size_t kPageHeaderSize = 3;
constexpr std::size_t kPageSize = 16384;
constexpr unsigned kUnpackedPageLength = 0xFFFF;
constexpr std::byte kRunMark{0xED};
// Pages 3 + bank on 128K machines; on 48K ones page 8 is 0x4000 to 0x7FFF.
constexpr int kBank5Page = 8;
constexpr int kBank7Page = 10;
// The Timex second display file, at 0x6000.
constexpr std::size_t kTimexSecondScreenAt = 0x2000;

// Fills `out` from the start of `packed`. False when the stream ends
// first, or, in version 1, meets its end mark (a run of 0).
bool Unpack(std::span<const std::byte> packed, std::span<std::byte> out, bool endsWithEmptyRun)
{
    std::size_t in = 0;
    std::size_t done = 0;
    while (done < out.size()) {
        if (in >= packed.size())
            return false;
        if (packed[in] == kRunMark && in + 1 < packed.size() && packed[in + 1] == kRunMark) {
            if (packed.size() - in < 4)
                return false;
            const std::size_t count = std::to_integer<std::size_t>(packed[in + 2]);
            if (count == 0 && endsWithEmptyRun)
                return false;
            const std::size_t filled = std::min(count, out.size() - done);
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(done), filled, packed[in + 3]);
            done += filled;
            in += 4;
        } else {
            out[done++] = packed[in++];
        }
    }
    return true;
}

// The screen `at` bytes into memory kept as `data`, or none when packed
// memory ends before it.
std::optional<std::vector<std::byte>> ScreenIn(std::span<const std::byte> data, bool packed, std::size_t at,
                                                bool endsWithEmptyRun)
{
    if (!packed) {
        if (data.size() < at + kGameScreenSize)
            return std::nullopt;
        const std::span<const std::byte> screen = data.subspan(at, kGameScreenSize);
        return std::vector<std::byte>(screen.begin(), screen.end());
    }
    std::vector<std::byte> memory(at + kGameScreenSize);
    if (!Unpack(data, memory, endsWithEmptyRun))
        return std::nullopt;
    memory.erase(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(at));
    return memory;
}

enum class Machine { Paged48k, Paged128k, Timex, Unknown };

// Hardware modes 3 to 6 mean other machines in version 2 than in 3.
Machine MachineOf(unsigned mode, bool version2)
{
    switch (mode) {
    case 0:  // 48K
    case 1:  // 48K with Interface 1
    case 2:  // SamRam: its screen is the 48K one
    case 11:  // Didaktik Kompakt
        return Machine::Paged48k;
    case 3:  // version 2: 128K; version 3: 48K with M.G.T.
        return version2 ? Machine::Paged128k : Machine::Paged48k;
    case 4:  // version 2: 128K with Interface 1; version 3: 128K
    case 5:  // version 3: 128K with Interface 1
    case 6:  // version 3: 128K with M.G.T.
    case 7:  // +3
    case 8:  // +3, as some writers mark it
    case 9:  // Pentagon 128K
    case 10:  // Scorpion 256K
    case 12:  // +2
    case 13:  // +2A
        return Machine::Paged128k;
    case 14:  // TC2048
    case 15:  // TC2068
    case 128:  // TS2068
        return Machine::Timex;
    default:
        return Machine::Unknown;
    }
}

std::vector<Inner> Version1Screens(std::span<const std::byte> file, std::uint8_t flags, int border)
{
    const bool packed = (flags & 0x20) != 0;
    std::optional<std::vector<std::byte>> screen =
        ScreenIn(file.subspan(kFirstHeaderSize), packed, 0, true);
    if (!screen)
        throw NoScreen(kTruncatedSnapshot);
    return {Inner{"scr", std::move(*screen), border}};
}

struct Page {
    std::span<const std::byte> data;
    bool packed = false;
    bool found = false;
};

std::vector<Inner> PagedScreens(std::span<const std::byte> file, std::size_t wanted, int border)
{
    if (file.size() < kExtraHeaderSizeAt + 2)
        throw NoScreen(kTruncatedSnapshot);
    const std::size_t extraSize = WordAt(file, kExtraHeaderSizeAt);
    if (extraSize != 23 && extraSize != 54 && extraSize != 55)
        throw NoScreen("unknown z80 version");
    const std::size_t pagesAt = kExtraHeaderSizeAt + 2 + extraSize;
    if (file.size() < pagesAt)
        throw NoScreen(kTruncatedSnapshot);

    const Machine machine = MachineOf(ByteAt(file, kMachineAt), extraSize == 23);
    if (machine == Machine::Unknown)
        throw NoScreen("unknown z80 machine");
    int shownPage = kBank5Page;
    int otherPage = -1;  // none
    std::size_t shownAt = 0;
    if (machine == Machine::Paged128k) {
        const bool shows7 = (ByteAt(file, kPort7ffdAt) & 0x08) != 0;
        shownPage = shows7 ? kBank7Page : kBank5Page;
        if (wanted >= 2)
            otherPage = shows7 ? kBank5Page : kBank7Page;
    } else if (machine == Machine::Timex && (ByteAt(file, kTimexPortFfAt) & 7) == 1) {
        shownAt = kTimexSecondScreenAt;
    }

    Page shown;
    Page other;
    bool cut = false;
    for (std::size_t at = pagesAt; at < file.size();) {
        if (file.size() - at < kPageHeaderSize) {
            cut = true;
            break;
        }
        const unsigned length = WordAt(file, at);
        const int number = ByteAt(file, at + 2);
        const bool packed = length != kUnpackedPageLength;
        const std::size_t dataSize = packed ? length : kPageSize;
        const std::size_t dataAt = at + kPageHeaderSize;
        if (file.size() - dataAt < dataSize) {
            cut = true;
            break;
        }
        Page* page = number == shownPage && !shown.found ? &shown : number == otherPage && !other.found ? &other : nullptr;
        if (page != nullptr)
            *page = Page{file.subspan(dataAt, dataSize), packed, true};
        if (shown.found && (otherPage < 0 || other.found))
            break;
        at = dataAt + dataSize;
    }
    if (!shown.found) {
        if (cut)
            throw NoScreen(kTruncatedSnapshot);
        return {};
    }

    std::optional<std::vector<std::byte>> screen = ScreenIn(shown.data, shown.packed, shownAt, false);
    if (!screen)
        throw NoScreen(kTruncatedSnapshot);
    std::vector<Inner> screens;
    screens.push_back(Inner{"scr", std::move(*screen), border});
    if (other.found)
        if (std::optional<std::vector<std::byte>> second = ScreenIn(other.data, other.packed, 0, false))
            screens.push_back(Inner{"scr", std::move(*second), border});
    return screens;
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    if (file.size() < kFirstHeaderSize)
        throw NoScreen(kTruncatedSnapshot);
    // Older writers left 255 here, meaning 1.
    const std::uint8_t flags = ByteAt(file, kFlagsAt) == 255 ? 1 : ByteAt(file, kFlagsAt);
    const int border = (flags >> 1) & 7;
    if (WordAt(file, kFirstPcAt) != 0)
        return Version1Screens(file, flags, border);
    return PagedScreens(file, wanted, border);
}

}  // namespace

extern const Container kZ80;
constexpr Container kZ80{Screens};

}  // namespace screen::detail
