#include "screen.h"

#include "decode_paths.h"

#include <algorithm>

namespace screen {

namespace detail {

// Eight pixels of one pixel byte: set bits take the cell's ink, clear bits its
// paper. A plain select, which compilers turn into vector compares.
void DecodePortable(const std::uint8_t* file, Pixel* out, Pixel top) noexcept
{
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* pixels = file + PixelRowOffset(y);
        const std::uint8_t* attributes = file + AttributeRowOffset(y);
        Pixel* row = out + static_cast<std::size_t>(y) * kWidth;
        for (std::size_t b = 0; b < kBytesPerRow; ++b) {
            const Pixel ink = kPalette[attributes[b] & kInkMask] | top;
            const Pixel paper = kPalette[(attributes[b] >> kPaperShift) & kInkMask] | top;
            for (int i = 0; i < 8; ++i)
                row[8 * b + i] = (pixels[b] & (0x80u >> i)) ? ink : paper;
        }
    }
}

const std::uint8_t* CompleteScreen(std::span<const std::uint8_t> file,
                                   std::array<std::uint8_t, kFileSize>& padded) noexcept
{
    if (file.size() >= kFileSize)
        return file.data();
    std::fill_n(padded.begin() + kPixelMapOffset, kPixelMapSize, kMissingPixelByte);
    std::fill_n(padded.begin() + kAttributeOffset, kAttributeSize, kMissingAttribute);
    std::copy(file.begin(), file.end(), padded.begin());
    return padded.data();
}

}  // namespace detail

void Decode(std::span<const std::byte> file, std::span<Pixel, kPixelCount> out, TopByte top) noexcept
{
    std::array<std::uint8_t, kFileSize> padded;
    const std::uint8_t* bytes =
        detail::CompleteScreen({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, padded);
    detail::FastestDecodePath()(bytes, out.data(), static_cast<Pixel>(top));
}

}  // namespace screen
