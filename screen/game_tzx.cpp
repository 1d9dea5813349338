// A .tzx: "ZXTape!", 0x1A and the format's version, then blocks, each an ID
// byte and a body whose length the ID's layout gives. The blocks the
// machine's loader reads (standard speed, turbo, pure data) hold the bytes
// of a .tap's blocks; every other block is stepped over by its length, so
// jumps, loops and calls are never followed.
#include "games.h"
#include "tape_blocks.h"

#include <optional>
#include <string_view>

namespace screen::detail {

namespace {

constexpr std::string_view kSignature = "ZXTape!\x1A";
constexpr std::size_t kFileHeaderSize = 10;  // the signature, major and minor version

// The blocks that hold a .tap block's bytes after their fixed part.
bool HoldsLoaderBytes(std::uint8_t id) noexcept
{
    return id == 0x10 || id == 0x11 || id == 0x14;  // standard speed, turbo speed, pure data
}

// A block's body: its fixed part, then the length read at lengthAt
// (lengthBytes little-endian) times `unit` bytes.
struct BodyLayout {
    std::size_t fixed;
    std::size_t lengthAt = 0;
    std::size_t lengthBytes = 0;
    std::size_t unit = 1;
};

BodyLayout Layout(std::uint8_t id) noexcept
{
    switch (id) {
    case 0x10: return {0x04, 0x02, 2};  // standard speed
    case 0x11: return {0x12, 0x0F, 3};  // turbo speed
    case 0x12: return {0x04};  // pure tone
    case 0x13: return {0x01, 0x00, 1, 2};  // pulses
    case 0x14: return {0x0A, 0x07, 3};  // pure data
    case 0x15: return {0x08, 0x05, 3};  // direct recording
    case 0x20: return {0x02};  // pause
    case 0x21: return {0x01, 0x00, 1};  // group start
    case 0x22: return {0x00};  // group end
    case 0x23: return {0x02};  // jump
    case 0x24: return {0x02};  // loop start
    case 0x25: return {0x00};  // loop end
    case 0x26: return {0x02, 0x00, 2, 2};  // call sequence
    case 0x27: return {0x00};  // return
    case 0x28: return {0x02, 0x00, 2};  // select
    case 0x30: return {0x01, 0x00, 1};  // text
    case 0x31: return {0x02, 0x01, 1};  // message
    case 0x32: return {0x02, 0x00, 2};  // archive info
    case 0x33: return {0x01, 0x00, 1, 3};  // hardware type
    case 0x34: return {0x08};  // emulation info
    case 0x35: return {0x14, 0x10, 4};  // custom info
    case 0x40: return {0x04, 0x01, 3};  // snapshot
    case 0x5A: return {0x09};  // glue: another tape's header
    // Every other block (CSW, generalized data, the set-signal and stop
    // blocks, and those defined later) starts with its length in four bytes.
    default: return {0x04, 0x00, 4};
    }
}

// The length of the block's body at `offset` (after its ID), if the file
// holds all of it.
std::optional<std::size_t> BodySize(std::span<const std::byte> file, std::size_t offset, std::uint8_t id) noexcept
{
    const BodyLayout layout = Layout(id);
    const std::size_t left = file.size() - offset;
    if (layout.lengthAt + layout.lengthBytes > left)
        return std::nullopt;
    const std::uint64_t counted = LittleEndian(file, offset + layout.lengthAt, layout.lengthBytes);
    const std::uint64_t size = layout.fixed + counted * layout.unit;
    if (size > left)
        return std::nullopt;
    return static_cast<std::size_t>(size);
}

std::vector<Inner> Screens(std::span<const std::byte> file, std::size_t wanted, Formats)
{
    if (file.size() < kFileHeaderSize ||
        std::string_view(reinterpret_cast<const char*>(file.data()), kSignature.size()) != kSignature)
        return {};
    TapeScreens screens(wanted);
    std::size_t offset = kFileHeaderSize;
    while (!screens.full() && offset < file.size()) {
        const auto id = std::to_integer<std::uint8_t>(file[offset++]);
        const std::optional<std::size_t> size = BodySize(file, offset, id);
        if (!size)
            break;  // cut short, or a length that lies
        if (HoldsLoaderBytes(id)) {
            const std::size_t fixed = Layout(id).fixed;
            screens.add(file.subspan(offset + fixed, *size - fixed));
        }
        offset += *size;
    }
    return screens.take();
}

}  // namespace

extern const Container kTzx;
constexpr Container kTzx{Screens};

}  // namespace screen::detail
