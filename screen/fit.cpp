#include "fit.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace screen {

namespace {

// Where one new pixel takes its old ones from along a side: old pixels
// first .. first + weights.size() - 1, each weighted by how many of the
// 1 / `to` parts of it lie in the new pixel (the weights add up to `from`).
struct Span {
    std::size_t first = 0;
    std::vector<std::uint32_t> weights;
};

std::vector<Span> Spans(std::size_t from, std::size_t to)
{
    std::vector<Span> spans(to);
    for (std::size_t i = 0; i < to; ++i) {
        // In units of 1 / to of an old pixel, new pixel i covers
        // [i * from, (i + 1) * from) and old pixel s covers [s * to, (s + 1) * to).
        const std::size_t begin = i * from, end = (i + 1) * from;
        spans[i].first = begin / to;
        for (std::size_t s = begin / to; s * to < end; ++s)
            spans[i].weights.push_back(
                static_cast<std::uint32_t>(std::min((s + 1) * to, end) - std::max(s * to, begin)));
    }
    return spans;
}

// One old row's red, green and blue sums for each new column, weighted
// `width` times over.
void SumAcross(const Pixel* row, const std::vector<Span>& across, std::vector<std::uint32_t>& sums)
{
    std::uint32_t* out = sums.data();
    for (const Span& span : across) {
        std::uint32_t red = 0, green = 0, blue = 0;
        for (std::size_t k = 0; k < span.weights.size(); ++k) {
            const Pixel colour = row[span.first + k];
            red += span.weights[k] * ((colour >> 16) & 0xFF);
            green += span.weights[k] * ((colour >> 8) & 0xFF);
            blue += span.weights[k] * (colour & 0xFF);
        }
        *out++ = red;
        *out++ = green;
        *out++ = blue;
    }
}

}  // namespace

PictureSize Fitted(PictureSize natural, const Fit& fit) noexcept
{
    if (fit.size > 0)
        return {fit.size, std::max(1, fit.size * natural.height / natural.width)};
    return {natural.width * fit.scale, natural.height * fit.scale};
}

int WholeScale(PictureSize natural, PictureSize fitted) noexcept
{
    const int scale = fitted.width / natural.width;
    return scale > 0 && fitted == PictureSize{natural.width * scale, natural.height * scale} ? scale : 0;
}

IndexedPicture Enlarged(const IndexedPicture& picture, PictureSize size)
{
    IndexedPicture enlarged{size.width, size.height, {}, picture.palette};
    enlarged.indices.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    std::uint8_t* out = enlarged.indices.data();
    for (int y = 0; y < size.height; ++y) {
        const std::uint8_t* row = picture.indices.data() +
                                  static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.height) /
                                      static_cast<std::size_t>(size.height) * static_cast<std::size_t>(picture.width);
        for (int x = 0; x < size.width; ++x)
            *out++ = row[static_cast<std::size_t>(x) * static_cast<std::size_t>(picture.width) /
                         static_cast<std::size_t>(size.width)];
    }
    return enlarged;
}

std::vector<Pixel> ShrinkByArea(std::span<const Pixel> pixels, int width, int height, int toWidth, int toHeight)
{
    // Up to 65536 wide, a row's sums fit 32 bits.
    if (width < 1 || height < 1 || toWidth < 1 || toHeight < 1 || toWidth > width || toHeight > height ||
        width > 65536)
        throw std::invalid_argument("a picture up to 65536 wide shrinks to a size from 1 x 1 to its own");
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const auto newW = static_cast<std::size_t>(toWidth), newH = static_cast<std::size_t>(toHeight);
    if (pixels.size() / w < h)
        throw std::invalid_argument("fewer pixels than the picture's size");

    // Across each old row, then down: each new row the weighted sum of the
    // old rows it covers, `width` x `height` times the mean.
    const std::vector<Span> across = Spans(w, newW);
    const std::vector<Span> down = Spans(h, newH);
    const std::uint64_t whole = static_cast<std::uint64_t>(w) * h;
    std::vector<std::uint32_t> rowSums(newW * 3);
    std::vector<std::uint64_t> sums(newW * 3);
    std::vector<Pixel> shrunk(newW * newH);
    for (std::size_t y = 0; y < newH; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (std::size_t k = 0; k < down[y].weights.size(); ++k) {
            SumAcross(pixels.data() + (down[y].first + k) * w, across, rowSums);
            for (std::size_t i = 0; i < sums.size(); ++i)
                sums[i] += std::uint64_t{down[y].weights[k]} * rowSums[i];
        }
        for (std::size_t x = 0; x < newW; ++x) {
            Pixel colour = 0;
            for (std::size_t c = 0; c < 3; ++c)
                colour = colour << 8 | static_cast<Pixel>((sums[x * 3 + c] + whole / 2) / whole);
            shrunk[y * newW + x] = colour;
        }
    }
    return shrunk;
}

}  // namespace screen
