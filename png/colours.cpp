// Colour pictures: those of at most 256 colours as palette pictures (a
// smoothed reduction of a screen often is one), the others as 24-bit
// colour, each row taking whichever of the five filters gives the smallest
// sum of its bytes as signed distances from zero, the rule libpng and the
// PNG format suggest.
#include "png.h"

#include "checked.h"
#include "chunks.h"

#include <array>
#include <optional>
#include <cstdlib>

namespace png {

using namespace detail;

namespace {

constexpr std::size_t kBytesPerPixel = 3;

std::uint8_t Paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Filter `type` of `row` (bytes, the row above `up`) into `out`; returns
// the sum of the filtered bytes as distances from zero.
unsigned long Filter(int type, const std::uint8_t* row, const std::uint8_t* up, std::size_t size, std::uint8_t* out)
{
    unsigned long sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        const int above = up[i];
        const int upLeft = i >= kBytesPerPixel ? up[i - kBytesPerPixel] : 0;
        int predicted = 0;
        switch (type) {
        case 1: predicted = left; break;
        case 2: predicted = above; break;
        case 3: predicted = (left + above) / 2; break;
        case 4: predicted = Paeth(left, above, upLeft); break;
        default: break;
        }
        const auto value = static_cast<std::uint8_t>(row[i] - predicted);
        out[i] = value;
        sum += value < 128 ? value : 256u - value;
    }
    return sum;
}

struct Paletted {
    std::vector<std::uint8_t> indices;
    std::vector<Colour> palette;
};

// The picture as indices into its colours, in the order they first appear;
// nothing when it has more than 256.
std::optional<Paletted> AsPalette(const ColourPicture& picture, std::uint32_t width, std::uint32_t height)
{
    // Open addressing, twice the slots the palette can fill; a slot holds
    // its colour with the top byte set, 0 when free.
    constexpr std::size_t kSlots = 512;
    constexpr Colour kUsed = 0xFF000000;
    std::array<Colour, kSlots> keys{};
    std::array<std::uint8_t, kSlots> slotIndex{};
    Paletted paletted;
    paletted.indices.resize(Multiply(width, height));
    std::uint8_t* out = paletted.indices.data();
    for (std::size_t y = 0; y < height; ++y) {
        const Colour* row = picture.pixels + y * picture.stride;
        for (std::size_t x = 0; x < width; ++x) {
            const Colour key = (row[x] & 0xFFFFFF) | kUsed;
            std::size_t slot = (key * 0x9E3779B1u) >> 23;  // the top 9 bits
            while (keys[slot] != 0 && keys[slot] != key)
                slot = (slot + 1) % kSlots;
            if (keys[slot] == 0) {
                if (paletted.palette.size() == 256)
                    return std::nullopt;
                keys[slot] = key;
                slotIndex[slot] = static_cast<std::uint8_t>(paletted.palette.size());
                paletted.palette.push_back(key & 0xFFFFFF);
            }
            *out++ = slotIndex[slot];
        }
    }
    return paletted;
}

}  // namespace

std::vector<std::uint8_t> EncodeColours(const ColourPicture& picture, int level)
{
    const std::uint32_t width = Side(picture.width, 1);
    const std::uint32_t height = Side(picture.height, 1);
    if (picture.pixels == nullptr || picture.stride < width)
        throw std::invalid_argument("rows overlap or are missing");
    if (const std::optional<Paletted> paletted = AsPalette(picture, width, height))
        return EncodeIndexed({picture.width, picture.height, paletted->indices.data(), width, paletted->palette}, 1,
                             level);
    const std::size_t rowBytes = RowBytes(width, 8 * kBytesPerPixel);
    const std::size_t size = rowBytes - 1;
    std::vector<std::uint8_t> rows(Multiply(rowBytes, height));
    std::vector<std::uint8_t> current(size), above(size, 0), trial(size);

    for (std::size_t y = 0; y < height; ++y) {
        const Colour* pixels = picture.pixels + y * picture.stride;
        for (std::size_t x = 0; x < width; ++x) {
            current[3 * x] = static_cast<std::uint8_t>(pixels[x] >> 16);
            current[3 * x + 1] = static_cast<std::uint8_t>(pixels[x] >> 8);
            current[3 * x + 2] = static_cast<std::uint8_t>(pixels[x]);
        }
        std::uint8_t* row = rows.data() + y * rowBytes;
        unsigned long best = Filter(0, current.data(), above.data(), size, row + 1);
        row[0] = 0;
        for (int type = 1; type <= 4; ++type) {
            const unsigned long sum = Filter(type, current.data(), above.data(), size, trial.data());
            if (sum < best) {
                best = sum;
                row[0] = static_cast<std::uint8_t>(type);
                std::copy(trial.begin(), trial.end(), row + 1);
            }
        }
        current.swap(above);
    }

    PngFile file(width, height, 8, ColourType::Colour);
    file.ImageData(rows, level);
    return file.Finish();
}

}  // namespace png
