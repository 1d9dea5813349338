#include "screen_qt.h"

#include <QVector>

#include <new>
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

QImage ToQImage(FileBytes file, std::string_view ending, const Choices& choices, bool flashPhase)
{
    const Recognised recognised = Recognise(ending, AsBytes(file), choices.formats);
    const Format& format = *recognised.format;
    QImage picture(format.width, format.height, QImage::Format_RGB32);
    if (picture.isNull())
        throw std::bad_alloc();
    // Every format's width is a multiple of 8 pixels: rows have no padding.
    Q_ASSERT(picture.bytesPerLine() == qsizetype{format.width} * qsizetype{sizeof(Pixel)});
    const std::span<Pixel> pixels(reinterpret_cast<Pixel*>(picture.bits()),
                                  static_cast<std::size_t>(format.width) * static_cast<std::size_t>(format.height));
    DecodeColours(recognised, AsBytes(file), {choices.colours, flashPhase}, TopByte::Opaque, pixels);
    return picture;
}

QImage ToIndexedQImage(FileBytes file, std::string_view ending, const Choices& choices)
{
    const IndexedPicture decoded =
        DecodeIndexed(Recognise(ending, AsBytes(file), choices.formats), AsBytes(file), {choices.colours, false});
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
    return picture;
}

}  // namespace screen
