#include "screen_qt.h"

#include <new>
#include <span>

namespace screen {

QImage ToQImage(QByteArrayView file)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    if (picture.isNull())
        throw std::bad_alloc();
    // 256 RGB32 pixels make a 1024-byte row with no padding, so the decoder
    // writes the whole picture in place.
    Q_ASSERT(picture.bytesPerLine() == qsizetype{kWidth} * qsizetype{sizeof(Pixel)});
    const std::span<Pixel, kPixelCount> pixels(reinterpret_cast<Pixel*>(picture.bits()), kPixelCount);
    Decode(std::as_bytes(std::span(file.data(), static_cast<std::size_t>(file.size()))), pixels, TopByte::Opaque);
    return picture;
}

}  // namespace screen
