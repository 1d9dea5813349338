#include "chunks.h"

#include "checked.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

namespace png::detail {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

namespace {

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;

// Making a compressor costs more than compressing a screen, and it keeps
// nothing between calls: each is lent out and given back, so a run makes
// one a level for each thread at work. Not thread_local: MinGW's
// destructors of thread_local objects crash as a worker thread ends.
class Compressors {
public:
    Compressor Take(int level)
    {
        constexpr int kLevels = 12;
        if (level < 1 || level > kLevels)
            throw std::invalid_argument("deflate level outside 1-12");
        {
            const std::lock_guard lock(mutex_);
            std::vector<Compressor>& kept = kept_[static_cast<std::size_t>(level)];
            if (!kept.empty()) {
                Compressor compressor = std::move(kept.back());
                kept.pop_back();
                return compressor;
            }
        }
        Compressor compressor(libdeflate_alloc_compressor(level));
        if (!compressor)
            throw std::bad_alloc();
        return compressor;
    }

    void GiveBack(int level, Compressor compressor) noexcept
    {
        const std::lock_guard lock(mutex_);
        try {
            kept_[static_cast<std::size_t>(level)].push_back(std::move(compressor));
        } catch (const std::bad_alloc&) {
            // Not kept: freed here.
        }
    }

private:
    std::mutex mutex_;
    std::array<std::vector<Compressor>, 13> kept_;
};

Compressors& KeptCompressors()
{
    static Compressors compressors;
    return compressors;
}

}  // namespace

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> rows, int level)
{
    Compressor compressor = KeptCompressors().Take(level);
    std::vector<std::uint8_t> stream(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
    const std::size_t size =
        libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), stream.data(), stream.size());
    KeptCompressors().GiveBack(level, std::move(compressor));
    if (size == 0)  // cannot happen with the bound's room; never write a broken file
        throw std::logic_error("deflate output exceeded its bound");
    stream.resize(size);
    return stream;
}

PngFile::PngFile(std::uint32_t width, std::uint32_t height, unsigned bitDepth, ColourType type)
{
    constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes_.assign(kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.push_back(static_cast<std::uint8_t>(bitDepth));
    header.push_back(static_cast<std::uint8_t>(type));
    header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filters, not interlaced
    Chunk("IHDR", header);
}

void PngFile::Chunk(std::string_view type, std::span<const std::uint8_t> data)
{
    if (type.size() != 4 || data.size() > kPngLimit)
        throw std::length_error("PNG chunk too large");
    bytes_.reserve(Add(bytes_.size(), Add(data.size(), 12)));
    PutBigEndian(bytes_, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = bytes_.size();
    bytes_.insert(bytes_.end(), type.begin(), type.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    const auto crc = static_cast<std::uint32_t>(libdeflate_crc32(0, bytes_.data() + typeAt, bytes_.size() - typeAt));
    PutBigEndian(bytes_, crc);
}

void PngFile::ImageData(std::span<const std::uint8_t> filtered, int level)
{
    const std::vector<std::uint8_t> stream = Deflate(filtered, level);
    // One chunk unless the stream outgrows PNG's largest.
    const std::span<const std::uint8_t> rest(stream);
    for (std::size_t at = 0; at < rest.size(); at += kPngLimit)
        Chunk("IDAT", rest.subspan(at, std::min<std::size_t>(kPngLimit, rest.size() - at)));
}

void PngFile::FrameData(std::span<const std::uint8_t> filtered, int level, std::uint32_t& sequence)
{
    const std::vector<std::uint8_t> stream = Deflate(filtered, level);
    constexpr std::size_t kLargest = kPngLimit - 4;  // the sequence number comes first
    std::vector<std::uint8_t> data;
    for (std::size_t at = 0; at < stream.size(); at += kLargest) {
        const std::size_t size = std::min(kLargest, stream.size() - at);
        data.clear();
        PutBigEndian(data, sequence++);
        data.insert(data.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                    stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        Chunk("fdAT", data);
    }
}

std::vector<std::uint8_t> PngFile::Finish()
{
    Chunk("IEND", {});
    return std::move(bytes_);
}

}  // namespace png::detail
