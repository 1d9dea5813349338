// The ZX Spectrum screen file and its decoder.
//
// A screen file is a dump of the Spectrum's display memory: a 6144-byte pixel
// map in the video hardware's interleaved row order, then 768 attribute bytes,
// one per 8 x 8 cell. It carries no header. The decoder turns the bytes of a
// file of any length into a 256 x 192 bitmap in the Spectrum's eight colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace screen {

// Picture size in pixels.
inline constexpr int kWidth = 256;
inline constexpr int kHeight = 192;
inline constexpr std::size_t kPixelCount = std::size_t{kWidth} * kHeight;

// File layout.
inline constexpr std::size_t kBytesPerRow = 32;  // 8 pixels per byte, bit 7 leftmost
inline constexpr std::size_t kThirdSize = 2048;  // 64 pixel rows
inline constexpr std::size_t kPixelMapOffset = 0;
inline constexpr std::size_t kPixelMapSize = 6144;
inline constexpr std::size_t kAttributeOffset = kPixelMapOffset + kPixelMapSize;
inline constexpr std::size_t kAttributeSize = 768;  // 24 rows of 32 cells
inline constexpr std::size_t kFileSize = kAttributeOffset + kAttributeSize;  // 6912

// Attribute byte: INK in bits 0-2, PAPER in bits 3-5. BRIGHT (bit 6) and
// FLASH (bit 7) are ignored: one intensity, nothing blinks.
inline constexpr std::uint8_t kInkMask = 0x07;
inline constexpr int kPaperShift = 3;

// What a file too short to hold them shows: missing pixel bytes are clear,
// missing attributes are INK 7 on PAPER 0, so a bare pixel map reads white
// on black.
inline constexpr std::uint8_t kMissingPixelByte = 0x00;
inline constexpr std::uint8_t kMissingAttribute = 0x07;

// A pixel is 0xTTRRGGBB: red, green, blue, and a top byte the caller chooses.
using Pixel = std::uint32_t;

// Ink/paper palette, indexed by INK or PAPER, top byte 0.
inline constexpr std::array<Pixel, 8> kPalette = {
    0x00000000,  // 0 black
    0x000000FF,  // 1 blue
    0x00FF0000,  // 2 red
    0x00FF00FF,  // 3 magenta
    0x0000FF00,  // 4 green
    0x0000FFFF,  // 5 cyan
    0x00FFFF00,  // 6 yellow
    0x00FFFFFF,  // 7 white
};

// Top byte of every decoded pixel: 0 gives the plain 0x00RRGGBB bitmap;
// opaque gives what 32-bit RGB image formats (Qt's RGB32) expect.
enum class TopByte : Pixel { Zero = 0x00000000, Opaque = 0xFF000000 };

// File offset of the first byte of pixel row y (0 = top).
//
// The row number y = [t t c c c p p p] (third t, cell row c within the
// third, pixel line p within the cell) sits in the offset with its two
// low fields swapped:
//
//   offset = [t t p p p c c c] [0 0 0 0 0]     (the low 5 bits: byte in row)
//           = 2048 t + 256 p + 32 c
constexpr std::size_t PixelRowOffset(int y)
{
    const auto row = static_cast<std::size_t>(y);
    const std::size_t third = row >> 6;
    const std::size_t cellRow = (row >> 3) & 7;
    const std::size_t line = row & 7;
    return kPixelMapOffset + third * kThirdSize + line * 256 + cellRow * kBytesPerRow;
}

// File offset of the attribute byte of cell row y / 8.
constexpr std::size_t AttributeRowOffset(int y)
{
    return kAttributeOffset + static_cast<std::size_t>(y / 8) * kBytesPerRow;
}

// Decodes a screen file of any length into `out`, row 0 at the top, each row
// kWidth pixels. Reads no byte past the end of `file`, nor past offset 6911.
void Decode(std::span<const std::byte> file, std::span<Pixel, kPixelCount> out,
            TopByte top = TopByte::Zero) noexcept;

}  // namespace screen
