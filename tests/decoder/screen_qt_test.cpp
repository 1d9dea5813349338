// The Qt adapter: screen files as QImages, without a window or an
// application object.
#include "screen_qt.h"
#include "support/ClosedForm.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

QByteArray Screen(char pixelByte, char attribute)
{
    QByteArray file(6144, pixelByte);
    file.append(768, attribute);
    return file;
}

QByteArray With(QByteArray file, qsizetype offset, char value)
{
    file[offset] = value;
    return file;
}

QByteArray RandomScreen(std::uint32_t seed, qsizetype size = 6912)
{
    std::mt19937 random(seed);
    QByteArray file(size, '\0');
    for (char& byte : file)
        byte = static_cast<char>(random() & 0xFF);
    return file;
}

struct KnownPixel {
    int x, y;
    QRgb colour;
};

struct KnownPixelCase {
    std::string name;
    QByteArray file;
    std::vector<KnownPixel> pixels;
};

TEST(ToQImage, IsAnOpaqueRgb32PictureOfTheScreenSize)
{
    const QImage picture = screen::ToQImage(RandomScreen(1));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.size(), QSize(256, 192));
    EXPECT_FALSE(picture.hasAlphaChannel());
}

TEST(ToQImage, KnownPixels)
{
    const std::vector<KnownPixelCase> cases = {
        {"zeros are black", Screen(0, 0), {{0, 0, 0xFF000000}, {255, 191, 0xFF000000}}},
        {"white paper", Screen(0, 0x38), {{0, 0, 0xFFFFFFFF}, {128, 100, 0xFFFFFFFF}}},
        {"red ink on blue paper",
         With(With(Screen(0, 0), 0, '\x80'), 6144, 0x0A),
         {{0, 0, 0xFFFF0000}, {1, 0, 0xFF0000FF}, {7, 7, 0xFF0000FF}, {8, 0, 0xFF000000}}},
        {"byte 32 is row 8", With(Screen(0, 0x07), 32, '\xFF'),
         {{0, 8, 0xFFFFFFFF}, {7, 8, 0xFFFFFFFF}, {8, 8, 0xFF000000}, {0, 1, 0xFF000000}}},
        {"byte 2048 is row 64", With(Screen(0, 0x07), 2048, '\xFF'), {{3, 64, 0xFFFFFFFF}, {3, 8, 0xFF000000}}},
        {"yellow ink, cyan paper, bright and flash ignored", Screen('\xF0', '\xEE'),
         {{0, 0, 0xFFFFFF00}, {4, 0, 0xFF00FFFF}}},
        {"empty file is black", QByteArray(), {{0, 0, 0xFF000000}, {255, 191, 0xFF000000}}},
        {"missing attributes are white ink on black", QByteArray(6144, '\xF0'),
         {{0, 0, 0xFFFFFFFF}, {4, 0, 0xFF000000}, {255, 191, 0xFF000000}}},
    };
    for (const KnownPixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = screen::ToQImage(c.file);
        for (const KnownPixel& pixel : c.pixels)
            EXPECT_EQ(picture.pixel(pixel.x, pixel.y), pixel.colour) << "(" << pixel.x << ", " << pixel.y << ")";
    }
}

TEST(ToQImage, EveryPixelFollowsTheClosedForm)
{
    for (const qsizetype size : {6912, 7000, 3000, 6200}) {
        const QByteArray file = RandomScreen(static_cast<std::uint32_t>(size), size);
        const QImage picture = screen::ToQImage(file);
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(picture.pixel(x, y), 0xFF000000 | closed_form::Pixel(file, x, y))
                    << "size " << size << " pixel (" << x << ", " << y << ")";
    }
}

}  // namespace
