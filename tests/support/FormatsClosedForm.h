// The expected picture of every screen format, pixel by pixel, straight from
// the formats' definitions and independent of the decoder:
//   screen           pixel byte 2048 (y / 64) + 256 (y % 8) + 32 ((y / 8) % 8) + x / 8,
//                    bit 7 - x % 8; attribute 6144 + 32 (y / 8) + x / 8 (short
//                    files: clear pixels, attributes 0x07)
//   timex-hicolour   attribute 6144 + the pixel byte's own offset
//   multicolour-8x1  attribute 6144 + 32 y + x / 8          (.mlt)
//   multicolour-8x2  attribute 6144 + 32 (y / 2) + x / 8    (.ifl)
//   ulaplus          colour = palette byte 6912 + 16 (2 FLASH + BRIGHT) + INK, or
//                    + 8 + PAPER; GGGRRRBB, blue's third bit the OR of its two,
//                    level v as round(255 v / 7)
//   timex-hires      512 x 384, row Y from pixel row Y / 2; byte column k from
//                    map k % 2 at column k / 2; INK bits 3-5 of byte 12288,
//                    PAPER 7 - INK, full intensity
//   gigascreen       each channel (a + b) / 2 of the two screens' colours
//   next-hicolour    as timex-hicolour (.shc)
//   next-hires       as timex-hires (.shr)
//   layer2           byte 256 y + x is the colour %RRRGGGBB, blue's low bit
//                    the OR of its two; level v as round(255 v / 7)
//   layer2-palette   byte 512 + 256 y + x is entry i of the palette: bytes
//                    2 i (%RRRGGGBB) and 2 i + 1 (blue's low bit in bit 0)
// Colours: plain = every channel 0 or 255, BRIGHT and FLASH ignored;
// spectrum = 0xD7, or 0xFF for BRIGHT; in the flash phase FLASH cells swap
// ink and paper. A valid +3DOS header (128 bytes) is skipped first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace closed_form {

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
};

struct Look {
    bool spectrum = false;
    bool flashPhase = false;
};

inline unsigned ByteOr(const Bytes& file, std::size_t offset, unsigned missing)
{
    return offset < file.size() ? file[offset] : missing;
}

inline std::size_t PixelByteOffset(int x, int y)
{
    return static_cast<std::size_t>(2048 * (y / 64) + 256 * (y % 8) + 32 * ((y / 8) % 8) + x / 8);
}

inline bool PixelSet(const Bytes& file, std::size_t offset, int x)
{
    return (ByteOr(file, offset, 0x00) >> (7 - x % 8)) & 1;
}

// Colour number c (green 4, red 2, blue 1) with each present channel at `level`.
inline std::uint32_t Rgb(unsigned c, std::uint32_t level)
{
    return ((c >> 1) & 1) * (level << 16) + ((c >> 2) & 1) * (level << 8) + (c & 1) * level;
}

inline std::uint32_t AttributeColour(unsigned attribute, bool set, Look look)
{
    unsigned ink = attribute % 8, paper = attribute / 8 % 8;
    if (!look.spectrum)
        return Rgb(set ? ink : paper, 255);
    if (look.flashPhase && attribute >= 128) {
        const unsigned swap = ink;
        ink = paper;
        paper = swap;
    }
    return Rgb(set ? ink : paper, (attribute / 64) % 2 ? 0xFF : 0xD7);
}

inline std::uint32_t ScreenPixel(const Bytes& file, int x, int y, Look look, std::size_t attributeOffset)
{
    return AttributeColour(ByteOr(file, attributeOffset, 0x07), PixelSet(file, PixelByteOffset(x, y), x), look);
}

inline std::uint32_t UlaPlusLevel(unsigned v) { return static_cast<std::uint32_t>(std::lround(255.0 * v / 7.0)); }

inline bool ValidPlus3DosHeader(const Bytes& file)
{
    if (file.size() < 128 || std::string(file.begin(), file.begin() + 9) != "PLUS3DOS\x1A")
        return false;
    const std::uint64_t length = file[11] + 256u * file[12] + 65536u * file[13] + 16777216ull * file[14];
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += file[static_cast<std::size_t>(i)];
    return length == file.size() && sum % 256 == file[127];
}

// The picture of `file` read as `format` (one of the names above).
inline Picture Decode(const std::string& kind, const Bytes& whole, Look look)
{
    const std::string format = kind == "next-hicolour" ? "timex-hicolour" : kind == "next-hires" ? "timex-hires" : kind;
    const Bytes file = ValidPlus3DosHeader(whole) ? Bytes(whole.begin() + 128, whole.end()) : whole;
    const Bytes second(file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(6912, file.size())), file.end());
    Picture picture;
    picture.width = format == "timex-hires" ? 512 : 256;
    picture.height = format == "timex-hires" ? 384 : 192;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t cell = static_cast<std::size_t>(6144 + 32 * (y / 8) + x / 8);
            std::uint32_t colour = 0;
            if (format == "screen") {
                colour = ScreenPixel(file, x, y, look, cell);
            } else if (format == "timex-hicolour") {
                colour = ScreenPixel(file, x, y, look, 6144 + PixelByteOffset(x, y));
            } else if (format == "multicolour-8x1") {
                colour = ScreenPixel(file, x, y, look, static_cast<std::size_t>(6144 + 32 * y + x / 8));
            } else if (format == "multicolour-8x2") {
                colour = ScreenPixel(file, x, y, look, static_cast<std::size_t>(6144 + 32 * (y / 2) + x / 8));
            } else if (format == "ulaplus") {
                const unsigned attribute = file[cell];
                const unsigned bank = 16 * (2 * (attribute / 128) + (attribute / 64) % 2);
                const bool set = PixelSet(file, PixelByteOffset(x, y), x);
                const unsigned entry = file[6912 + bank + (set ? attribute % 8 : 8 + attribute / 8 % 8)];
                const unsigned blue = (entry % 4) * 2 + (entry % 4 != 0 ? 1 : 0);
                colour = (UlaPlusLevel(entry / 4 % 8) << 16) + (UlaPlusLevel(entry / 32) << 8) + UlaPlusLevel(blue);
            } else if (format == "timex-hires") {
                const int row = y / 2, column = x / 8;
                const std::size_t offset = static_cast<std::size_t>(column % 2) * 6144 + PixelByteOffset(8 * (column / 2), row);
                const unsigned ink = (file[12288] >> 3) & 7;
                colour = Rgb(PixelSet(file, offset, x) ? ink : 7 - ink, 255);
            } else if (format == "gigascreen") {
                const std::uint32_t a = ScreenPixel(file, x, y, look, cell);
                const std::uint32_t b = ScreenPixel(second, x, y, look, cell);
                for (int shift = 0; shift < 24; shift += 8)
                    colour += ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
            } else if (format == "layer2" || format == "layer2-palette") {
                const bool own = format == "layer2-palette";
                const unsigned index = file[(own ? 512u : 0u) + static_cast<std::size_t>(256 * y + x)];
                const unsigned entry = own ? file[2 * index] : index;
                const unsigned lowBlue = own ? file[2 * index + 1] % 2 : (index % 4 != 0 ? 1 : 0);
                colour = (UlaPlusLevel(entry / 32) << 16) + (UlaPlusLevel(entry / 4 % 8) << 8) +
                         UlaPlusLevel((entry % 4) * 2 + lowBlue);
            }
            picture.pixels.push_back(colour);
        }
    return picture;
}

}  // namespace closed_form
