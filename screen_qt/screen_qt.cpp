#include "screen_qt.h"

#include <QVector>

#include <algorithm>
#include <new>
#include <utility>
#include <span>

namespace screen {

QImage ToQImage(FileBytes file)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    if (picture.isNull())
        throw std::bad_alloc();
    // 256 RGB32 pixels make a 1024-byte row with no padding, so the decoder
    // writes the whole picture in place.
    Q_ASSERT(picture.bytesPerLine() == qsizetype{kWidth} * qsizetype{sizeof(Pixel)});
    const std::span<Pixel, kPixelCount> pixels(reinterpret_cast<Pixel*>(picture.bits()), kPixelCount);
    Decode(AsBytes(file), pixels, TopByte::Opaque);
    return picture;
}

namespace {

void Release(void* pixels) { delete static_cast<std::vector<Pixel>*>(pixels); }

QImage ColourImage(std::vector<Pixel> pixels, int width, int height)
{
    // The QImage owns the pixels, handed over without a copy; every width
    // is a whole number of 32-bit pixels, so rows need no padding.
    auto* owned = new std::vector<Pixel>(std::move(pixels));
    QImage picture(reinterpret_cast<uchar*>(owned->data()), width, height,
                   static_cast<qsizetype>(width) * qsizetype{sizeof(Pixel)}, QImage::Format_RGB32, Release, owned);
    if (picture.isNull()) {
        Release(owned);
        throw std::bad_alloc();
    }
    return picture;
}

QImage IndexedImage(const IndexedPicture& decoded, int scale)
{
    QImage picture(decoded.width, decoded.height, QImage::Format_Indexed8);
    if (picture.isNull())
        throw std::bad_alloc();
    QVector<QRgb> colours;  // the colour table's type in Qt 5; QList's other name in Qt 6
    colours.reserve(static_cast<qsizetype>(decoded.palette.size()));
    for (const Pixel colour : decoded.palette)
        colours.append(colour | static_cast<QRgb>(TopByte::Opaque));
    picture.setColorTable(colours);
    const auto width = static_cast<std::size_t>(decoded.width);
    for (int y = 0; y < decoded.height; ++y)
        std::copy_n(decoded.indices.data() + static_cast<std::size_t>(y) * width, width, picture.scanLine(y));
    if (scale == 1)
        return picture;
    // A whole multiple: nearest neighbour repeats each pixel exactly.
    QImage enlarged = picture.scaled(decoded.width * scale, decoded.height * scale, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
    if (enlarged.isNull())
        throw std::bad_alloc();
    return enlarged;
}

}  // namespace

QImage ToQImage(Picture picture)
{
    if (picture.isIndexed())
        return IndexedImage(picture.indexed, picture.scale);
    for (Pixel& pixel : picture.colours)
        pixel |= static_cast<Pixel>(TopByte::Opaque);
    return ColourImage(std::move(picture.colours), picture.colourWidth, picture.colourHeight);
}

QImage ToQImage(FileBytes file, std::string_view ending, const Choices& choices, bool flashPhase, int savedBorder)
{
    Request request = InColours(choices, flashPhase, TopByte::Opaque);
    request.savedBorder = savedBorder;
    Picture picture = Load(ending, AsBytes(file), request);
    return ColourImage(std::move(picture.colours), picture.colourWidth, picture.colourHeight);
}

QImage ToIndexedQImage(FileBytes file, std::string_view ending, const Choices& choices)
{
    return IndexedImage(Load(ending, AsBytes(file), Fitting(choices)).indexed, 1);
}

}  // namespace screen
