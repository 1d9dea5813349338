// The PNG file around the pixels: signature, chunks with their CRCs, and
// the deflated image data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace png::detail {

// `value` appended to `out` most significant byte first, as PNG holds
// numbers.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value);

// PNG colour types this encoder writes.
enum class ColourType : std::uint8_t { Colour = 2, Palette = 3 };

class PngFile {
public:
    // Begins the file: the signature and the header chunk.
    PngFile(std::uint32_t width, std::uint32_t height, unsigned bitDepth, ColourType type);

    // A chunk of type `type` (four letters) holding `data`.
    void Chunk(std::string_view type, std::span<const std::uint8_t> data);

    // The filtered rows, deflated at `level`, as image data chunks.
    void ImageData(std::span<const std::uint8_t> filtered, int level);

    // The same as an animation's frame data chunks, each numbered from
    // `sequence` on.
    void FrameData(std::span<const std::uint8_t> filtered, int level, std::uint32_t& sequence);

    // Ends the file and hands it over.
    std::vector<std::uint8_t> Finish();

private:
    std::vector<std::uint8_t> bytes_;
};

// `rows` deflated at `level` (1-12) into a zlib stream.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> rows, int level);

}  // namespace png::detail
