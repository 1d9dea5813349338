// Palette pictures: indices packed at the palette's bit depth, filtered
// "none" as the PNG format recommends for palettes; the rows that repeat a
// row for the enlargement are "up", all zeros, which cost deflate next to
// nothing (measured: plain copies take deflate's fast levels up to twice
// the bytes at --scale 16). Measured on screens at levels 4, 9 and 12,
// every other choice writes more: "up" for natural rows equal to the one
// above (+0.5 %), "sub" throughout (+13 to +20 %), "up" throughout
// (+56 to +74 %), the filter of least sum per row as for photographs
// (+19 to +28 %), and the smaller of each picture's "none" and its best
// other choice saves 0.02 %. Animations of such pictures too.
#include "png.h"

#include "checked.h"
#include "chunks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace png {

using namespace detail;

int BitDepthFor(std::size_t colours)
{
    for (const int bits : {1, 2, 4})
        if (colours <= (std::size_t{1} << bits))
            return bits;
    return 8;
}

namespace {

constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

// `count` indices packed `Bits` to a byte, the leftmost pixel in the high
// bits, the last byte's unused bits clear.
template <unsigned Bits>
void Pack(const std::uint8_t* indices, std::size_t count, std::uint8_t* out)
{
    constexpr std::size_t kPerByte = 8 / Bits;
    const std::size_t whole = count / kPerByte;
    for (std::size_t i = 0; i < whole; ++i) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < kPerByte; ++k)
            byte = (byte << Bits) | indices[i * kPerByte + k];
        out[i] = static_cast<std::uint8_t>(byte);
    }
    if (const std::size_t left = count - whole * kPerByte; left != 0) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < kPerByte; ++k)
            byte = (byte << Bits) | (k < left ? indices[whole * kPerByte + k] : 0u);
        out[whole] = static_cast<std::uint8_t>(byte);
    }
}

void Pack(unsigned bits, const std::uint8_t* indices, std::size_t count, std::uint8_t* out)
{
    switch (bits) {
    case 1: Pack<1>(indices, count, out); break;
    case 2: Pack<2>(indices, count, out); break;
    case 4: Pack<4>(indices, count, out); break;
    default: std::memcpy(out, indices, count); break;
    }
}

// Source row `indices` (width pixels) each repeated `scale` times, into
// `wide`.
void Widen(const std::uint8_t* indices, std::size_t width, std::size_t scale, std::uint8_t* wide)
{
    for (std::size_t x = 0; x < width; ++x, wide += scale)
        std::memset(wide, indices[x], scale);
}

void CheckIndices(const IndexedPicture& picture)
{
    if (picture.palette.empty() || picture.palette.size() > 256)
        throw std::invalid_argument("a palette holds 1 to 256 colours");
    if (picture.indices == nullptr || picture.stride < static_cast<std::size_t>(picture.width))
        throw std::invalid_argument("rows overlap or are missing");
    std::uint8_t highest = 0;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.indices + static_cast<std::size_t>(y) * picture.stride;
        highest = std::max(highest, *std::max_element(row, row + picture.width));
    }
    if (highest >= picture.palette.size())
        throw std::invalid_argument("an index outside the palette");
}

// The colours that `frames` use, in the palette's order, and each old
// index's new one: what the slowest level writes, a smaller palette and,
// for pictures of up to two or four colours, fewer bits a pixel. (Measured
// on screens: 2 % of --best's bytes.)
struct UsedColours {
    std::vector<Colour> palette;
    std::array<std::uint8_t, 256> index{};
};

UsedColours ColoursUsed(std::span<const IndexedPicture> frames)
{
    std::array<bool, 256> used{};
    for (const IndexedPicture& frame : frames)
        for (int y = 0; y < frame.height; ++y) {
            const std::uint8_t* row = frame.indices + static_cast<std::size_t>(y) * frame.stride;
            for (int x = 0; x < frame.width; ++x)
                used[row[x]] = true;
        }
    UsedColours colours;
    const std::span<const Colour> palette = frames.front().palette;
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (used[i]) {
            colours.index[i] = static_cast<std::uint8_t>(colours.palette.size());
            colours.palette.push_back(palette[i]);
        }
    return colours;
}

// `frame`'s indices through `index`, in rows of `width`.
std::vector<std::uint8_t> Renumbered(const IndexedPicture& frame, const std::array<std::uint8_t, 256>& index)
{
    const auto width = static_cast<std::size_t>(frame.width);
    std::vector<std::uint8_t> indices(Multiply(width, static_cast<std::size_t>(frame.height)));
    for (std::size_t y = 0; y < static_cast<std::size_t>(frame.height); ++y) {
        const std::uint8_t* row = frame.indices + y * frame.stride;
        for (std::size_t x = 0; x < width; ++x)
            indices[y * width + x] = index[row[x]];
    }
    return indices;
}

std::vector<std::uint8_t> PaletteBytes(std::span<const Colour> palette)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(palette.size() * 3);
    for (const Colour colour : palette)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour)});
    return bytes;
}

// The picture's rows, enlarged, packed and filtered, as deflate takes them.
struct FilteredRows {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
};

FilteredRows Filtered(const IndexedPicture& picture, std::uint32_t width, std::size_t repeat, unsigned bits)
{
    const std::size_t rowBytes = RowBytes(width, bits);
    FilteredRows rows{nullptr, Multiply(rowBytes, Multiply(static_cast<std::size_t>(picture.height), repeat))};
    rows.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(rows.size);
    const auto sourceWidth = static_cast<std::size_t>(picture.width);
    std::vector<std::uint8_t> wide(repeat > 1 ? width : 0);
    std::uint8_t* row = rows.bytes.get();
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        const std::uint8_t* indices = picture.indices + y * picture.stride;
        if (repeat > 1) {
            Widen(indices, sourceWidth, repeat, wide.data());
            indices = wide.data();
        }
        row[0] = kFilterNone;
        Pack(bits, indices, width, row + 1);
        row += rowBytes;
        for (std::size_t copy = 1; copy < repeat; ++copy, row += rowBytes) {
            row[0] = kFilterUp;
            std::memset(row + 1, 0, rowBytes - 1);
        }
    }
    return rows;
}

// An animation is the still picture's chunks with an animation control
// chunk after the header, a frame control chunk before each frame, and
// the frames after the first in frame data chunks (APNG). One frame is a
// plain PNG. `trimmed`: the palette holds only the colours used.
std::vector<std::uint8_t> Encode(std::span<const IndexedPicture> frames, unsigned delayMilliseconds, int scale,
                                 int level, bool trimmed)
{
    if (frames.empty())
        throw std::invalid_argument("an animation of no frames");
    const IndexedPicture& first = frames.front();
    const std::uint32_t width = Side(first.width, scale);
    const std::uint32_t height = Side(first.height, scale);
    for (const IndexedPicture& frame : frames) {
        if (frame.width != first.width || frame.height != first.height ||
            !std::equal(frame.palette.begin(), frame.palette.end(), first.palette.begin(), first.palette.end()))
            throw std::invalid_argument("frames differ in size or palette");
        CheckIndices(frame);
    }
    if (frames.size() > kPngLimit || delayMilliseconds > 0xFFFF)
        throw std::length_error("animation too long for PNG");
    if (level >= kBestLevel && !trimmed) {
        const UsedColours used = ColoursUsed(frames);
        if (used.palette.size() < first.palette.size()) {
            std::vector<std::vector<std::uint8_t>> indices;
            std::vector<IndexedPicture> renumbered;
            indices.reserve(frames.size());
            for (const IndexedPicture& frame : frames) {
                indices.push_back(Renumbered(frame, used.index));
                renumbered.push_back({frame.width, frame.height, indices.back().data(),
                                      static_cast<std::size_t>(frame.width), used.palette});
            }
            return Encode(renumbered, delayMilliseconds, scale, level, true);
        }
    }
    const auto bits = static_cast<unsigned>(BitDepthFor(first.palette.size()));
    const bool animated = frames.size() > 1;

    PngFile file(width, height, bits, ColourType::Palette);
    std::uint32_t sequence = 0;  // of frame control and frame data chunks
    if (animated) {
        std::vector<std::uint8_t> control;
        PutBigEndian(control, static_cast<std::uint32_t>(frames.size()));
        PutBigEndian(control, 0);  // plays: forever
        file.Chunk("acTL", control);
    }
    file.Chunk("PLTE", PaletteBytes(first.palette));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (animated) {
            // The whole picture, shown delayMilliseconds / 1000 s, replacing
            // the frame before it.
            std::vector<std::uint8_t> control;
            for (const std::uint32_t field : {sequence++, width, height, 0u, 0u})
                PutBigEndian(control, field);
            control.insert(control.end(), {static_cast<std::uint8_t>(delayMilliseconds >> 8),
                                           static_cast<std::uint8_t>(delayMilliseconds), 0x03, 0xE8, 0, 0});
            file.Chunk("fcTL", control);
        }
        const FilteredRows rows = Filtered(frames[i], width, static_cast<std::size_t>(scale), bits);
        if (i == 0)
            file.ImageData({rows.bytes.get(), rows.size}, level);
        else
            file.FrameData({rows.bytes.get(), rows.size}, level, sequence);
    }
    return file.Finish();
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexed(const IndexedPicture& picture, int scale, int level)
{
    return EncodeIndexedAnimation({&picture, 1}, 0, scale, level);
}

std::vector<std::uint8_t> EncodeIndexedAnimation(std::span<const IndexedPicture> frames, unsigned delayMilliseconds,
                                                 int scale, int level)
{
    return Encode(frames, delayMilliseconds, scale, level, false);
}

}  // namespace png
