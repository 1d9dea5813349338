// Thumbnails: shrinking by area on small pictures worked by hand, and a
// screen's thumbnail at the sizes file managers ask for, read back by Qt's
// PNG reader against the decoder's picture.
#include "Thumbnail.h"
#include "fit.h"
#include "screen.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

using Colour = screen::Pixel;
using screen::ShrinkByArea;

struct ShrinkCase {
    const char* what;
    int width, height;
    std::vector<Colour> pixels;
    int toWidth, toHeight;
    std::vector<Colour> expected;
};

class ShrinkTest : public testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkTest, MeansTheAreaEachNewPixelCovers)
{
    const ShrinkCase& c = GetParam();
    EXPECT_EQ(ShrinkByArea(c.pixels, c.width, c.height, c.toWidth, c.toHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShrinkTest,
    testing::Values(
        // A halving: each 2 x 2 square's mean, halves rounded up (red 127.5,
        // green 63.75, blue 127.5).
        ShrinkCase{"square", 2, 2, {0x000000, 0x0000FF, 0xFF0000, 0xFFFFFF}, 1, 1, {0x804080}},
        ShrinkCase{"halving", 4, 2, {0x10, 0x20, 0x30, 0x40, 0x10, 0x20, 0x50, 0x60}, 2, 1, {0x18, 0x48}},
        // Three to two: the middle pixel is shared, a third of each new
        // one: (2 x 0 + 90) / 3 and (90 + 2 x 255) / 3.
        ShrinkCase{"three to two", 3, 1, {0x000000, 0x5A0000, 0xFF0000}, 2, 1, {0x1E0000, 0xC80000}},
        ShrinkCase{"down", 1, 3, {0x00, 0x5A, 0xFF}, 1, 2, {0x1E, 0xC8}},
        // The top byte is not a channel.
        ShrinkCase{"top byte", 2, 1, {0xFF000000, 0xFF000000}, 1, 1, {0x000000}},
        ShrinkCase{"own size", 2, 1, {0x123456, 0x654321}, 2, 1, {0x123456, 0x654321}}),
    [](const testing::TestParamInfo<ShrinkCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(Shrink, KeepsOneColourOneColourAtAnySize)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const int width = 1 + static_cast<int>(random() % 300), height = 1 + static_cast<int>(random() % 200);
        const int toWidth = 1 + static_cast<int>(random() % static_cast<unsigned>(width));
        const int toHeight = 1 + static_cast<int>(random() % static_cast<unsigned>(height));
        const Colour colour = random() & 0xFFFFFF;
        const std::vector<Colour> pixels(static_cast<std::size_t>(width * height), colour);
        const std::vector<Colour> shrunk = ShrinkByArea(pixels, width, height, toWidth, toHeight);
        ASSERT_EQ(shrunk, std::vector<Colour>(static_cast<std::size_t>(toWidth * toHeight), colour))
            << width << "x" << height << " to " << toWidth << "x" << toHeight;
    }
}

TEST(Shrink, RefusesSizesItCannotMake)
{
    const std::vector<Colour> pixels(6);
    EXPECT_THROW(ShrinkByArea(pixels, 3, 2, 4, 2), std::invalid_argument);  // larger
    EXPECT_THROW(ShrinkByArea(pixels, 3, 2, 0, 1), std::invalid_argument);
    EXPECT_THROW(ShrinkByArea(pixels, 3, 3, 1, 1), std::invalid_argument);  // pixels missing
}

// A screen with something in every cell: random pixels, and colours of
// every ink and paper, BRIGHT included.
std::vector<std::byte> RandomScreen()
{
    std::mt19937 random(11);
    std::vector<std::byte> file(screen::kFileSize);
    for (std::byte& b : file)
        b = static_cast<std::byte>(random() & 0x7F);  // no FLASH
    return file;
}

QImage Thumbnail(const std::vector<std::byte>& file, const screen::Choices& choices, int size)
{
    const std::vector<std::uint8_t> png = thumbnail::Png(file, "scr", choices, size);
    QImage picture;
    EXPECT_TRUE(picture.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"));
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The decoder's picture, 0x00RRGGBB.
std::vector<Colour> Decoded(const std::vector<std::byte>& file, const screen::Choices& choices)
{
    const screen::Recognised recognised = screen::Recognise("scr", file, choices.formats);
    const screen::IndexedPicture picture = screen::DecodeIndexed(recognised, file, {choices.colours, false});
    std::vector<Colour> colours;
    for (const std::uint8_t index : picture.indices)
        colours.push_back(picture.palette[index]);
    return colours;
}

Colour At(const QImage& picture, int x, int y) { return picture.pixel(x, y) & 0xFFFFFF; }

class ThumbnailTest : public testing::TestWithParam<screen::Colours> {};

TEST_P(ThumbnailTest, WholeSizesArePixelsRepeated)
{
    const std::vector<std::byte> file = RandomScreen();
    const screen::Choices choices{GetParam(), screen::Formats::Screen};
    const std::vector<Colour> decoded = Decoded(file, choices);
    for (const int scale : {1, 2, 4}) {
        const QImage picture = Thumbnail(file, choices, 256 * scale);
        ASSERT_EQ(picture.size(), QSize(256 * scale, 192 * scale));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(At(picture, x, y), decoded[static_cast<std::size_t>(y / scale * 256 + x / scale)])
                    << "scale " << scale << " at " << x << ", " << y;
    }
}

TEST_P(ThumbnailTest, HalfSizeIsTheMeanOfEachSquare)
{
    const std::vector<std::byte> file = RandomScreen();
    const screen::Choices choices{GetParam(), screen::Formats::Screen};
    const std::vector<Colour> decoded = Decoded(file, choices);
    const QImage picture = Thumbnail(file, choices, 128);
    ASSERT_EQ(picture.size(), QSize(128, 96));
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
            Colour expected = 0;
            for (const int shift : {16, 8, 0}) {
                unsigned sum = 0;
                for (const int dy : {0, 1})
                    for (const int dx : {0, 1})
                        sum += decoded[static_cast<std::size_t>((2 * y + dy) * 256 + 2 * x + dx)] >> shift & 0xFF;
                expected |= static_cast<Colour>((sum + 2) / 4) << shift;
            }
            ASSERT_EQ(At(picture, x, y), expected) << x << ", " << y;
        }
}

TEST_P(ThumbnailTest, OtherSizesKeepTheShape)
{
    const std::vector<std::byte> file = RandomScreen();
    const screen::Choices choices{GetParam(), screen::Formats::Screen};
    const std::vector<Colour> decoded = Decoded(file, choices);
    // Enlarged, every pixel is one of the picture's, from its own place.
    const QImage larger = Thumbnail(file, choices, 300);
    ASSERT_EQ(larger.size(), QSize(300, 225));
    for (int y = 0; y < 225; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(At(larger, x, y), decoded[static_cast<std::size_t>(y * 192 / 225 * 256 + x * 256 / 300)]);
    // As high as the width gives, rounded down: 97.5 is 97.
    for (const QSize size : {QSize(100, 75), QSize(130, 97), QSize(129, 96), QSize(4, 3)})
        EXPECT_EQ(Thumbnail(file, choices, size.width()).size(), size);
}

INSTANTIATE_TEST_SUITE_P(Colours, ThumbnailTest, testing::Values(screen::Colours::Plain, screen::Colours::Spectrum));

TEST(Thumbnail, RefusesSizesOutsideTheRange)
{
    const std::vector<std::byte> file = RandomScreen();
    EXPECT_THROW(thumbnail::Png(file, "scr", {}, thumbnail::kMinSize - 1), std::invalid_argument);
    EXPECT_THROW(thumbnail::Png(file, "scr", {}, thumbnail::kMaxSize + 1), std::invalid_argument);
}

// A file of another kind named as a screen (a Windows screensaver's .scr)
// is left to its own thumbnailer, whatever its ending.
TEST(Thumbnail, RefusesFilesOfOtherKinds)
{
    for (const std::string_view beginning : {std::string_view("MZ\x90\0", 4), std::string_view("GIF89a")})
        for (const char* ending : {"scr", "mlt", "sna"}) {
            std::vector<std::byte> file = RandomScreen();
            std::transform(beginning.begin(), beginning.end(), file.begin(), [](char c) { return std::byte(c); });
            EXPECT_THROW(thumbnail::Png(file, ending, {}, 128), screen::NoScreen) << "." << ending;
        }
}

}  // namespace
