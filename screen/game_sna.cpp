// .sna snapshots: a 27-byte header, then memory from 0x4000 on. A 128K
// file goes on with the PC, port 0x7FFD, a TR-DOS byte and the banks not
// yet saved, in ascending order.
#include "game_bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace screen::detail {

namespace {

constexpr std::size_t kHeaderSize = 27;
constexpr std::size_t kBorderAt = 26;
constexpr std::size_t kBankSize = 16384;
constexpr std::size_t k48kSize = kHeaderSize + 3 * kBankSize;  // 49179
constexpr std::size_t kPort7ffdAt = k48kSize + 2;
constexpr std::size_t kLaterBanksAt = k48kSize + 4;
// The shortest 128K file: five later banks, when the paged bank is neither 2 nor 5.
constexpr std::size_t kShortest128kSize = kLaterBanksAt + 5 * kBankSize;  // 131103

// Where bank 7 starts: as the paged bank, or the last of the later banks
// (7 being the highest), after five of them or six when the paged bank
// is 2 or 5 and so saved twice.
std::size_t Bank7At(unsigned paged)
{
    if (paged == 7)
        return kHeaderSize + 2 * kBankSize;
    const std::size_t laterBefore7 = (paged == 2 || paged == 5) ? 5 : 4;
    return kLaterBanksAt + laterBefore7 * kBankSize;
}

Inner ScreenAt(std::span<const std::byte> file, std::size_t at, int border)
{
    const std::span<const std::byte> bytes = file.subspan(at, kGameScreenSize);
    return Inner{"scr", std::vector<std::byte>(bytes.begin(), bytes.end()), border};
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    if (file.size() < k48kSize)
        throw NoScreen(kTruncatedSnapshot);
    const int border = ByteAt(file, kBorderAt) & 7;
    const std::size_t bank5At = kHeaderSize;
    // Longer than 48K but too short for 128K: a 48K file with bytes after it.
    if (file.size() < kShortest128kSize)
        return {ScreenAt(file, bank5At, border)};

    const std::uint8_t port7ffd = ByteAt(file, kPort7ffdAt);
    const std::size_t bank7At = Bank7At(port7ffd & 7u);
    const bool shows7 = (port7ffd & 0x08) != 0;
    const std::size_t shownAt = shows7 ? bank7At : bank5At;
    const std::size_t otherAt = shows7 ? bank5At : bank7At;
    const auto holds = [&](std::size_t at) { return at + kGameScreenSize <= file.size(); };
    if (!holds(shownAt))
        throw NoScreen(kTruncatedSnapshot);
    std::vector<Inner> screens;
    screens.push_back(ScreenAt(file, shownAt, border));
    if (wanted >= 2 && holds(otherAt))
        screens.push_back(ScreenAt(file, otherAt, border));
    return screens;
}

}  // namespace

extern const Container kSna;
constexpr Container kSna{Screens};

}  // namespace screen::detail
