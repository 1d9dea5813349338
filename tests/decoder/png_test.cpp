// The PNG encoder: palette pictures at each bit depth, size, enlargement
// and odd width, and colour pictures, read back by Qt's PNG reader (libpng)
// and checked by pngcheck; and the pictures it refuses.
#include "png.h"
#include "support/PngChunks.h"

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Indexed {
    int width, height;
    std::vector<std::uint8_t> indices;
    std::vector<png::Colour> palette;

    png::IndexedPicture View() const
    {
        return {width, height, indices.data(), static_cast<std::size_t>(width), palette};
    }
};

// Random indices below `colours`, with runs as pictures have, and as many
// distinct colours.
Indexed RandomIndexed(int width, int height, std::size_t colours, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Indexed picture{width, height, {}, {}};
    for (std::size_t i = 0; i < colours; ++i)
        picture.palette.push_back(static_cast<png::Colour>(random() & 0xFFFFFF) ^ static_cast<png::Colour>(i));
    std::uint8_t index = 0;
    for (int i = 0; i < width * height; ++i) {
        if (random() % 3 == 0)
            index = static_cast<std::uint8_t>(random() % colours);
        picture.indices.push_back(index);
    }
    // Both ends of the palette, where packing goes wrong first.
    picture.indices.front() = static_cast<std::uint8_t>(colours - 1);
    picture.indices.back() = 0;
    return picture;
}

std::uint32_t BigEndianAt(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

QByteArray AsBytes(const std::vector<std::uint8_t>& png)
{
    return {reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())};
}

// What pngcheck says of `png`: empty when it finds nothing wrong.
std::string PngcheckFaults(const QByteArray& png)
{
#if defined(ORVANE_PNGCHECK)
    QTemporaryDir folder;
    const std::string path = folder.filePath("picture.png").toStdString();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(png.data(), 1, static_cast<std::size_t>(png.size()), file) != static_cast<std::size_t>(png.size()))
        return "cannot write " + path;
    std::fclose(file);
    const std::string report = folder.filePath("report").toStdString();
    const std::string command = std::string(ORVANE_PNGCHECK) + " -q '" + path + "' >'" + report + "' 2>&1";
    if (std::system(command.c_str()) == 0)
        return {};
    std::string said;
    if (std::FILE* out = std::fopen(report.c_str(), "r")) {
        for (int c; (c = std::fgetc(out)) != EOF;)
            said += static_cast<char>(c);
        std::fclose(out);
    }
    return said.empty() ? "pngcheck failed" : said;
#else
    static_cast<void>(png);
    return {};
#endif
}

struct IndexedCase {
    int width, height;
    std::size_t colours;
    int scale;
    int bitDepth;
};

TEST(PngEncoder, PalettePicturesReadBackExactly)
{
    const std::vector<IndexedCase> cases = {
        {256, 192, 8, 1, 4},  // a screen in plain colours
        {256, 192, 16, 1, 4},  // in the Spectrum's
        {256, 192, 64, 1, 8},  // ULAplus
        {512, 384, 16, 2, 4},  // Timex hi-res, enlarged
        {256, 192, 256, 3, 8},  // two frames mixed
        {1, 1, 1, 1, 1},
        {1, 1, 2, 16, 1},
        {9, 3, 2, 1, 1},  // odd widths: the last byte is part full
        {7, 5, 3, 1, 2},
        {5, 2, 4, 3, 2},
        {3, 4, 5, 1, 4},
        {13, 2, 9, 5, 4},
        {3, 3, 17, 1, 8},
        {300, 225, 8, 1, 4},
        {10, 1000, 2, 1, 1},
    };
    std::uint32_t seed = 0;
    for (const IndexedCase& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                                 std::to_string(c.colours) + " colours, scale " + std::to_string(c.scale);
        const Indexed picture = RandomIndexed(c.width, c.height, c.colours, ++seed);
        const QByteArray png = AsBytes(png::EncodeIndexed(picture.View(), c.scale));

        EXPECT_EQ(png::BitDepthFor(c.colours), c.bitDepth) << name;
        ASSERT_GT(png.size(), 33) << name;
        EXPECT_EQ(BigEndianAt(png, 16), static_cast<std::uint32_t>(c.width * c.scale)) << name;
        EXPECT_EQ(BigEndianAt(png, 20), static_cast<std::uint32_t>(c.height * c.scale)) << name;
        EXPECT_EQ(png[24], c.bitDepth) << name;
        EXPECT_EQ(png[25], 3) << name;  // palette
        EXPECT_EQ(BigEndianAt(png, 33), 3 * c.colours) << name;  // the palette chunk, its colours alone
        EXPECT_EQ(png.mid(37, 4), "PLTE") << name;
        EXPECT_EQ(PngcheckFaults(png), "") << name;

        QImage read;
        ASSERT_TRUE(read.loadFromData(png, "png")) << name;
        // Qt reads 1-bit pictures as Format_Mono, the others as Indexed8.
        ASSERT_EQ(read.size(), QSize(c.width * c.scale, c.height * c.scale)) << name;
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) {
                const std::uint8_t index =
                    picture.indices[static_cast<std::size_t>(y / c.scale * c.width + x / c.scale)];
                ASSERT_EQ(read.pixel(x, y), picture.palette[index] | 0xFF000000u) << name << ": " << x << ", " << y;
            }
    }
}

TEST(PngEncoder, ColourPicturesReadBackExactly)
{
    struct Case {
        int width, height;
        std::size_t stride;
        std::size_t colours;  // 0: smooth areas and noise, thousands of colours
        int colourType;  // 2: colour, 3: palette
        int bitDepth;
    };
    const std::vector<Case> cases = {
        {256, 192, 256, 0, 2, 8}, {128, 96, 130, 0, 2, 8}, {7, 60, 9, 0, 2, 8}, {7, 3, 9, 0, 3, 8},
        {128, 96, 128, 256, 3, 8}, {128, 96, 128, 257, 2, 8}, {100, 75, 101, 16, 3, 4}, {1, 1, 1, 1, 3, 1},
    };
    std::uint32_t seed = 100;
    for (const Case& c : cases) {
        std::mt19937 random(++seed);
        std::vector<png::Colour> colours;
        for (std::size_t i = 0; i < c.colours; ++i)
            colours.push_back(static_cast<png::Colour>(i * 0x010203 ^ (random() & 0xFF0000)));
        // Smooth areas, where each filter wins somewhere, and noise; or
        // every colour once, then any.
        std::vector<png::Colour> pixels(c.stride * static_cast<std::size_t>(c.height), 0xFFFFFFFF);
        std::size_t n = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x, ++n) {
                png::Colour& pixel = pixels[static_cast<std::size_t>(y) * c.stride + static_cast<std::size_t>(x)];
                if (c.colours > 0)
                    pixel = colours[n < c.colours ? n : random() % c.colours];
                else
                    pixel = (x + y) % 5 == 0 ? static_cast<png::Colour>(random() & 0xFFFFFF)
                                             : static_cast<png::Colour>((x * 3) << 16 | (y * 2) << 8 | ((x ^ y) & 0xFF));
                pixel |= (random() & 0xFF) << 24;  // ignored
            }
        const QByteArray png = AsBytes(png::EncodeColours({c.width, c.height, pixels.data(), c.stride}));
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                                 std::to_string(c.colours) + " colours";
        EXPECT_EQ(png[24], c.bitDepth) << name;
        EXPECT_EQ(png[25], c.colourType) << name;
        EXPECT_EQ(PngcheckFaults(png), "") << name;

        QImage read;
        ASSERT_TRUE(read.loadFromData(png, "png")) << name;
        ASSERT_EQ(read.size(), QSize(c.width, c.height)) << name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(read.pixel(x, y),
                          pixels[static_cast<std::size_t>(y) * c.stride + static_cast<std::size_t>(x)] | 0xFF000000u)
                    << name << ": " << x << ", " << y;
    }
}

// Two frames, as --flash writes them: every reader shows the first; the
// animation chunks number the frames and time them.
TEST(PngEncoder, AnimationsShowEachFrameInTurn)
{
    const Indexed first = RandomIndexed(13, 7, 16, 40);
    Indexed second = first;
    for (std::uint8_t& index : second.indices)
        index = static_cast<std::uint8_t>(15 - index);
    const std::vector<png::IndexedPicture> frames = {first.View(), second.View()};
    const int scale = 3;
    const QByteArray png = AsBytes(png::EncodeIndexedAnimation(frames, 320, scale));
    EXPECT_EQ(PngcheckFaults(png), "");

    const std::vector<png_chunks::Chunk> chunks = png_chunks::Chunks(png);
    ASSERT_EQ(png_chunks::ChunkTypes(chunks), "IHDR acTL PLTE fcTL IDAT fcTL fdAT IEND");
    EXPECT_EQ(png_chunks::BigEndian(chunks[1].data, 0), 2u);  // frames
    EXPECT_EQ(png_chunks::BigEndian(chunks[1].data, 4), 0u);  // plays: forever
    for (const std::size_t control : {3, 5}) {
        const QByteArray& data = chunks[control].data;
        ASSERT_EQ(data.size(), 26);
        EXPECT_EQ(png_chunks::BigEndian(data, 0), control == 3 ? 0u : 1u);  // sequence
        EXPECT_EQ(png_chunks::BigEndian(data, 4), 13u * scale);
        EXPECT_EQ(png_chunks::BigEndian(data, 8), 7u * scale);
        EXPECT_EQ(png_chunks::BigEndian(data, 12), 0u);  // at the left
        EXPECT_EQ(png_chunks::BigEndian(data, 16), 0u);  // and top
        EXPECT_EQ(png_chunks::BigEndian(data, 20), 320u << 16 | 1000u);  // 320 / 1000 s
        EXPECT_EQ(data.mid(24), QByteArray(2, '\0'));  // the next frame replaces it whole
    }
    EXPECT_EQ(png_chunks::BigEndian(chunks[6].data, 0), 2u);

    const auto expectFrame = [&](const QByteArray& bytes, const Indexed& expected) {
        QImage read;
        ASSERT_TRUE(read.loadFromData(bytes, "png"));
        ASSERT_EQ(read.size(), QSize(13 * scale, 7 * scale));
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x)
                ASSERT_EQ(read.pixel(x, y),
                          expected.palette[expected.indices[static_cast<std::size_t>(y / scale * 13 + x / scale)]] |
                              0xFF000000u)
                    << x << ", " << y;
    };
    expectFrame(png, first);
    expectFrame(png_chunks::FrameAsPng(chunks, 1), second);

    // One frame is a still picture.
    EXPECT_EQ(AsBytes(png::EncodeIndexedAnimation({frames.data(), 1}, 320, scale)),
              AsBytes(png::EncodeIndexed(first.View(), scale)));
    Indexed otherPalette = second;
    otherPalette.palette[3] ^= 1;
    EXPECT_THROW(png::EncodeIndexedAnimation(std::vector{first.View(), otherPalette.View()}, 320), std::invalid_argument);
    EXPECT_THROW(png::EncodeIndexedAnimation(std::vector{first.View(), RandomIndexed(13, 8, 16, 41).View()}, 320),
                 std::invalid_argument);
}

// At the slowest level the palette holds only the colours used, in their
// order, at the bit depth they need: across every frame of an animation.
TEST(PngEncoder, TheBestLevelKeepsOnlyTheColoursUsed)
{
    struct Case {
        std::vector<std::uint8_t> firstUses, secondUses;  // palette indices of 16
        int bitDepth;
    };
    const std::vector<Case> cases = {
        {{0, 7}, {}, 1},  // ink and paper of a line drawing
        {{3}, {}, 1},
        {{1, 5, 9}, {}, 2},
        {{2, 4}, {2, 4, 11, 15}, 2},  // the second frame's colours count too
        {{0, 1, 2, 3, 4}, {}, 4},
        {{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {}, 4},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.firstUses.size()) + " and " + std::to_string(c.secondUses.size());
        const Indexed palette = RandomIndexed(1, 1, 16, 50);
        const auto pictureOf = [&palette](const std::vector<std::uint8_t>& uses, std::uint32_t seed) {
            Indexed picture = RandomIndexed(11, 6, uses.size(), seed);
            for (std::uint8_t& index : picture.indices)
                index = uses[index];
            picture.palette = palette.palette;
            return picture;
        };
        const Indexed first = pictureOf(c.firstUses, 51);
        std::vector<Indexed> frames = {first};
        if (!c.secondUses.empty())
            frames.push_back(pictureOf(c.secondUses, 52));
        std::vector<png::IndexedPicture> views;
        for (const Indexed& frame : frames)
            views.push_back(frame.View());
        const QByteArray png = AsBytes(png::EncodeIndexedAnimation(views, 320, 2, png::kBestLevel));
        EXPECT_EQ(PngcheckFaults(png), "") << name;

        std::vector<png::Colour> used;  // in the palette's order
        for (std::uint8_t i = 0; i < 16; ++i)
            if (std::any_of(frames.begin(), frames.end(), [i](const Indexed& frame) {
                    return std::find(frame.indices.begin(), frame.indices.end(), i) != frame.indices.end();
                }))
                used.push_back(palette.palette[i]);
        ASSERT_EQ(used.size() > 4 ? 4 : used.size() > 2 ? 2 : 1, c.bitDepth) << name;
        const std::vector<png_chunks::Chunk> chunks = png_chunks::Chunks(png);
        EXPECT_EQ(png[24], c.bitDepth) << name;
        const auto plte = std::find_if(chunks.begin(), chunks.end(), [](const auto& chunk) { return chunk.type == "PLTE"; });
        ASSERT_NE(plte, chunks.end()) << name;
        ASSERT_EQ(plte->data.size(), static_cast<qsizetype>(3 * used.size())) << name;
        for (std::size_t i = 0; i < used.size(); ++i)
            EXPECT_EQ(png_chunks::BigEndian(QByteArray(1, '\0') + plte->data.mid(static_cast<qsizetype>(3 * i), 3), 0),
                      used[i])
                << name << ", colour " << i;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            QImage read;
            ASSERT_TRUE(read.loadFromData(f == 0 ? png : png_chunks::FrameAsPng(chunks, f), "png")) << name;
            ASSERT_EQ(read.size(), QSize(22, 12)) << name;
            for (int y = 0; y < read.height(); ++y)
                for (int x = 0; x < read.width(); ++x)
                    ASSERT_EQ(read.pixel(x, y),
                              frames[f].palette[frames[f].indices[static_cast<std::size_t>(y / 2 * 11 + x / 2)]] |
                                  0xFF000000u)
                        << name << ", frame " << f << ": " << x << ", " << y;
        }
    }
    // Below the slowest level the palette is kept whole.
    const Indexed twoOfSixteen = [] {
        Indexed picture = RandomIndexed(8, 8, 2, 53);
        picture.palette.resize(16, 0x123456);
        return picture;
    }();
    EXPECT_EQ(AsBytes(png::EncodeIndexed(twoOfSixteen.View(), 1, png::kBestLevel - 1))[24], 4);
    EXPECT_EQ(AsBytes(png::EncodeIndexed(twoOfSixteen.View(), 1, png::kBestLevel))[24], 1);
}

// The frame control and frame data chunks share one count, in the order
// they come, across every frame.
TEST(PngEncoder, AnimationsNumberTheirChunksInTurn)
{
    for (const std::size_t count : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(count) + " frames");
        std::vector<Indexed> pictures;
        for (std::size_t i = 0; i < count; ++i)
            pictures.push_back(RandomIndexed(13, 7, 16, 50));
        std::vector<png::IndexedPicture> frames;
        for (std::size_t i = 0; i < count; ++i) {
            pictures[i].indices[i] ^= 1;  // each frame its own
            frames.push_back(pictures[i].View());
        }
        const QByteArray png = AsBytes(png::EncodeIndexedAnimation(frames, 320));
        EXPECT_EQ(PngcheckFaults(png), "");
        std::vector<std::uint32_t> sequence;
        std::size_t controls = 0;
        for (const png_chunks::Chunk& chunk : png_chunks::Chunks(png))
            if (chunk.type == "fcTL" || chunk.type == "fdAT") {
                sequence.push_back(png_chunks::BigEndian(chunk.data, 0));
                if (chunk.type == "fcTL")
                    ++controls;
            }
        EXPECT_EQ(controls, count);
        std::vector<std::uint32_t> inTurn(sequence.size());
        std::iota(inTurn.begin(), inTurn.end(), 0u);
        EXPECT_EQ(sequence, inTurn);
    }
}

TEST(PngEncoder, RefusesWhatPngCannotHold)
{
    const Indexed picture = RandomIndexed(4, 4, 4, 7);
    std::vector<png::Colour> tooMany(257);
    Indexed outside = picture;
    outside.indices[5] = 4;
    const auto encode = [](const png::IndexedPicture& view, int scale) { return png::EncodeIndexed(view, scale); };
    const png::IndexedPicture view = picture.View();
    EXPECT_THROW(encode({0, 4, view.indices, view.stride, view.palette}, 1), std::invalid_argument);
    EXPECT_THROW(encode({4, -1, view.indices, view.stride, view.palette}, 1), std::invalid_argument);
    EXPECT_THROW(encode(view, 0), std::invalid_argument);
    EXPECT_THROW(encode({4, 4, view.indices, view.stride, {}}, 1), std::invalid_argument);
    EXPECT_THROW(encode({4, 4, view.indices, view.stride, tooMany}, 1), std::invalid_argument);
    EXPECT_THROW(encode(outside.View(), 1), std::invalid_argument);
    // Sides past PNG's 2^31 - 1, and past what size_t holds, before any
    // memory is asked for.
    EXPECT_THROW(encode({INT_MAX, 1, view.indices, static_cast<std::size_t>(INT_MAX), view.palette}, 2),
                 std::length_error);
    EXPECT_THROW(encode({4, 4, view.indices, view.stride, view.palette}, INT_MAX), std::length_error);
    const png::Colour pixel = 0;
    EXPECT_THROW(png::EncodeColours({0, 1, &pixel, 1}), std::invalid_argument);
    EXPECT_THROW(png::EncodeColours({2, 1, &pixel, 1}), std::invalid_argument);
    EXPECT_THROW(png::EncodeIndexed(view, 1, 13), std::invalid_argument);
}

}  // namespace
