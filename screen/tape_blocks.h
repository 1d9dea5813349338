// What .tap and .tzx share: the blocks the machine's tape loader reads
// (a flag byte, the data, a checksum byte) and which of them hold a screen.
#pragma once

#include "game_bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace screen::detail {

// Collects the screens of a tape's blocks, given in tape order. A standard
// header naming a 6912-byte code file at 16384 (what SAVE ... SCREEN$
// writes) makes the next block's data a screen; a block of 6912 data bytes
// with no header before it is one too. Checksums are not checked: a block
// that fails one still holds its bytes.
class TapeScreens {
public:
    explicit TapeScreens(std::size_t wanted) : wanted_(wanted) {}

    // One block: its flag byte, data and checksum byte.
    void add(std::span<const std::byte> block)
    {
        const Pending pending = std::exchange(pending_, Pending::None);
        if (pending == Pending::Screen && block.size() >= 1 + kGameScreenSize) {
            keep(block.subspan(1, kGameScreenSize));
            return;
        }
        if (block.size() == kHeaderBlockSize && block[0] == std::byte{0}) {
            pending_ = IsScreenHeader(block) ? Pending::Screen : Pending::Other;
            return;
        }
        // A header's own data block is that file's, whatever its length.
        if (pending == Pending::None && block.size() == 1 + kGameScreenSize + 1)
            keep(block.subspan(1, kGameScreenSize));
    }

    bool full() const noexcept { return screens_.size() >= wanted_; }
    std::vector<Inner> take() { return std::move(screens_); }

private:
    // Flag, type, name (10), length, start, second parameter, checksum.
    static constexpr std::size_t kHeaderBlockSize = 19;
    static constexpr std::uint8_t kCodeType = 3;
    static constexpr std::uint64_t kScreenStart = 16384;

    enum class Pending { None, Screen, Other };

    static bool IsScreenHeader(std::span<const std::byte> block) noexcept
    {
        return std::to_integer<std::uint8_t>(block[1]) == kCodeType &&
               LittleEndian(block, 12, 2) == kGameScreenSize && LittleEndian(block, 14, 2) == kScreenStart;
    }

    void keep(std::span<const std::byte> bytes)
    {
        screens_.push_back(Inner{"scr", std::vector<std::byte>(bytes.begin(), bytes.end()), -1});
    }

    std::size_t wanted_;
    Pending pending_ = Pending::None;
    std::vector<Inner> screens_;
};

}  // namespace screen::detail
