// 24-bit colour pictures: each row takes whichever of the five filters
// gives the smallest sum of its bytes as signed distances from zero, the
// rule libpng and the PNG format suggest.
#include "png.h"

#include "checked.h"
#include "chunks.h"

#include <array>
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

}  // namespace

std::vector<std::uint8_t> EncodeColours(const ColourPicture& picture, int level)
{
    const std::uint32_t width = Side(picture.width, 1);
    const std::uint32_t height = Side(picture.height, 1);
    if (picture.pixels == nullptr || picture.stride < width)
        throw std::invalid_argument("rows overlap or are missing");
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
