// A PNG's chunks, read without a PNG library, for tests of what the
// encoder writes: animation chunks that Qt's reader skips, and a frame of
// an animation made into a PNG of its own.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace png_chunks {

struct Chunk {
    QByteArray type;
    QByteArray data;
};

inline std::uint32_t BigEndian(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The chunks after the signature; what does not parse ends the list.
inline std::vector<Chunk> Chunks(const QByteArray& png)
{
    std::vector<Chunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = BigEndian(png, at);
        if (length > png.size() - at - 12)
            break;
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += length + 12;
    }
    return chunks;
}

inline QByteArray ChunkTypes(const std::vector<Chunk>& chunks)
{
    QByteArray types;
    for (const Chunk& chunk : chunks)
        types += (types.isEmpty() ? "" : " ") + chunk.type;
    return types;
}

inline std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray ChunkBytes(const QByteArray& type, const QByteArray& data)
{
    QByteArray bytes;
    const auto put = [&bytes](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(value >> shift);
    };
    put(static_cast<std::uint32_t>(data.size()));
    bytes += type + data;
    put(Crc32(type + data));
    return bytes;
}

// Frame `frame` (1 or later) of an animation of whole-picture frames as a
// still PNG: its frame data chunks, less their sequence numbers, as the
// image data of the animation's header and palette.
inline QByteArray FrameAsPng(const std::vector<Chunk>& chunks, int frame)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray data;
    int controls = 0;
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "IHDR" || chunk.type == "PLTE")
            png += ChunkBytes(chunk.type, chunk.data);
        else if (chunk.type == "fcTL")
            ++controls;
        else if (chunk.type == "fdAT" && controls == frame + 1)
            data += chunk.data.mid(4);
    }
    return png + ChunkBytes("IDAT", data) + ChunkBytes("IEND", {});
}

}  // namespace png_chunks
